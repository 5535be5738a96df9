/*
 * Checks WelcomeController, the first-run card built in a QQmlEngine from the app settings, a key
 * sender and a Desktop of two answers, whether a tray exists and whether motion is reduced. show
 * marks the welcome as seen before anything else, opens a frameless stay-on-top window centred on
 * the primary screen, and replaces an earlier window on a second call. The row texts follow the
 * open-panel shortcut that is set and whether a tray exists. Enabling auto-paste, by button or by
 * Return or Enter, asks the key sender for trust once and closes the card; Escape dismisses it
 * without asking.
 */
#include "app/preferences/WelcomeController.h"
#include "app/settings/AppSettings.h"
#include "app/settings/KeyboardShortcuts.h"
#include "app/settings/SettingsKey.h"
#include "platform/fake/FakeKeySender.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>

namespace {

class WelcomeControllerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // The Desktop lambdas capture by value, so each controller sees fixed answers; the first
    // answers the tray question and the second reduced motion. Reduced motion by default lets the
    // card appear at full opacity at once, so most tests need not wait for a fade.
    std::unique_ptr<WelcomeController> makeController(bool reduceMotion = true, bool tray = true) {
        return std::make_unique<WelcomeController>(
            settings_, keys_, engine_,
            WelcomeController::Desktop{[tray] { return tray; },
                                       [reduceMotion] { return reduceMotion; }});
    }

