#include "app/capture/ClipboardKeeper.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/support/HistoryFixture.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>

namespace {

using namespace std::chrono_literals;

// The keeper in the app's setting: a real X server, xclip as the app that copies and then
// goes away, and the monitor recording into a real database.
class ClipboardKeeperX11Test : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(xvfb_.isRunning());
        Result<std::unique_ptr<X11Pasteboard>> pasteboard =
            X11Pasteboard::create(xvfb_.display().toLocal8Bit());
        ASSERT_TRUE(pasteboard) << pasteboard.error().message.toStdString();
        pasteboard_ = std::move(*pasteboard);
        monitor_ = std::make_unique<ClipboardMonitor>(
            *store_, *pasteboard_, workspace_, settings_,
            [](const QList<ContentBlob>&) { return std::nullopt; });
        keeper_ = std::make_unique<ClipboardKeeper>(*pasteboard_, *store_, *monitor_);
        QObject::connect(monitor_.get(), &ClipboardMonitor::changeHandled,
                         [this](qint64 count, qint64) { handled_ = count; });
        QObject::connect(pasteboard_.get(), &Pasteboard::ownerVanished,
                         [this](qint64) { ++vanished_; });
        keeper_->start();
        monitor_->start();
    }

    // xclip copies `bytes` under `target` (its default when empty) and keeps serving them
    // in the foreground until it is killed; returns once the monitor has dealt with the copy.
    std::unique_ptr<QProcess> copyWithXclip(const QByteArray& bytes, const QString& target = {}) {
        const int64_t before = pasteboard_->changeCount();
        auto xclip = std::make_unique<QProcess>();
        xclip->setProcessEnvironment(xvfb_.environment());
        QStringList arguments{"-quiet", "-selection", "clipboard"};
        if (!target.isEmpty()) {
            arguments << "-t" << target;
        }
        xclip->start(QStringLiteral("xclip"), arguments << "-i");
        EXPECT_TRUE(xclip->waitForStarted(10000));
        xclip->write(bytes);
        xclip->closeWriteChannel();
        EXPECT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }, 30s));
        EXPECT_TRUE(waitUntil([&] { return handled_ == pasteboard_->changeCount(); }, 60s));
        return xclip;
    }

    // Kills `xclip` and waits until the clipboard has reported its going.
    void killOwner(QProcess& xclip) {
        const int before = vanished_;
        xclip.kill();
        xclip.waitForFinished(10000);
        ASSERT_TRUE(waitUntil([&] { return vanished_ > before; }, 30s));
        QCoreApplication::processEvents();
    }

    Xclip::Paste paste() const { return Xclip(xvfb_).paste(); }

    XvfbServer xvfb_;
    FakeWorkspace workspace_;
    std::unique_ptr<X11Pasteboard> pasteboard_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::unique_ptr<ClipboardKeeper> keeper_;
    int64_t handled_ = -1;
    int vanished_ = 0;
};

TEST_F(ClipboardKeeperX11Test, ACopyOutlivesTheAppThatMadeItButAConcealedOneDoesNot) {
    std::unique_ptr<QProcess> xclip = copyWithXclip("still here after xclip");
    ASSERT_EQ(store_->count().value_or(-1), 1);
    const ClipItem recorded = store_->recent(1).value().first();
    killOwner(*xclip);

    const Xclip::Paste kept = paste();
    EXPECT_TRUE(kept.succeeded);
    EXPECT_EQ(kept.bytes, "still here after xclip");
    EXPECT_TRUE(pasteboard_->ownsSelection());
    monitor_->poll();
    monitor_->waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(store_->recent(10).value(), QList{recorded}) << "serving it records nothing";

    // A password manager's copy: skipped, so nothing may bring it (or the older clip) back.
    xclip = copyWithXclip("secret", QStringLiteral("x-kde-passwordManagerHint"));
    EXPECT_FALSE(pasteboard_->ownsSelection());
    killOwner(*xclip);
    EXPECT_FALSE(paste().succeeded);
    EXPECT_FALSE(pasteboard_->ownsSelection());
    EXPECT_EQ(store_->recent(10).value(), QList{recorded});
}

}  // namespace
