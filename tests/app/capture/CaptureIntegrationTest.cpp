/*
 * Integration tests that run the clipboard monitor against a real X server started for each test,
 * change the clipboard with xclip or with in-process selection owners, and check what the history
 * store ends up holding. SetUp creates an X11Pasteboard on that server's display, sets a fake
 * frontmost app, and starts a ClipboardMonitor that writes into the fixture's store. Each test
 * then changes the clipboard and polls the store with waitUntil until the expected clip appears or
 * a deadline passes. The cases cover plain, rich, image and file copies, concealed and
 * excluded-app copies, OCR, multi-format images, pasted-back clips, rapid bursts and an owner that
 * never answers.
 */
#include "ClipboardMonitorTestSupport.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/common/MainThreadScheduler.h"
#include "app/paste/Paster.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "app/support/HistoryFixture.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/X11SelectionReader.h"
#include "support/TestImages.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <thread>

// posix_spawnp below passes this process's environment to xclip, so the display exported by the
// burst test reaches the spawned program.
extern char** environ;

// gtest uses a visible PrintTo overload to show a QString in failure messages as quoted text
// rather than as raw bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;
using CaptureTesting::MonitorOutput;
using ClipboardTypeMapping::ServedTarget;
namespace Types = PasteboardTypes;

// Generous: the machine may be busy; the work itself takes milliseconds.
constexpr auto kRecorded = 60s;

// Black text on white, one string per line, as a screenshot of a text view shows it.
QImage screenshotOf(const QStringList& lines, QSize minimumSize = {}) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    const QFontMetrics metrics(font);
    // The image is as wide as the widest line; with no lines the width stays 0.
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    const int margin = 40;
    // Each line takes one and a half font heights, which leaves a gap between lines.
    const int lineHeight = metrics.height() * 3 / 2;
    // Example: with no lines the size is 80 × 80 (margins only), and expandedTo raises it to a
    // minimum such as 320 × 200.
    QImage image(QSize(width + 2 * margin, int(lines.size()) * lineHeight + 2 * margin)
                     .expandedTo(minimumSize),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
        // drawText takes a baseline, so adding the ascent puts the top of line i at margin + i *
        // lineHeight.
        painter.drawText(margin, margin + i * lineHeight + metrics.ascent(), lines.at(i));
    }
    return image;
}

class CaptureIntegrationTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        // A fatal ASSERT in the base SetUp only ends that function, so this check stops the rest
        // of the setup when the fixture already failed.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(xvfb_.isRunning());
        Result<std::unique_ptr<X11Pasteboard>> pasteboard = X11Pasteboard::create(display());
        ASSERT_TRUE(pasteboard) << pasteboard.error().message.toStdString();
        pasteboard_ = std::move(*pasteboard);
        // The frontmost app is set before the monitor starts, so copies are credited to it; the
        // first test checks this through sourceBundleId.
        workspace_.setFrontmost(
            AppIdentity{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});
        // The monitor keeps references to the store, pasteboard, workspace and settings. monitor_
        // is declared after pasteboard_ and workspace_, so it is destroyed before them.
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, *pasteboard_, workspace_, settings_);
        monitor_->start();
    }

    QByteArray display() const { return xvfb_.display().toLocal8Bit(); }

    // xclip copies `bytes` under `target` (its default, UTF8_STRING, when empty) and owns
    // the clipboard when this returns.
    void xclipCopy(const QByteArray& target, const QByteArray& bytes) const {
        // A failed ASSERT ends only this helper, and the calling test carries on.
        ASSERT_TRUE(Xclip(xvfb_).copy(target, bytes));
    }

    QByteArray xclipPaste() const {
        // The bytes are returned even when the paste failed, after a non-fatal failure is
        // recorded.
        const Xclip::Paste paste = Xclip(xvfb_).paste();
        EXPECT_TRUE(paste.succeeded);
        return paste.bytes;
    }

    // Another client takes the clipboard with `targets`.
    std::unique_ptr<X11SelectionOwner> ownClipboard(const QList<ServedTarget>& targets) const {
        // Returns nullptr when the owner cannot be created. The caller must keep the returned
        // owner in scope for as long as it should serve the targets.
        Result<std::unique_ptr<X11SelectionOwner>> owner =
            X11SelectionOwner::create(display(), targets);
        EXPECT_TRUE(owner) << owner.error().message.toStdString();
        if (!owner) {
            return nullptr;
        }
        EXPECT_TRUE((*owner)->takeOwnership());
        return std::move(*owner);
    }

    // A store error reads as an empty history, so polls keep waiting instead of failing at once.
    QList<ClipItem> history() const { return store_->allItems().value_or(QList<ClipItem>()); }

    // The newest clip titled `title`, once the monitor has recorded it.
    std::optional<ClipItem> waitForClip(const QString& title) {
        std::optional<ClipItem> found;
        // found stays empty when the deadline passes first, and callers assert on it.
        waitUntil(
            [&] {
                for (const ClipItem& clip : history()) {
                    if (clip.title == title) {
                        found = clip;
                        return true;
                    }
                }
                return false;
            },
            kRecorded);
        return found;
    }

    // Waits until the clipboard has counted a change after `before` and the monitor has
    // read it (with the app in front when it noticed it) and dealt with it.
    void waitUntilHandled(int64_t before) {
        // Both conditions are needed. The pasteboard must have counted a change past `before`, and
        // the monitor's last seen count must have caught up with it. Only then does waitUntilIdle
        // wait for the handling to finish.
        ASSERT_TRUE(waitUntil([&] {
            return pasteboard_->changeCount() > before &&
                   monitor_->lastChangeCount() == pasteboard_->changeCount();
        }));
        monitor_->waitUntilIdle();
    }

    QList<ContentBlob> contents(const ClipItem& clip) const {
        // Clips read back from the store carry an id, so dereferencing it is expected to succeed.
        return store_->contents(*clip.id).value_or(QList<ContentBlob>());
    }

    // xvfb_ is declared first, so the server is torn down after the pasteboard and monitor that
    // use its display.
    XvfbServer xvfb_;
    std::unique_ptr<X11Pasteboard> pasteboard_;
    FakeWorkspace workspace_;
    std::unique_ptr<ClipboardMonitor> monitor_;
};

TEST_F(CaptureIntegrationTest, TextHtmlAnImageAndFilesCopiedWithXclipAreRecorded) {
    // Recognition is turned off here, so the image case is checked without OCR.
    ASSERT_TRUE(settings_.setValue(SettingsKey::ocrImages, false));
    QFile first(folder_.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    // "ten bytes\n" is exactly 10 bytes. The second file is never created, so the expected "10
    // bytes" subtitle counts notes.txt alone.
    first.write("ten bytes\n");
    first.close();
    const QByteArray firstUri = QUrl::fromLocalFile(first.fileName()).toEncoded();
    const QByteArray secondUri =
        QUrl::fromLocalFile(folder_.filePath(QStringLiteral("photo of us.png"))).toEncoded();
    // An empty line list gives a blank image grown to 320 × 200, which is the subtitle the image
    // case expects.
    const QByteArray png = TestImages::encoded(screenshotOf({}, QSize(320, 200)), "PNG");
    struct Case {
        const char* name;
        QByteArray target;
        QByteArray bytes;
        ClipKind kind;
        QString title;
        QString subtitle;
        QList<ContentBlob> contents;
    };
    // An empty target makes xclip offer its default UTF8_STRING. The text case's title is the
    // copied text itself.
    const QList<Case> cases = {
        {"text",
         {},
         "Meeting moved to 10:30, room 4",
         ClipKind::text,
         "Meeting moved to 10:30, room 4",
         "",
         {{Types::plainText, "Meeting moved to 10:30, room 4"}}},
        {"HTML",
         "text/html",
         "<p>Quarterly <b>report</b></p>",
         ClipKind::richText,
         "Rich text",
         "HTML",
         {{Types::html, "<p>Quarterly <b>report</b></p>"}}},
        {"a PNG image",
         "image/png",
         png,
         ClipKind::image,
         "Image",
         "320 × 200",
         {{Types::png, png}}},
        {"two files",
         "text/uri-list",
         firstUri + "\r\n" + secondUri + "\r\n",
         ClipKind::file,
         "2 files",
         "10 bytes · notes.txt, photo of us.png",
         {{Types::fileURL, firstUri, 0}, {Types::fileURL, secondUri, 1}}},
    };
    // Each case waits for its own title before the next copy replaces the clipboard, so every case
    // is handled on its own.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        xclipCopy(test.target, test.bytes);
        const std::optional<ClipItem> clip = waitForClip(test.title);
        ASSERT_TRUE(clip) << "not recorded";
        EXPECT_EQ(clip->kind, test.kind);
        EXPECT_EQ(clip->subtitle, test.subtitle);
        EXPECT_EQ(clip->sourceBundleId, QStringLiteral("org.gnome.TextEditor"));
        EXPECT_EQ(contents(*clip), test.contents);
    }
    // The count equals the number of cases, so no copy produced a second record.
    EXPECT_EQ(history().size(), cases.size());
}