    // Raw bytes let a test compare the whole file before and after an action; a missing file reads
    // as empty, so two reads with no file still compare equal.
    QByteArray settingsBytes() const {
        QFile file(folder_.filePath("settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Titles come from each row map's "title" key, in the order rows() gives them.
    static QStringList rowTitles(const WelcomeController& welcome) {
        QStringList titles;
        for (const QVariant& row : welcome.rows()) {
            titles << row.toMap().value("title").toString();
        }
        return titles;
    }

    // Members are built in declaration order, so folder_ exists before settings_ takes its path.
    QTemporaryDir folder_;
    AppSettings settings_{folder_.path()};
    FakeKeySender keys_;
    QQmlEngine engine_;
};

TEST_F(WelcomeControllerTest, ShowingMarksTheWelcomeSeenAtOnceAndCentresTheCard) {
    auto welcome = makeController();
    ASSERT_FALSE(settings_.boolValue(SettingsKey::hasSeenWelcome));
    // No window exists until show is called.
    EXPECT_EQ(welcome->window(), nullptr);

    welcome->show();

    EXPECT_TRUE(settings_.boolValue(SettingsKey::hasSeenWelcome));
    ASSERT_NE(welcome->window(), nullptr);
    EXPECT_TRUE(welcome->isShowing());
    EXPECT_EQ(welcome->window()->title(), WelcomeController::windowTitle);
    EXPECT_EQ(welcome->window()->width(), 440);
    EXPECT_GT(welcome->window()->height(), 300);
    EXPECT_EQ(welcome->window()->opacity(), 1.0);
    EXPECT_TRUE(welcome->window()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(welcome->window()->flags() & Qt::FramelessWindowHint);
    // A tolerance of one pixel allows for integer rounding when the window or the screen has an
    // odd size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(welcome->window()->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(welcome->window()->geometry().center().y() - screen.center().y()), 1);

    // A second show (a later launch that cleared the flag) replaces the card.
    QPointer<QQuickWindow> first = welcome->window();
    // The first window is deleted later rather than at once, so the QPointer is waited on until it
    // turns null.
    welcome->show();
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_TRUE(welcome->isShowing());
}

TEST_F(WelcomeControllerTest, TheTextsNameTheShortcutActuallySetAndThisDesktop) {
    struct Case {
        const char* name;
        QKeySequence shortcut;  // none: the default
        bool tray;
        QStringList titles;
    };
    const Case cases[] = {
        {"the default",
         {},
         true,
         {"Press Shift+Super+V anywhere", "Lives in the system tray",
          "Pastes exactly what you copied"}},
        {"a recorded one",
         QKeySequence("Ctrl+Alt+H"),
         true,
         {"Press Ctrl+Alt+H anywhere", "Lives in the system tray",
          "Pastes exactly what you copied"}},
        {"cleared, no tray",
         QKeySequence(),
         false,
         {"Run brimwell anywhere", "Runs without a tray icon", "Pastes exactly what you copied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default case leaves the shortcut as it is. Settings persist across iterations, so
        // the later cases each set their own shortcut, the last one an empty sequence that clears
        // it.
        if (std::string(c.name) != "the default") {
            ASSERT_TRUE(
                settings_.shortcuts().setShortcut(KeyboardShortcuts::openPanel(), c.shortcut));
        }
        // The tray answer varies per case while motion stays reduced.
        auto welcome = makeController(true, c.tray);
        EXPECT_EQ(rowTitles(*welcome), c.titles);
        // Every row, whatever its title, must carry some detail text.
        for (const QVariant& row : welcome->rows()) {
            EXPECT_FALSE(row.toMap().value("detail").toString().isEmpty());
        }
    }
    auto welcome = makeController();
    EXPECT_EQ(welcome->title(), "Brimwell");
    EXPECT_EQ(welcome->tagline(), "Everything you copy, one shelf away.");
    EXPECT_EQ(welcome->enableText(), "Enable auto-paste");
    EXPECT_EQ(welcome->dismissText(), "Not now");
    // No macOS words reach a Linux desktop.
    keys_.trusted = true;
    const QString trustedNote = welcome->note();
    keys_.trusted = false;
    const QString untrustedNote = welcome->note();
    EXPECT_TRUE(trustedNote.contains("needs no permission")) << trustedNote.toStdString();
    EXPECT_TRUE(untrustedNote.contains("permission to type")) << untrustedNote.toStdString();
    // Neither note nor any row title may use the listed words.
    for (const QString& text : {trustedNote, untrustedNote, rowTitles(*welcome).join(' ')}) {
        for (const char* word : {"Accessibility", "⌘", "menu bar", "Dock", "Mac"}) {
            EXPECT_FALSE(text.contains(word)) << text.toStdString() << " has " << word;
        }
    }
}

TEST_F(WelcomeControllerTest, EnableAutoPasteAsksOnceClosesAndChangesNoSetting) {
    // Both trust states are tried; calls are cleared so trustRequests counts only this iteration.
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted);
        keys_.calls.clear();
        keys_.trusted = trusted;
        auto welcome = makeController();
        welcome->show();
        ASSERT_TRUE(welcome->isShowing());
        // The file bytes before the action, to prove enabling auto-paste writes nothing.
        const QByteArray before = settingsBytes();
        int closed = 0;
        QObject::connect(welcome.get(), &WelcomeController::closed, [&] { ++closed; });

        welcome->enableAutoPaste();

        EXPECT_EQ(keys_.trustRequests(), 1);
        EXPECT_EQ(welcome->window(), nullptr);
        EXPECT_FALSE(welcome->isShowing());
        EXPECT_EQ(closed, 1);
        // The card only asks for trust; it does not switch pasteAutomatically on or touch any
        // other setting.
        EXPECT_EQ(settingsBytes(), before);
    }
}

TEST_F(WelcomeControllerTest, ReturnEnablesAutoPasteAndEscapeDismisses) {
    struct Case {
        Qt::Key key;
        int trustRequests;
    };
    // Return and Enter both enable auto-paste and so ask once; Escape asks nothing. The card
    // closes in all three cases.
    for (const Case c :
         {Case{Qt::Key_Return, 1}, Case{Qt::Key_Enter, 1}, Case{Qt::Key_Escape, 0}}) {
        SCOPED_TRACE(c.key);
        keys_.calls.clear();
        auto welcome = makeController();
        welcome->show();
        QQuickWindow* window = welcome->window();
        ASSERT_NE(window, nullptr);
        // The key event goes to the window, so the test waits until the card holds focus and can
        // receive it.
        ASSERT_TRUE(waitUntil([&] { return window->activeFocusItem() != nullptr; }));
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &press);

        EXPECT_FALSE(welcome->isShowing());
        EXPECT_EQ(keys_.trustRequests(), c.trustRequests);
    }
}

TEST_F(WelcomeControllerTest, TheCardFadesInUnlessMotionIsReduced) {
    auto reduced = makeController(true);
    reduced->show();
    EXPECT_EQ(reduced->window()->opacity(), 1.0);
    // Dismissed so that only one card is open while the next controller shows its own.
    reduced->dismiss();

    auto fading = makeController(false);
    fading->show();
    ASSERT_NE(fading->window(), nullptr);
    // Just after show the opacity is still below 1.0, then the fade brings it to exactly 1.0.
    EXPECT_LT(fading->window()->opacity(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return fading->window()->opacity() == 1.0; }));
}

}  // namespace
