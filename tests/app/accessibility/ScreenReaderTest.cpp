#include "app/accessibility/AtSpiSession.h"
#include "app/shell/TrayDesktop.h"

#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const QString kApp = QStringLiteral("Brimwell");

// Prints what a screen reader sees, for a failure's message.
std::string describe(const QList<AccessibleObject>& objects) {
    QStringList lines;
    for (const AccessibleObject& object : objects) {
        lines << QString(object.depth * 2, u' ') + object.role + QStringLiteral(" \"") +
                     object.name + QStringLiteral("\" [") + object.states.join(u',') + u']';
    }
    return lines.join(u'\n').toStdString();
}

bool contains(const QList<AccessibleObject>& objects, const QString& role, const QString& name) {
    return std::any_of(objects.cbegin(), objects.cend(), [&](const AccessibleObject& object) {
        return object.role == role && object.name == name && object.has(QStringLiteral("showing"));
    });
}

// The role of the parent of `objects[index]`; empty for the application.
QString parentRole(const QList<AccessibleObject>& objects, qsizetype index) {
    for (qsizetype before = index - 1; before >= 0; --before) {
        if (objects[before].depth == objects[index].depth - 1) {
            return objects[before].role;
        }
    }
    return {};
}

// The objects on screen that take the keyboard but have no name to be read. A combo box's
// text is its value, read with the box's name.
QStringList unnamedControls(const QList<AccessibleObject>& objects) {
    QStringList unnamed;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        const AccessibleObject& object = objects[index];
        if (object.has(QStringLiteral("showing")) && object.has(QStringLiteral("focusable")) &&
            object.name.trimmed().isEmpty() &&
            parentRole(objects, index) != QStringLiteral("combo box")) {
            unnamed << object.role;
        }
    }
    return unnamed;
}

// The names of the objects on screen that Tab stops at, in the tree's order. A combo box's
// text is part of the box; Qt calls every text it exposes focusable, but Tab skips them.
QStringList tabStops(const QList<AccessibleObject>& objects) {
    QStringList stops;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        const AccessibleObject& object = objects[index];
        if (object.has(QStringLiteral("showing")) && object.has(QStringLiteral("focusable")) &&
            object.role != QStringLiteral("label") &&
            parentRole(objects, index) != QStringLiteral("combo box")) {
            stops << object.name;
        }
    }
    return stops;
}

// The innermost object with the keyboard focus (a focused list's focused item); none when
// no object has it.
AccessibleObject focused(const QList<AccessibleObject>& objects) {
    AccessibleObject found;
    for (const AccessibleObject& object : objects) {
        if (object.has(QStringLiteral("focused")) && object.has(QStringLiteral("showing"))) {
            found = object;
        }
    }
    return found;
}

QString focusedName(const QList<AccessibleObject>& objects) {
    return focused(objects).name;
}

// The real app on Xvfb with its tray, Qt's accessibility bridge on, and AT-SPI on a private
// session bus, read as a screen reader reads it.
class ScreenReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop_.isRunning());
        ASSERT_TRUE(atspi_.isRunning());
    }

    // Stores a text clip per (title, app id) pair, newest last.
    void storeClips(const QList<std::pair<QString, QString>>& clips) {
        QDir().mkpath(desktop_.home().historyFolder());
        auto store = HistoryStore::open(desktop_.home().historyFile());
        ASSERT_TRUE(store.has_value());
        int secondsAgo = int(clips.size());
        for (const auto& [text, app] : clips) {
            const QList<ContentBlob> blobs = {{PasteboardTypes::plainText, text.toUtf8()}};
            const ClipItem item = ClipBuilder::makeItem(
                blobs, app.isEmpty() ? std::nullopt : std::optional(app), std::nullopt,
                QDateTime::currentDateTimeUtc().addSecs(-secondsAgo--));
            ASSERT_TRUE((*store)->record(item, blobs).has_value());
        }
    }

    // A desktop entry naming the app `id` as `name`, where the app looks them up.
    void installApp(const QString& id, const QString& name) {
        const QString folder = desktop_.home().dataHome() + QStringLiteral("/applications");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile entry(folder + u'/' + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n");
    }

    bool startApp(const QStringList& arguments) {
        return desktop_.startApp(arguments, atspi_.appEnvironment(desktop_.environment()));
    }

    // Waits until the app's tree satisfies `holds`; the tree as it was last read.
    QList<AccessibleObject> waitForTree(
        const std::function<bool(const QList<AccessibleObject>&)>& holds) {
        QList<AccessibleObject> objects;
        waitUntil(
            [&] {
                objects = atspi_.tree(kApp);
                return holds(objects);
            },
            std::chrono::seconds(60));
        return objects;
    }

    // Waits until the open panel's search field (the one text field) has the keyboard, as at
    // every opening.
    bool searchFieldFocused() {
        const auto holds = [](const QList<AccessibleObject>& objects) {
            return focused(objects).role == QStringLiteral("text");
        };
        return holds(waitForTree(holds));
    }

    TrayDesktop desktop_;
    PrivateSessionBus bus_;
    AtSpiSession atspi_{bus_, desktop_.server().environment()};
};

