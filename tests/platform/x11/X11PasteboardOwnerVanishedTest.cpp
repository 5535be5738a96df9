/*
 * Checks that when the process serving the clipboard exits, the pasteboard emits ownerVanished
 * with the change count of the copy that process made, leaves the clipboard empty and counts no
 * new change. Two foreground xclip processes and one short-lived xclip copy make three copies in
 * order. The first and third servers are then killed. Only the third still owns the clipboard, so
 * a single report carrying count 3 is expected. A fourth copy then acts as a barrier, so every
 * earlier report has reached the main thread before the list of reports is compared.
 */
#include "platform/x11/X11Pasteboard.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>

namespace {

using namespace std::chrono_literals;

// xclip serving `bytes` in the foreground until it is killed.
std::unique_ptr<QProcess> serveWithXclip(const XvfbServer& xvfb, const QByteArray& bytes) {
    auto xclip = std::make_unique<QProcess>();
    xclip->setProcessEnvironment(xvfb.environment());
    // With -quiet, xclip stays in the foreground serving requests, so the QProcess lives as the
    // clipboard owner until it is killed.
    xclip->start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-i"});
    EXPECT_TRUE(xclip->waitForStarted(10000));
    xclip->write(bytes);
    // xclip reads stdin to its end before it takes the clipboard, so the write channel must be
    // closed here or the copy never happens.
    xclip->closeWriteChannel();
    return xclip;
}

TEST(X11PasteboardOwnerVanishedTest, AnOwnerThatGoesIsReportedWithItsChangeAndCountsNothing) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    Result<std::unique_ptr<X11Pasteboard>> created =
        X11Pasteboard::create(xvfb.display().toLocal8Bit());
    ASSERT_TRUE(created) << created.error().message.toStdString();
    X11Pasteboard& pasteboard = **created;
    QList<qint64> vanished;
    QObject::connect(&pasteboard, &Pasteboard::ownerVanished,
                     [&](qint64 count) { vanished << count; });

    std::unique_ptr<QProcess> first = serveWithXclip(xvfb, "first");
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() == 1; }, 30s));
    // Replaced by another copy: the first owner loses the clipboard, nothing vanishes.
    ASSERT_TRUE(Xclip(xvfb).copy({}, "second"));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() == 2; }, 30s));
    std::unique_ptr<QProcess> third = serveWithXclip(xvfb, "third");
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() == 3; }, 30s));
    // The first owner already lost the clipboard to the second copy, so its exit must produce no
    // report.
    first->kill();
    first->waitForFinished(10000);

    third->kill();
    third->waitForFinished(10000);
    ASSERT_TRUE(waitUntil([&] { return !vanished.isEmpty(); }, 30s));
    EXPECT_EQ(pasteboard.changeCount(), 3) << "an emptied clipboard is no new copy";
    Result<PasteboardContents> read = pasteboard.read();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->items.isEmpty());

    // The server reports in order: once the next copy is counted, every earlier report has
    // been handed to the main thread.
    ASSERT_TRUE(Xclip(xvfb).copy({}, "fourth"));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() == 4; }, 30s));
    QCoreApplication::processEvents();
    EXPECT_EQ(vanished, QList<qint64>{3}) << "only the owner of the clipboard vanishes";
}

}  // namespace
