#include "app/settings/KeyboardShortcuts.h"
#include "support/PeerProgram.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The settings window on Xvfb under a window manager, typed into with xdotool: the
// recorder field as a user meets it, with the desktop refusing one combination. The window
// manager keeps Ctrl+Alt combinations for itself, so the combinations typed use Ctrl+Shift.
class ShortcutRecorderX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning());
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(windowManager_.start({"-fn", "fixed"}, server_.environment()));
        QProcessEnvironment environment = server_.environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_QUICK_BACKEND", "software");
        probe_.setProcessEnvironment(environment);
        probe_.start(BRIMWELL_SETTINGS_PROBE, {folder_.path(), "Ctrl+Shift+T"});
        ASSERT_TRUE(probe_.waitForStarted(30000));
        ASSERT_TRUE(waitForLine("recorder ")) << output_.toStdString();
        const QStringList parts = lineStartingWith("recorder ").split(' ');
        recorderX_ = parts.value(1);
        recorderY_ = parts.value(2);
        ASSERT_TRUE(waitUntil([&] { return !windowId().isEmpty(); }));
    }

    void TearDown() override {
        probe_.kill();
        probe_.waitForFinished();
    }

    bool waitForLine(const QString& start) {
        return waitUntil([&] {
            output_.append(QString::fromUtf8(probe_.readAllStandardOutput()));
            return output_.split('\n').contains(start) || !lineStartingWith(start).isEmpty();
        });
    }

    QString lineStartingWith(const QString& start) const {
        for (const QString& line : output_.split('\n')) {
            if (line.startsWith(start)) {
                return line;
            }
        }
        return {};
    }

    QString windowId() const {
        QProcess search;
        search.setProcessEnvironment(server_.environment());
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^Brimwell Settings$"});
        search.waitForFinished(30000);
        return QString::fromLatin1(search.readAllStandardOutput()).split('\n').value(0).trimmed();
    }

    testing::AssertionResult xdotool(const QStringList& arguments) {
        return PeerProgram::run("xdotool", arguments, server_.environment());
    }

    // Clicks the recorder field, types `keys`, and waits for the probe to report `expected`.
    testing::AssertionResult record(const QStringList& keys, const QString& expected) {
        output_.clear();
        if (auto focused = xdotool({"windowfocus", "--sync", windowId()}); !focused) {
            return focused;
        }
        if (auto clicked = xdotool(
                {"mousemove", "--window", windowId(), recorderX_, recorderY_, "click", "1"});
            !clicked) {
            return clicked;
        }
        if (!waitForLine("recording 1")) {
            return testing::AssertionFailure()
                   << "recording did not start: " << output_.toStdString();
        }
        for (const QString& key : keys) {
            if (auto typed = xdotool({"key", key}); !typed) {
                return typed;
            }
        }
        if (!waitForLine(expected)) {
            return testing::AssertionFailure()
                   << "no \"" << expected.toStdString() << "\" in: " << output_.toStdString();
        }
        return testing::AssertionSuccess();
    }

    QString stored() const {
        const KeyboardShortcuts shortcuts(folder_.filePath("settings/shortcuts.json"));
        return shortcuts.displayText(KeyboardShortcuts::openPanel());
    }

    XvfbServer server_;
    QTemporaryDir folder_;
    PeerProcess windowManager_{"evilwm"};
    QProcess probe_;
    QString output_;
    QString recorderX_;
    QString recorderY_;
};

TEST_F(ShortcutRecorderX11Test, RecordsRealKeyPressesAndKeepsTheOldShortcutWhenRefused) {
    ASSERT_EQ(stored(), "Shift+Super+V");

    // A modifier pressed alone waits for the rest; the combination then replaces the shortcut.
    ASSERT_TRUE(record({"Control_L", "ctrl+shift+k"}, "shortcut Ctrl+Shift+K"));
    EXPECT_EQ(stored(), "Ctrl+Shift+K");
    EXPECT_TRUE(waitForLine("grab Ctrl+Shift+K"));

    // While recording nothing is grabbed; Escape cancels and grabs the old one again.
    ASSERT_TRUE(record({"Escape"}, "recording 0"));
    EXPECT_NE(output_.indexOf("recording 1\ngrab \n"), -1) << output_.toStdString();
    EXPECT_TRUE(waitForLine("grab Ctrl+Shift+K"));
    EXPECT_EQ(stored(), "Ctrl+Shift+K");

    // A combination the desktop refuses: said so, the old shortcut kept.
    ASSERT_TRUE(record({"ctrl+shift+t"}, "message Ctrl+Shift+T is taken by another app"));
    EXPECT_EQ(stored(), "Ctrl+Shift+K");
    EXPECT_TRUE(waitForLine("grab Ctrl+Shift+K"));

    // The current combination can be recorded again, since it is released while recording.
    ASSERT_TRUE(record({"ctrl+shift+k"}, "shortcut Ctrl+Shift+K"));
    EXPECT_EQ(stored(), "Ctrl+Shift+K");
}

}  // namespace