TEST_F(CaptureIntegrationTest, ConcealedCopiesAndCopiesInAnExcludedAppNeverReachTheDatabase) {
    // The output capture is made first, so the trace covers every skip in the test.
    MonitorOutput output;
    // This text comes with the x-kde-passwordManagerHint target. The trace check below expects it
    // to be skipped as concealed. The owner is kept in scope until the test ends.
    const auto concealed =
        ownClipboard({{"UTF8_STRING", "UTF8_STRING", "hunter2-from-the-manager"},
                      {"x-kde-passwordManagerHint", "x-kde-passwordManagerHint", "secret"}});
    // The count after SetUp is taken as 0, so any first change satisfies the wait.
    waitUntilHandled(0);

    // The second route is plain text copied while an app is in front that the trace check expects
    // to be treated as excluded.
    workspace_.setFrontmost(
        AppIdentity{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")});
    // The count is read before copying, so the wait below is for this copy's change and not an
    // earlier one.
    const int64_t before = pasteboard_->changeCount();
    xclipCopy({}, "hunter2-from-the-vault");
    waitUntilHandled(before);
    // The usual app is put back in front so the next copy is recorded normally.
    workspace_.setFrontmost(
        AppIdentity{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});

    xclipCopy({}, "an ordinary copy");
    ASSERT_TRUE(waitForClip(QStringLiteral("an ordinary copy")));
    // Only the ordinary copy made it into the history.
    EXPECT_EQ(history().size(), 1);

    // The raw database file is scanned, so the secret must be missing from the bytes on disk and
    // not only from query results.
    QFile database(databasePath());
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_FALSE(database.readAll().contains("hunter2"));
    const QString trace = output.takeTrace().join(u'\n');
    EXPECT_FALSE(trace.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(trace.contains(QStringLiteral(" skipped: concealed, transient or auto-generated")));
    EXPECT_TRUE(trace.contains(QStringLiteral(" skipped: excluded app")));
}

TEST_F(CaptureIntegrationTest, AScreenshotOfThreeLinesGetsItsTextAndIsFoundBySearch) {
    const QStringList lines = {QStringLiteral("The quick brown fox"),
                               QStringLiteral("jumps over the lazy dog"),
                               QStringLiteral("Pack my box with five dozen jugs")};
    xclipCopy("image/png", TestImages::encoded(screenshotOf(lines), "PNG"));

    std::optional<ClipItem> recognised;
    // The clip can be stored before its recognised text arrives, so the poll waits until the first
    // item carries ocrText.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<ClipItem> items = history();
            if (!items.isEmpty() && items.first().ocrText) {
                recognised = items.first();
            }
            return recognised.has_value();
        },
        kRecorded));
    EXPECT_EQ(recognised->kind, ClipKind::image);
    // Recognition must give back the three lines joined by newlines.
    EXPECT_EQ(recognised->ocrText, lines.join(u'\n'));
    // The query differs in case from the drawn text and must match only this clip, through its
    // recognised text.
    const QList<ClipItem> found =
        store_->search(QStringLiteral("LAZY dog"), 10).value_or(QList<ClipItem>());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().id, recognised->id);
}