TEST_F(ScreenReaderTest, TheOpenPanelReadsItsSearchFieldTabsAndCards) {
    installApp(QStringLiteral("org.example.Notes"), QStringLiteral("Notes"));
    storeClips({{QStringLiteral("Meeting notes for Monday"), QStringLiteral("org.example.Notes")},
                {QStringLiteral("https://example.com/agenda"), QString()}});
    ASSERT_TRUE(startApp({QStringLiteral("--show")}));

    struct Expected {
        const char* role;
        const char* name;
    };
    const QList<Expected> expected = {
        {"text", "Search clipboard"},
        {"page tab list", "Show"},
        {"page tab", "Recent"},
        {"page tab", "Pinned"},
        {"push button", "Menu"},
        {"list", "Clips"},
        {"list item", "https://example.com/agenda, link"},
        {"list item", "Meeting notes for Monday, text, from Notes"},
    };
    const auto complete = [&](const QList<AccessibleObject>& objects) {
        return std::all_of(expected.cbegin(), expected.cend(),
                           [&](const Expected& e) { return contains(objects, e.role, e.name); });
    };
    const QList<AccessibleObject> objects = waitForTree(complete);
    for (const Expected& e : expected) {
        EXPECT_TRUE(contains(objects, e.role, e.name)) << e.role << " \"" << e.name << "\" in\n"
                                                       << describe(objects);
    }
    EXPECT_EQ(focusedName(objects).toStdString(), "Search clipboard") << describe(objects);
    EXPECT_EQ(unnamedControls(objects), QStringList()) << describe(objects);
}

TEST_F(ScreenReaderTest, TabGoesFromTheSearchFieldToTheTabsTheCardsAndTheStackBar) {
    storeClips(
        {{QStringLiteral("older clip"), QString()}, {QStringLiteral("newer clip"), QString()}});
    ASSERT_TRUE(startApp({QStringLiteral("--show")}));
    ASSERT_TRUE(searchFieldFocused());
    // Alt+S puts the selected (newest) clip on the paste stack, which shows the stack bar.
    ASSERT_TRUE(desktop_.xdotool({QStringLiteral("key"), QStringLiteral("alt+s")}));
    ASSERT_TRUE(contains(waitForTree([](const QList<AccessibleObject>& objects) {
                             return contains(objects, QStringLiteral("push button"),
                                             QStringLiteral("Paste All"));
                         }),
                         QStringLiteral("push button"), QStringLiteral("Paste All")));

    // Each step: the key pressed and the name the focused object then reads.
    const QList<std::pair<QString, QString>> steps = {
        {"Tab", "Recent"},
        {"Tab", "Pinned"},
        {"Tab", "Menu"},
        {"Tab", "newer clip, text"},
        // The arrows move the selection, and the focus with it, so the new card is read.
        {"Right", "older clip, text"},
        {"Left", "newer clip, text"},
        {"Tab", "Take out of the stack"},
        {"Tab", "Paste All"},
        {"Tab", "Clear the paste stack"},
        {"Tab", "Search clipboard"},
    };
    for (const auto& [key, name] : steps) {
        ASSERT_TRUE(desktop_.xdotool({QStringLiteral("key"), key}));
        const QList<AccessibleObject> objects = waitForTree(
            [&](const QList<AccessibleObject>& tree) { return focusedName(tree) == name; });
        ASSERT_EQ(focusedName(objects).toStdString(), name.toStdString())
            << "after " << key.toStdString() << " towards " << name.toStdString() << ":\n"
            << describe(objects);
    }
}

