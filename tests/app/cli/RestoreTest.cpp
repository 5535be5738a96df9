/*
 * Runs the program in a scratch home against a private Xvfb display to check --restore end to end.
 * Each test writes a history item straight into the store and closes it by leaving its block. It
 * then runs the restore command and checks its output, its exit code and, through xclip, the
 * clipboard it leaves behind. The first test also scans /proc for the background process that
 * keeps serving the clip after the command returns, and waits for it to end once another program
 * takes the clipboard.
 */
#include "app/support/BrimwellHome.h"

#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/TestImages.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

namespace {

namespace Types = PasteboardTypes;

QProcessEnvironment withDisplay(const BrimwellHome& home, const XvfbServer& server) {
    // The home's environment is extended rather than replaced, so the child keeps what the home
    // sets and also reaches the test display.
    QProcessEnvironment environment = home.environment();
    environment.insert("DISPLAY", server.display());
    return environment;
}

QByteArray clipboardTarget(const XvfbServer& server, const QByteArray& target) {
    const Xclip::Paste paste = Xclip(server).paste(target);
    // A failed paste returns a marker that no expected value equals, so the assertion shows the
    // failure instead of comparing empty bytes.
    return paste.succeeded ? paste.bytes : "<xclip failed>";
}

// The processes serving a restored clip on `display`, found by their arguments and
// environment.
QStringList restoreServersOn(const QString& display) {
    QStringList found;
    // environ is a NUL-separated list of NAME=value entries, so an exact entry match cannot hit a
    // display whose name merely starts with this one.
    const QByteArray wanted = "DISPLAY=" + display.toUtf8();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile commandLine("/proc/" + pid + "/cmdline");
        QFile environment("/proc/" + pid + "/environ");
        // Processes that have ended, or whose files cannot be read, are skipped.
        if (!commandLine.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly)) {
            continue;
        }
        // arguments[0] is the program path, so the server is recognised by its first real
        // argument.
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.size() >= 2 && arguments[1] == "--serve-restored-clip" &&
            environment.readAll().split('\0').contains(wanted)) {
            found.append(pid);
        }
    }
    return found;
}

TEST(RestoreTest, ATwoItemClipStaysOnTheClipboardAfterTheCommandEnds) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    const QByteArray png = TestImages::solid({6, 4}, Qt::magenta);
    const QDateTime created = QDateTime::fromString("2025-01-02T03:04:05.678Z", Qt::ISODateWithMs);
    {
        // The store lives in its own block so it is released before the command opens the same
        // file.
        auto store = HistoryStore::open(home.historyFile());
        ASSERT_TRUE(store.has_value());
        ClipItem item;
        item.createdAt = item.lastUsedAt = created;
        item.title = "first item";
        item.hash = QString(64, u'e');
        // Five representations are split by their last field: text, HTML and the first file URL
        // carry 0, while the second URL and the PNG carry 1.
        ASSERT_TRUE((*store)
                        ->record(item, {{Types::plainText, "first item", 0},
                                        {Types::html, "<b>first item</b>", 0},
                                        {Types::fileURL, "file:///tmp/one.txt", 0},
                                        {Types::fileURL, "file:///tmp/two.png", 1},
                                        {Types::png, png, 1}})
                        .has_value());
    }

    // DISPLAY must point at the test server; otherwise the restore has no clipboard to reach, as
    // the last test shows.
    const BrimwellHome::Run run = home.run({"--restore", "1"}, withDisplay(home, server));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.standardError.toStdString(), "");
    EXPECT_EQ(run.standardOutput.toStdString(),
              "restored 1 \"first item\" with 5 representation(s)\n");
    EXPECT_EQ(run.exitStatus, 0);

    // The command is gone; what it put on the clipboard must outlive it.
    QThread::sleep(1);
    EXPECT_EQ(clipboardTarget(server, "UTF8_STRING"), "first item");
    EXPECT_EQ(clipboardTarget(server, "text/html"), "<b>first item</b>");
    // The two URLs are checked by containment because the list's separators and order are not
    // pinned here.
    const QByteArray uris = clipboardTarget(server, "text/uri-list");
    EXPECT_TRUE(uris.contains("file:///tmp/one.txt") && uris.contains("file:///tmp/two.png"))
        << uris.toStdString();
    EXPECT_EQ(clipboardTarget(server, "image/png"), png);
    // A TIFF target is offered although only PNG was stored. Only its decoded size is compared,
    // since its encoded bytes may differ.
    EXPECT_EQ(QImage::fromData(clipboardTarget(server, "image/tiff"), "TIFF").size(), QSize(6, 4));

    const BrimwellHome::Run dump = home.run({"--dump"});
    EXPECT_FALSE(dump.standardOutput.contains("\"last_used_at\" : \"2025-01-02T03:04:05.678Z\""))
        << "a restored entry is marked used";

    // Exactly one serving process must exist for this display before ownership is taken away.
    ASSERT_EQ(restoreServersOn(server.display()).size(), 1);

    // Another program takes the clipboard: the server has nothing left to do and ends.
    ASSERT_TRUE(Xclip(server).copy({}, "taken"));
    // The server ends on its own after losing the clipboard, so the test polls every 50 ms for up
    // to 30 s.
    QDeadlineTimer deadline(30'000);
    while (!restoreServersOn(server.display()).isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(restoreServersOn(server.display()), QStringList());
    EXPECT_EQ(clipboardTarget(server, "UTF8_STRING"), "taken");
}

TEST(RestoreTest, ATitleWithTerminalControlsIsPrintedEscapedOnOneLine) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    {
        auto store = HistoryStore::open(home.historyFile());
        ASSERT_TRUE(store.has_value());
        ClipItem item;
        item.createdAt = item.lastUsedAt = QDateTime::currentDateTimeUtc();
        // The title mixes escape and bell characters, a newline, and text shaped like a second
        // line of restore output.
        item.title = QStringLiteral("a\x1b]0;owned\x07\x1b[2J\nrestored 2 \"forged\"");
        item.hash = QString(64, u'a');
        ASSERT_TRUE((*store)->record(item, {{Types::plainText, "a", 0}}).has_value());
    }
    const BrimwellHome::Run run = home.run({"--restore", "1"}, withDisplay(home, server));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, 0);
    // Control characters print as \x hex escapes and the newline as \n, which keeps the report on
    // one line. The embedded quotes are printed as they are.
    EXPECT_EQ(run.standardOutput.toStdString(),
              "restored 1 \"a\\x1b]0;owned\\x07\\x1b[2J\\nrestored 2 \"forged\"\" with 1 "
              "representation(s)\n");
}

TEST(RestoreTest, WithoutADisplayTheFailureIsReported) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    {
        auto store = HistoryStore::open(home.historyFile());
        ASSERT_TRUE(store.has_value());
        ClipItem item;
        item.createdAt = item.lastUsedAt = QDateTime::currentDateTimeUtc();
        item.hash = QString(64, u'f');
        ASSERT_TRUE((*store)->record(item, {{Types::plainText, "x", 0}}).has_value());
    }
    QProcessEnvironment environment = home.environment();
    // A display number with no server behind it makes the restore fail: exit status 1, nothing on
    // stdout, and an error that names the item id.
    environment.insert("DISPLAY", ":99999");
    const BrimwellHome::Run run = home.run({"--restore", "1"}, environment);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_TRUE(run.standardError.startsWith("cannot restore item 1: "))
        << run.standardError.toStdString();
}

}  // namespace