TEST_F(CaptureIntegrationTest, AScreenshotOfferedInManyConvertedFormsIsRecordedAsOneImage) {
    ASSERT_TRUE(settings_.setValue(SettingsKey::ocrImages, false));
    // A 4K screen as a toolkit offers it: the PNG, and the same picture converted to
    // uncompressed formats that together are far over the size cap.
    const QImage screen = screenshotOf({QStringLiteral("Build 4711 passed")}, QSize(3840, 2160));
    const QByteArray png = TestImages::encoded(screen, "PNG");
    const QByteArray bmp = TestImages::encoded(screen, "BMP");
    const QByteArray ppm = TestImages::encoded(screen, "PPM");
    // Two BMP targets and three PPM targets together exceed the cap. This guard makes sure the
    // test really offers more than the cap allows.
    ASSERT_GT(2 * bmp.size() + 3 * ppm.size(), CapturePolicy::defaultMaxBytes);
    // The first field names the X target and the second the type it is served as. This is why
    // application/x-qt-image and PIXMAP carry PNG and PPM bytes.
    const auto owner = ownClipboard({{"application/x-qt-image", "image/png", png},
                                     {"image/png", "image/png", png},
                                     {"image/bmp", "image/bmp", bmp},
                                     {"image/x-bmp", "image/x-bmp", bmp},
                                     {"image/ppm", "image/ppm", ppm},
                                     {"image/x-portable-pixmap", "image/x-portable-pixmap", ppm},
                                     {"PIXMAP", "image/ppm", ppm},
                                     {"UTF8_STRING", "UTF8_STRING", "Screenshot.png"}});

    const std::optional<ClipItem> clip = waitForClip(QStringLiteral("Image"));
    ASSERT_TRUE(clip) << "not recorded";
    EXPECT_EQ(clip->kind, ClipKind::image);
    EXPECT_EQ(clip->subtitle, QStringLiteral("3840 × 2160"));
    // Of all the image forms, only the PNG is kept, alongside the plain-text file name.
    EXPECT_EQ(store_->contentTypes(*clip->id).value_or(QStringList()),
              (QStringList{Types::png, Types::plainText}));
    // The size is the PNG's bytes plus the 14 bytes of "Screenshot.png".
    EXPECT_EQ(clip->byteSize, png.size() + QByteArray("Screenshot.png").size());
}

