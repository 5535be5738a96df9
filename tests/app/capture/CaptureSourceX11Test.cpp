#include "app/capture/ClipboardMonitor.h"
#include "app/settings/SettingsKey.h"
#include "app/support/HistoryFixture.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"
#include "support/PeerProgram.h"
#include "support/ProbeWindow.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <functional>

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The monitor on a real display, with the desktop's own account of who copied: a Qt app
// holds the focus while xclip copies.
class CaptureSourceX11Test : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(xvfb_.isRunning());
        auto pasteboard = X11Pasteboard::create(xvfb_.display().toLocal8Bit());
        ASSERT_TRUE(pasteboard) << qPrintable(pasteboard.error().message);
        pasteboard_ = std::move(*pasteboard);
        auto workspace = X11Workspace::open(
            xvfb_.display(), [this](int64_t count) { return pasteboard_->ownerOfChange(count); });
        ASSERT_TRUE(workspace) << qPrintable(workspace.error().message);
        workspace_ = std::move(*workspace);
        QProcessEnvironment environment = xvfb_.environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        probe_ = std::make_unique<ProbeWindow>(environment, QStringLiteral("org.brimwell.Probe"));
        ASSERT_TRUE(PeerProgram::run(
            "xdotool",
            {"search", "--sync", "--classname", "wayland_probe_window", "windowfocus", "--sync"},
            xvfb_.environment()));
        ASSERT_EQ(workspace_->frontmostApplication().value_or(AppIdentity{}).appId,
                  "wayland_probe_window");
        monitor_ =
            std::make_unique<ClipboardMonitor>(*store_, *pasteboard_, *workspace_, settings_);
        monitor_->start();
    }

    void TearDown() override {
        monitor_.reset();
        probe_.reset();
        xclip_.reset();
    }

    // Runs `copy`; returns once the monitor has dealt with the copy it makes.
    void handle(const std::function<void()>& copy) {
        const int64_t before = pasteboard_->changeCount();
        copy();
        ASSERT_TRUE(waitUntil([&] {
            return pasteboard_->changeCount() > before &&
                   monitor_->lastChangeCount() == pasteboard_->changeCount();
        }));
        monitor_->waitUntilIdle();
    }

    // xclip copies `text` and serves it from the process that connected.
    void xclipCopyInForeground(const QByteArray& text) {
        handle([&] { xclip_ = Xclip(xvfb_).copyInForeground(text); });
    }

    QList<ClipItem> history() const { return store_->allItems().value_or(QList<ClipItem>()); }

    XvfbServer xvfb_;
    std::unique_ptr<X11Pasteboard> pasteboard_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<ProbeWindow> probe_;
    std::unique_ptr<QProcess> xclip_;
    std::unique_ptr<ClipboardMonitor> monitor_;
};

TEST_F(CaptureSourceX11Test, ACopyIsRecordedUnderTheAppThatMadeItAndExcludedByIt) {
    set(SettingsKey::excludedBundleIds, QStringList{"wayland_probe_window"});
    xclipCopyInForeground("copied by a script while an excluded app is in front");
    ASSERT_EQ(history().size(), 1);
    EXPECT_EQ(history().first().sourceBundleId, QStringLiteral("xclip"));

    set(SettingsKey::excludedBundleIds, QStringList{"xclip"});
    xclipCopyInForeground("copied by an excluded program");
    EXPECT_EQ(history().size(), 1);

    // The usual xclip serves from a child of a process that exits: whether or not that
    // process is still there to name it, the app in front is not the source.
    set(SettingsKey::excludedBundleIds, QStringList{"wayland_probe_window"});
    handle([&] { ASSERT_TRUE(Xclip(xvfb_).copy({}, "copied by a script that forks")); });
    ASSERT_EQ(history().size(), 2);
    EXPECT_NE(history().first().sourceBundleId, QStringLiteral("wayland_probe_window"));
}

}  // namespace