TEST_F(ScreenReaderTest, EveryTabOfTheSettingsWindowNamesItsControls) {
    ASSERT_EQ(desktop_.runBrimwell({"--set", "allowURLCommands=true"}).exitStatus, 0);
    ASSERT_TRUE(startApp({}));
    ASSERT_EQ(desktop_.runBrimwell({"brimwell://settings"}).exitStatus, 0);

    // Each tab, chosen as a screen reader's user does (the focus moved to it, then Space), and
    // controls it then shows.
    struct Tab {
        const char* name;
        QList<std::pair<const char*, const char*>> controls;
    };
    const QList<Tab> tabs = {
        {"General",
         {{"check box", "Paste into the front app"},
          {"check box", "Always paste as plain text"},
          {"push button", "Shortcut"},
          {"push button", "More about Open Brimwell"}}},
        {"History",
         {{"combo box", "Keep up to"},
          {"check box", "Keep history after restart"},
          {"push button", "Clear history…"}}},
        {"Sync", {{"check box", "Sync text clips between your computers"}}},
        {"Privacy",
         {{"check box", "Ignore passwords and other private data"}, {"push button", "Add app"}}},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        const auto shown = [&](const QList<AccessibleObject>& objects) {
            return std::all_of(tab.controls.cbegin(), tab.controls.cend(),
                               [&](const auto& c) { return contains(objects, c.first, c.second); });
        };
        ASSERT_TRUE(waitUntil([&] {
            return atspi_.focus(kApp, QStringLiteral("page tab"), tab.name) &&
                   desktop_.xdotool({QStringLiteral("key"), QStringLiteral("space")}) &&
                   shown(atspi_.tree(kApp));
        }));
        const QList<AccessibleObject> objects = atspi_.tree(kApp);
        for (const char* other : {"General", "History", "Sync", "Privacy"}) {
            EXPECT_TRUE(contains(objects, QStringLiteral("page tab"), other)) << other;
        }
        EXPECT_EQ(unnamedControls(objects), QStringList()) << describe(objects);

        // Tab from the chosen tab goes through every control in the order they are drawn,
        // then back to the tabs.
        const QStringList stops = tabStops(objects);
        const qsizetype chosen = stops.indexOf(QString::fromUtf8(tab.name));
        ASSERT_GE(chosen, 0) << describe(objects);
        const QStringList expected = stops.mid(chosen + 1) + stops.first(chosen + 1);
        QStringList walked;
        for (const QString& stop : expected) {
            ASSERT_TRUE(desktop_.xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
            walked << focusedName(waitForTree(
                [&](const QList<AccessibleObject>& tree) { return focusedName(tree) == stop; }));
            if (walked.last() != stop) {
                break;
            }
        }
        EXPECT_EQ(walked.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }

    // Space on a swatch reached by the keyboard chooses its colour.
    const auto blueChosen = [](const QList<AccessibleObject>& objects) {
        return std::any_of(objects.cbegin(), objects.cend(), [](const AccessibleObject& object) {
            return object.name == QStringLiteral("Blue accent") &&
                   object.has(QStringLiteral("selected"));
        });
    };
    ASSERT_TRUE(waitUntil([&] {
        return atspi_.focus(kApp, QStringLiteral("page tab"), QStringLiteral("General")) &&
               desktop_.xdotool({QStringLiteral("key"), QStringLiteral("space")}) &&
               atspi_.focus(kApp, QStringLiteral("push button"), QStringLiteral("Blue accent"));
    }));
    ASSERT_TRUE(desktop_.xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    EXPECT_TRUE(blueChosen(waitForTree(blueChosen)));
}

TEST_F(ScreenReaderTest, AToastIsAnnouncedAsAnAlertWithItsText) {
    ASSERT_EQ(desktop_.runBrimwell({"--set", "pasteAutomatically=false"}).exitStatus, 0);
    storeClips({{QStringLiteral("a clip to copy"), QString()}});
    ASSERT_TRUE(startApp({QStringLiteral("--show")}));
    ASSERT_TRUE(searchFieldFocused());
    ASSERT_TRUE(atspi_.watch(kApp));

    // Return copies the selected clip, and the toast says so.
    ASSERT_TRUE(desktop_.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const auto announced = [&] {
        const QList<AccessibleObject> events = atspi_.watched();
        return std::any_of(events.cbegin(), events.cend(), [](const AccessibleObject& event) {
            return event.event == QStringLiteral("object:state-changed:showing") &&
                   event.role == QStringLiteral("alert") && event.name == QStringLiteral("Copied");
        });
    };
    EXPECT_TRUE(waitUntil(announced, std::chrono::seconds(60))) << describe(atspi_.watched());
}

}  // namespace