TEST_F(CaptureIntegrationTest, AClipPastedBackByThePasterIsNotRecordedAgain) {
    MonitorOutput output;
    FakeKeySender keys;
    QByteArray clipboardAtPaste;
    // The fake key press records what was on the clipboard at the moment of pasting. This proves
    // the paster had put the clip back by then.
    keys.onPaste = [&] { clipboardAtPaste = xclipPaste(); };
    MainThreadScheduler scheduler;
    Paster paster(*store_, *monitor_, settings_, keys, scheduler);

    xclipCopy({}, "paste me back");
    const std::optional<ClipItem> clip = waitForClip(QStringLiteral("paste me back"));
    ASSERT_TRUE(clip);
    // A later copy takes the first clip off the clipboard, so using it must write it back.
    xclipCopy({}, "copied after it");
    ASSERT_TRUE(waitForClip(QStringLiteral("copied after it")));

    int hidden = 0;
    EXPECT_TRUE(paster.use(*clip, false, true, [&] { ++hidden; }));
    // The callback passed to use ran exactly once.
    EXPECT_EQ(hidden, 1);
    ASSERT_TRUE(waitUntil([&] { return keys.pasteCount() == 1; }));
    EXPECT_EQ(clipboardAtPaste, "paste me back");

    xclipCopy({}, "a later copy");
    ASSERT_TRUE(waitForClip(QStringLiteral("a later copy")));
    // The history holds three clips: the two copies made before the paste and the later one.
    // Putting the clip back added no row.
    EXPECT_EQ(history().size(), 3);
    // A missing item becomes a default ClipItem, so the checks fail instead of dereferencing an
    // empty value.
    const ClipItem after = store_->item(*clip->id).value_or(std::nullopt).value_or(ClipItem());
    // The same row was reused: its creation time is unchanged and its last-used time moved
    // forward.
    EXPECT_EQ(after.createdAt, clip->createdAt);
    EXPECT_GT(after.lastUsedAt, clip->lastUsedAt);
    // No duplicate handling shows in the trace for the pasted-back content.
    EXPECT_FALSE(output.takeTrace().join(u'\n').contains(QStringLiteral("duplicate")));
}

