#include "app/shell/TrayDesktop.h"

#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/ProbeWindow.h"
#include "support/TestImages.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

namespace Types = PasteboardTypes;

// The real app on a desktop with a window manager, a history of clips stored before it
// starts, and a probe window (a text field that prints every modified key and its text)
// holding the keyboard, as the app the user works in.
class HistoryPanelTest : public testing::Test {
public:
    // Stores one clip per entry, the first oldest; returns their ids.
    QList<int64_t> store(const QList<QList<ContentBlob>>& clips) {
        return storeIn(desktop_.home(), clips);
    }
    static QList<int64_t> storeIn(BrimwellHome& home, const QList<QList<ContentBlob>>& clips) {
        QDir().mkpath(home.historyFolder());
        auto opened = HistoryStore::open(home.historyFile());
        EXPECT_TRUE(opened.has_value());
        QList<int64_t> ids;
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-100);
        for (const QList<ContentBlob>& blobs : clips) {
            const ClipItem item =
                ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, start.addSecs(ids.size()));
            const Result<ClipItem> stored = (*opened)->record(item, blobs);
            EXPECT_TRUE(stored.has_value());
            ids.append(stored ? stored->id.value_or(0) : 0);
        }
        return ids;
    }
    QList<int64_t> storeTexts(const QStringList& texts) {
        QList<QList<ContentBlob>> clips;
        for (const QString& text : texts) {
            clips.append({{Types::plainText, text.toUtf8()}});
        }
        return store(clips);
    }

protected:
    bool start(const QStringList& arguments = {}) {
        return desktop_.isRunning() && desktop_.startApp(arguments) && startProbe();
    }

    bool startProbe() {
        QProcessEnvironment environment = desktop_.server().environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        probe_ = std::make_unique<ProbeWindow>(environment, "org.brimwell.Probe");
        QString window;
        if (!waitUntil([&] {
                window =
                    desktop_.search({"--onlyvisible", "--class", "wayland_probe_window"}).value(0);
                return !window.isEmpty();
            })) {
            return false;
        }
        const QPoint centre = desktop_.geometry(window).center();
        probeWindow_ = window;
        return desktop_.xdotool({"mousemove", "--sync", QString::number(centre.x()),
                                 QString::number(centre.y()), "click", "1"});
    }

    // Opens the panel with the shortcut and waits until it has the keyboard. From the probe
    // window (as the user does from the app they work in), it first waits until the probe has
    // the keyboard, as after a paste.
    bool openPanel(bool fromProbe = true) {
        EXPECT_EQ(panelWindow().toStdString(), "") << "before";
        EXPECT_TRUE(!fromProbe || waitUntil([&] { return activeWindow() == probeWindow_; }))
            << "the probe window never had the keyboard";
        if (!desktop_.xdotool({"key", "shift+super+v"})) {
            return false;
        }
        const bool active = waitUntil([&] {
            const QString panel = panelWindow();
            return !panel.isEmpty() && activeWindow() == panel;
        });
        if (!active) {
            ADD_FAILURE() << "panel " << panelWindow().toStdString() << " active "
                          << activeWindow().toStdString() << " probe " << probeWindow_.toStdString()
                          << desktop_.appTrace().toStdString();
        }
        return active;
    }

    QString panelWindow() const {
        return desktop_.search({"--onlyvisible", "--name", "^Brimwell history$"}).value(0);
    }

    QString activeWindow() const {
        QProcess xdotool;
        xdotool.setProcessEnvironment(desktop_.server().environment());
        xdotool.start("xdotool", {"getactivewindow"});
        xdotool.waitForFinished(10'000);
        return QString::fromLatin1(xdotool.readAllStandardOutput().trimmed());
    }

    bool keys(const QStringList& names) {
        return desktop_.xdotool(QStringList{"key", "--delay", "80"} + names);
    }

    // Waits until the probe's field reads `text`.
    bool probeReads(const QByteArray& text) { return probe_->waitForLine("text " + text); }

    bool isPinned(int64_t id) {
        auto opened = HistoryStore::open(desktop_.home().historyFile());
        const auto items = opened ? (*opened)->allItems() : Result<QList<ClipItem>>();
        for (const ClipItem& item : items.value_or(QList<ClipItem>())) {
            if (item.id == id) {
                return item.pinned;
            }
        }
        return false;
    }

    TrayDesktop desktop_;
    std::unique_ptr<ProbeWindow> probe_;
    QString probeWindow_;
};