// Runs xclip to copy the file at `path`; returns once xclip owns the clipboard.
bool spawnXclipCopy(const QByteArray& path) {
    // xclip reads the clipboard contents from the file at `path` (-i) and serves them on the
    // CLIPBOARD selection.
    const char* arguments[] = {"xclip", "-selection", "clipboard", "-i", path.constData(), nullptr};
    // xclip's serving child outlives the test's X server and complains when it goes.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only stderr is redirected; stdout is inherited.
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "xclip", &quiet, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // The parent xclip's clean exit is taken as the sign that it owns the clipboard; its serving
    // child is not waited for.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CaptureIntegrationTest, CopiesMadeInQuickSuccessionAreEachRecorded) {
    // The spawned xclip gets no display argument, so it finds the server through the exported
    // environment.
    xvfb_.exportDisplay();
    constexpr int kCopies = 20;
    QStringList expected;
    QList<QByteArray> paths;
    for (int i = 1; i <= kCopies; ++i) {
        // Two-digit, zero-padded numbers give titles such as "rapid copy 07" for i = 7.
        const QString text = QStringLiteral("rapid copy %1").arg(i, 2, 10, QChar(u'0'));
        // Each QFile closes when its iteration ends, so the text is on disk before the copier
        // thread hands the path to xclip.
        QFile file(folder_.filePath(QStringLiteral("copy-%1.txt").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        expected << text;
        paths << QFile::encodeName(file.fileName());
    }

    // The copier has a thread of its own, so the main thread goes on polling meanwhile. The
    // main thread leaves the database alone until the copies are made: like the app's, its
    // only work during the burst is noticing changes.
    std::atomic<int> failures{0};
    std::atomic<bool> copied{false};
    std::thread copier([&] {
        for (const QByteArray& path : paths) {
            failures += spawnXclipCopy(path) ? 0 : 1;
            // With 50 ms between copies, the 20 copies arrive within roughly a second plus the
            // spawn time.
            std::this_thread::sleep_for(50ms);
        }
        copied = true;
    });
    // This wait's result is not checked; the wait for all twenty titles decides the test.
    waitUntil([&] { return copied.load(); }, kRecorded);
    const bool allRecorded = waitUntil(
        [&] {
            int recorded = 0;
            for (const ClipItem& clip : history()) {
                recorded += expected.contains(clip.title) ? 1 : 0;
            }
            return recorded == kCopies;
        },
        kRecorded);
    // The thread is joined before its failure count is read.
    copier.join();
    EXPECT_EQ(failures, 0);
    QStringList titles;
    for (const ClipItem& clip : history()) {
        // Prepending reverses the store's order for the failure message.
        titles.prepend(clip.title);
    }
    EXPECT_TRUE(allRecorded) << titles.join(u',').toStdString();
}

// A clipboard owner that never answers: it takes the selection on a connection of its own
// and leaves every request unanswered, as a hung program does.
class HungOwner {
public:
    explicit HungOwner(const QByteArray& display)
        : connection_(X11Connection::open(display).value()) {
        const xcb_window_t window = connection_->createWindow(0);
        // The window claims CLIPBOARD but nothing ever sends a reply, so every reader's request
        // stays pending.
        xcb_set_selection_owner(connection_->handle(), window, connection_->atom("CLIPBOARD"),
                                XCB_CURRENT_TIME);
        // Without the flush the ownership request would stay buffered, and the monitor would not
        // see the new owner.
        connection_->flush();
    }

    // Waits until a client asks for the clipboard's contents; false when none asked in time.
    bool waitForRequest() {
        const auto deadline = X11Connection::Clock::now() + kRecorded;
        // The loop ends when waitForEvent returns no event by the deadline.
        while (X11Event event = connection_->waitForEvent(deadline)) {
            if (x11EventCode(*event) == XCB_SELECTION_REQUEST) {
                return true;
            }
        }
        return false;
    }

private:
    std::unique_ptr<X11Connection> connection_;
};

TEST_F(CaptureIntegrationTest, AReadWaitingForAHungOwnerGivesWayToTheNextCopyAtOnce) {
    // Timeouts far longer than the test may take: only giving way can let the copy through.
    X11SelectionReader::Limits patient;
    patient.answerTimeout = std::chrono::minutes(10);
    patient.totalTimeout = std::chrono::minutes(10);
    // The old monitor references the old pasteboard, so it is destroyed before pasteboard_ is
    // replaced.
    monitor_.reset();
    pasteboard_ = X11Pasteboard::create(display(), patient).value();
    monitor_ = std::make_unique<ClipboardMonitor>(*store_, *pasteboard_, workspace_, settings_);
    monitor_->start();

    HungOwner hung(display());
    // The monitor is first made to hang inside a read of the hung owner, and only then does the
    // next copy arrive.
    ASSERT_TRUE(hung.waitForRequest()) << "the monitor never asked the hung owner";
    xclipCopy({}, "copied after the hang");
    ASSERT_TRUE(waitForClip(QStringLiteral("copied after the hang")));
    monitor_->waitUntilIdle();
    // The hung owner's selection adds nothing, so only the later copy is in the history.
    EXPECT_EQ(history().size(), 1) << "nothing of the hung owner's copy is recorded";
}

TEST_F(CaptureIntegrationTest, ABurstIsRecordedChangeByChangeWhileTheMainThreadIsBusy) {
    // The main thread never runs its event loop here: every copy is noticed, read and
    // recorded by the capture's own threads alone.
    constexpr int kCopies = 40;
    // Because owner lives outside the loop, each assignment destroys the previous owner only after
    // the new one has taken the clipboard.
    std::unique_ptr<X11SelectionOwner> owner;
    for (int i = 1; i <= kCopies; ++i) {
        const QByteArray text = "burst copy " + QByteArray::number(i);
        owner = ownClipboard({{"UTF8_STRING", "UTF8_STRING", text}});
        ASSERT_TRUE(owner);
        // Each copy must be recorded as the first item before the next owner takes over, so
        // changes are checked one at a time.
        ASSERT_TRUE(waitUntilBlocked(
            [&] {
                const QList<ClipItem> clips = history();
                return !clips.isEmpty() && clips.first().title == QString::fromUtf8(text);
            },
            kRecorded))
            << "copy " << i << " was not recorded";
    }
    // Exactly forty clips: none lost and none recorded twice.
    EXPECT_EQ(history().size(), kCopies);
}

}  // namespace