TEST_F(HistoryPanelTest, TheShortcutOpensTheSearchAndReturnPastesTheMatchIntoTheWindowBefore) {
    storeTexts({"alpha", "beta", "gamma"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(desktop_.xdotool({"type", "--delay", "80", "bet"}));
    // Xvfb has no compositor.
    EXPECT_TRUE(desktop_.waitForTrace("shelf background: solid (no compositor)"));
    // The search runs as the letters arrive; Return pastes its only match.
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(probeReads("beta"));
    EXPECT_TRUE(probe_->output().contains("key Ctrl+V"));
    EXPECT_TRUE(waitUntil([&] { return panelWindow().isEmpty(); }));
    EXPECT_EQ(activeWindow(), probeWindow_);
}

TEST_F(HistoryPanelTest, ArrowsChooseTheClipAndCtrlDigitsPasteTheNthCard) {
    storeTexts({"one", "two", "three", "four"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(keys({"Right", "Right", "Right", "Left", "Return"}));
    EXPECT_TRUE(probeReads("two"));
    ASSERT_TRUE(openPanel());
    // Ctrl+9 with four cards is swallowed; Ctrl+3 pastes the third card.
    ASSERT_TRUE(keys({"ctrl+9", "ctrl+3"}));
    EXPECT_TRUE(probeReads("twotwo"));
}

TEST_F(HistoryPanelTest, EscapeClearsTheSearchThenClosesAndAClickElsewhereCloses) {
    storeTexts({"one", "two"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(desktop_.xdotool({"type", "--delay", "80", "zz"}));
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_FALSE(panelWindow().isEmpty());
    // The search is empty again: Return pastes the newest clip.
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(probeReads("two"));

    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(waitUntil([&] { return panelWindow().isEmpty(); }));

    // This window manager gives the keyboard to no window when the panel goes.
    ASSERT_TRUE(openPanel(false));
    // The window manager focuses the window the pointer enters; the click lands in it.
    const QPoint probe = desktop_.geometry(probeWindow_).center();
    ASSERT_TRUE(desktop_.xdotool({"mousemove", "--sync", "0", "790"}));
    ASSERT_TRUE(desktop_.xdotool({"mousemove", "--sync", QString::number(probe.x()),
                                  QString::number(probe.y()), "click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return panelWindow().isEmpty(); }));
}

TEST_F(HistoryPanelTest, AltPPinsAndTheStackPastesItsClipsInOrder) {
    const QList<int64_t> ids = storeTexts({"a1", "b2", "c3"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(keys({"alt+p"}));
    EXPECT_TRUE(waitUntil([&] { return isPinned(ids[2]); }));
    ASSERT_TRUE(keys({"alt+s", "Right", "alt+s", "Right", "alt+s", "shift+Return"}));
    EXPECT_TRUE(probeReads("c3b2a1"));
    EXPECT_TRUE(waitUntil([&] { return panelWindow().isEmpty(); }));
}

TEST_F(HistoryPanelTest, SpaceOpensThePreviewOfAnImageAndSpaceClosesIt) {
    store({{{Types::png, TestImages::solid(QSize(320, 200), QColor(0xd0, 0x40, 0x40))}}});
    ASSERT_TRUE(start());
    auto opened = HistoryStore::open(desktop_.home().historyFile());
    ASSERT_TRUE(opened);
    const QString title = (*opened)->allItems().value_or(QList<ClipItem>()).value(0).title;
    ASSERT_FALSE(title.isEmpty());
    const auto preview = [&] {
        return desktop_
            .search({"--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
            .value(0);
    };
    ASSERT_TRUE(openPanel());
    // The window manager focuses the window the pointer enters: the pointer waits where no
    // window is, so that the preview's closing does not hand the keyboard to the probe.
    ASSERT_TRUE(desktop_.xdotool({"mousemove", "--sync", "0", "790"}));
    ASSERT_TRUE(keys({"space"}));
    ASSERT_TRUE(waitUntil([&] { return !preview().isEmpty(); }));
    // The panel stays open behind its preview; the next Space closes the preview whichever
    // of the two has the keyboard.
    EXPECT_FALSE(panelWindow().isEmpty());
    ASSERT_TRUE(keys({"space"}));
    EXPECT_TRUE(waitUntil([&] { return preview().isEmpty(); }));
    EXPECT_FALSE(panelWindow().isEmpty());
}

TEST(HistoryPanelScreenshotTest, TheShelfWithATextAnImageAndAFileLightAndDark) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* look : {"light", "dark"}) {
        TrayDesktop desktop;
        ASSERT_TRUE(desktop.isRunning());
        HistoryPanelTest::storeIn(
            desktop.home(),
            {{{Types::fileURL,
               QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toEncoded()}},
             {{Types::png, TestImages::solid(QSize(640, 400), QColor(0x3a, 0x7b, 0xd5))}},
             {{Types::plainText, "The quick brown fox jumps over the lazy dog."}}});
        ASSERT_EQ(desktop.runBrimwell({"--set", QString("appearanceTheme=") + look}).exitStatus, 0);
        ASSERT_TRUE(desktop.startApp({"--show"}));
        ASSERT_TRUE(desktop.waitForTrace("panel first frame"));
        const QString file = folder + "/panel-" + look + ".png";
        const auto panel = [&] {
            return desktop.search({"--onlyvisible", "--name", "^Brimwell history$"}).value(0);
        };
        // The opening motion settles within a second; the capture is taken after it.
        ASSERT_TRUE(waitUntil([&] {
            QProcess import;
            import.setProcessEnvironment(desktop.server().environment());
            import.start("import", {"-window", panel(), file});
            return !panel().isEmpty() && import.waitForFinished(20'000) && import.exitCode() == 0;
        }));
        EXPECT_GT(QFileInfo(file).size(), 1000) << file.toStdString();
    }
}

}  // namespace
