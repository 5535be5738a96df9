#include "ClipboardMonitorTestSupport.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "app/support/HistoryFixture.h"
#include "core/CapturePolicy.h"
#include "core/HistoryStore.h"
#include "core/HistoryStoreTestSupport.h"
#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/TestImages.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QTimer>
#include <atomic>
#include <future>

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using CaptureTesting::MonitorOutput;
namespace Types = PasteboardTypes;
using TestItems::item;

PasteboardItem textItem(const QByteArray& text) {
    return item({{Types::plainText, text}});
}

class ClipboardMonitorTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace_.setFrontmost(
            AppIdentity{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});
        makeMonitor();
    }

    void makeMonitor() {
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, pasteboard_, workspace_, settings_,
                                                      [this](const QList<ContentBlob>& blobs) {
                                                          ++recognitions_;
                                                          recognizedBlobs_ = blobs;
                                                          if (duringRecognition_) {
                                                              duringRecognition_();
                                                          }
                                                          return recognizedText_;
                                                      });
    }

    // Another program copies `items`; the monitor notices and finishes its work.
    void copy(const QList<PasteboardItem>& items, const QStringList& extraTypes = {}) {
        pasteboard_.simulateCopy(items, extraTypes);
        monitor_->poll();
        monitor_->waitUntilIdle();
    }

    QList<ClipItem> history() {
        Result<QList<ClipItem>> items = store_->allItems();
        EXPECT_TRUE(items);
        return items.value_or(QList<ClipItem>());
    }

    FakePasteboard pasteboard_;
    FakeWorkspace workspace_;
    std::atomic<int> recognitions_{0};
    QList<ContentBlob> recognizedBlobs_;
    std::optional<QString> recognizedText_ = QStringLiteral("Quarterly figures");
    std::function<void()> duringRecognition_;
    MonitorOutput output_;
    std::unique_ptr<ClipboardMonitor> monitor_;
};

TEST_F(ClipboardMonitorTest, WhatIsOnTheClipboardAtCreationAndAnUnchangedCountAreLeftAlone) {
    monitor_.reset();
    pasteboard_.simulateCopy({textItem("there before launch")});
    makeMonitor();
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());

    monitor_->poll();
    monitor_->poll();
    monitor_->waitUntilIdle();
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(output_.takeTrace(), QStringList());
    EXPECT_EQ(output_.notifications(), 0);
}

TEST_F(ClipboardMonitorTest, RecordsACopyWithItsSourceAppTracesItAndAnnouncesIt) {
    copy({item({{Types::plainText, "Hello, world"}, {Types::rtf, "{\\rtf1 Hello, world}"}}),
          textItem("second item")});

    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 1);
    const ClipItem& clip = items.first();
    EXPECT_EQ(clip.kind, ClipKind::richText);
    EXPECT_EQ(clip.title, QStringLiteral("Hello, world"));
    EXPECT_EQ(clip.sourceBundleId, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(store_->contents(*clip.id).value_or(QList<ContentBlob>()),
              (QList<ContentBlob>{{Types::plainText, "Hello, world", 0},
                                  {Types::rtf, "{\\rtf1 Hello, world}", 0},
                                  {Types::plainText, "second item", 1}}));
    EXPECT_EQ(output_.takeTrace(),
              (QStringList{"change 1 from org.gnome.TextEditor types=[\"public.rtf\", "
                           "\"public.utf8-plain-text\"] blobs=3",
                           QStringLiteral("change 1 stored id=%1 kind=richText title=\"Hello, "
                                          "world\"")
                               .arg(*clip.id)}));
    EXPECT_EQ(output_.takeSystemLog(), QStringList());
    EXPECT_EQ(output_.notifications(), 1);
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
}

TEST_F(ClipboardMonitorTest, ACopyWithNoFrontAppHasNoSourceAndTracesUnknown) {
    workspace_.setFrontmost(std::nullopt);
    copy({textItem("from nowhere")});
    workspace_.setFrontmost(AppIdentity{QString(), QString()});
    copy({textItem("from a window without a name")});

    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).sourceBundleId, std::nullopt);
    EXPECT_EQ(items.at(1).sourceBundleId, std::nullopt);
    const QStringList trace = output_.takeTrace();
    ASSERT_EQ(trace.size(), 4);
    EXPECT_EQ(trace.at(0), "change 1 from unknown types=[\"public.utf8-plain-text\"] blobs=1");
    EXPECT_EQ(trace.at(2), "change 2 from unknown types=[\"public.utf8-plain-text\"] blobs=1");
}

TEST_F(ClipboardMonitorTest, TheSourceIsTheAppThatCopiedAndTheExclusionsApplyToIt) {
    set(SettingsKey::excludedBundleIds, QStringList{"org.keepassxc.KeePassXC"});
    const struct Case {
        const char* name;
        std::optional<AppIdentity> front;
        ClipboardSource source;
        bool recorded;
        std::optional<QString> recordedSource;
    } cases[] = {
        {"copied in a browser while a terminal is in front",
         AppIdentity{"org.gnome.Terminal", "Terminal"},
         {AppIdentity{"firefox-esr", "Firefox ESR"}, false},
         true,
         "firefox-esr"},
        {"copied in an excluded app that hid its window, with an editor in front",
         AppIdentity{"org.gnome.TextEditor", "Text Editor"},
         {AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"}, false},
         false,
         std::nullopt},
        {"copied by no app the desktop names, with an excluded app in front",
         AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"},
         {},
         true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace_.setFrontmost(c.front);
        workspace_.setClipboardSource(c.source);
        const int64_t before = store_->count().value_or(-1);
        copy({textItem(c.name)});
        const QList<ClipItem> items = history();
        ASSERT_EQ(items.size(), before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(items.first().title, QString::fromLatin1(c.name));
            EXPECT_EQ(items.first().sourceBundleId, c.recordedSource);
        }
    }
}

TEST_F(ClipboardMonitorTest,
       ACopyNoOneCanTellTheSourceOfIsSkippedWhileAnExcludedPasswordManagerRuns) {
    const AppIdentity keePass{"org.keepassxc.KeePassXC", "KeePassXC"};
    const AppIdentity editor{"org.gnome.TextEditor", "Text Editor"};
    const ClipboardSource unknown{std::nullopt, true};
    const struct Case {
        const char* name;
        ClipboardSource source;
        QList<AppIdentity> running;
        QStringList excluded;
        bool recorded;
    } cases[] = {
        {"unknown, no password manager runs", unknown, {editor}, {keePass.appId}, true},
        {"unknown, an excluded password manager runs",
         unknown,
         {editor, keePass},
         {keePass.appId},
         false},
        {"unknown, a password manager runs that the user lets be recorded",
         unknown,
         {keePass},
         {"com.example.Vault"},
         true},
        {"known to be no app, an excluded password manager runs",
         {},
         {keePass},
         {keePass.appId},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace_.setClipboardSource(c.source);
        workspace_.running = c.running;
        set(SettingsKey::excludedBundleIds, c.excluded);
        output_.takeTrace();
        const int64_t before = store_->count().value_or(-1);
        copy({textItem(c.name)});
        EXPECT_EQ(store_->count().value_or(-1), before + (c.recorded ? 1 : 0));
        const QStringList trace = output_.takeTrace();
        ASSERT_FALSE(trace.isEmpty());
        EXPECT_TRUE(trace.first().startsWith(
            QStringLiteral("change %1 from unknown ").arg(pasteboard_.changeCount())));
        EXPECT_EQ(trace.last().endsWith(QStringLiteral(" skipped: excluded app")), !c.recorded)
            << qPrintable(trace.last());
    }
    EXPECT_EQ(history().first().sourceBundleId, std::nullopt);
}

struct SkipCase {
    const char* name;
    QList<PasteboardItem> items;
    QStringList extraTypes;
    std::function<void()> arrange;
    QString traced;     // after "skipped: "
    QString systemLog;  // after "Skipped pasteboard change: "
};

TEST_F(ClipboardMonitorTest, SkippedCopiesAreTracedLoggedAndNeverRecordedLater) {
    const QByteArray secret = "correct horse battery staple";
    const QList<SkipCase> cases = {
        {"paused, even for a concealed copy from an excluded app",
         {item({{Types::plainText, secret}, {Types::concealed, ""}})},
         {},
         [this] {
             monitor_->setPaused(true);
             workspace_.setFrontmost(AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"});
         },
         "recording paused",
         "paused"},
        {"concealed by a password manager",
         {item({{Types::plainText, secret}}), PasteboardItem{{Types::concealed}, {}}},
         {},
         {},
         "concealed, transient or auto-generated",
         "privateMarker"},
        {"transient marker declared by the clipboard only",
         {textItem("progress 40%")},
         {Types::transient},
         {},
         "concealed, transient or auto-generated",
         "privateMarker"},
        {"excluded app in front, as the settings say at that moment",
         {textItem(secret)},
         {},
         [this] {
             set(SettingsKey::excludedBundleIds, QStringList{"com.example.Vault"});
             workspace_.setFrontmost(AppIdentity{"com.example.Vault", "Vault"});
         },
         "excluded app",
         "excludedApp"},
        {"over the size cap of that moment",
         {textItem(QByteArray(1'048'577, 'x'))},
         {},
         [this] { set(SettingsKey::maxItemMegabytes, 1); },
         "too large",
         "tooLarge"},
        {"so far over the size cap that it was read only in part",
         {textItem(QByteArray(2 << 20, 'x'))},
         {},
         [this] { set(SettingsKey::maxItemMegabytes, 1); },
         "too large",
         "tooLarge"},
        {"only white space", {textItem(" \t\n ")}, {}, {}, "empty", "empty"},
        {"only empty images, which normalisation drops",
         {item({{Types::png, ""}, {Types::tiff, ""}})},
         {},
         {},
         "empty",
         "empty"},
        {"nothing at all", {}, {}, {}, "empty", "empty"},
    };
    for (const SkipCase& test : cases) {
        SCOPED_TRACE(test.name);
        monitor_->setPaused(false);
        workspace_.setFrontmost(AppIdentity{"org.gnome.TextEditor", "Text Editor"});
        set(SettingsKey::excludedBundleIds, QStringList{});
        set(SettingsKey::maxItemMegabytes, 50);
        if (test.arrange) {
            test.arrange();
        }
        const int notificationsBefore = output_.notifications();
        copy(test.items, test.extraTypes);

        const QStringList trace = output_.takeTrace();
        ASSERT_EQ(trace.size(), 2);
        EXPECT_TRUE(trace.at(0).startsWith(
            QStringLiteral("change %1 from ").arg(pasteboard_.changeCount())));
        EXPECT_EQ(
            trace.at(1),
            QStringLiteral("change %1 skipped: ").arg(pasteboard_.changeCount()) + test.traced);
        EXPECT_FALSE(trace.join(u'\n').contains(QString::fromLatin1(secret)));
        EXPECT_EQ(output_.takeSystemLog(),
                  QStringList{"debug: Skipped pasteboard change: " + test.systemLog});
        EXPECT_EQ(output_.notifications(), notificationsBefore);

        // Resuming, or setting the settings back, does not bring the change back.
        monitor_->setPaused(false);
        set(SettingsKey::excludedBundleIds, QStringList{});
        monitor_->poll();
        monitor_->waitUntilIdle();
        EXPECT_TRUE(history().isEmpty());
        EXPECT_EQ(output_.takeTrace(), QStringList());
    }
}

TEST_F(ClipboardMonitorTest, ARepeatedImageMovesToTheTopWithoutASecondRecognition) {
    const QByteArray png = TestImages::solid({64, 48});
    copy({item({{Types::png, png}, {Types::tiff, "TIFF twin"}})});
    copy({textItem("in between")});
    copy({item({{Types::png, png}})});

    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 2);
    const auto found = std::find_if(items.cbegin(), items.cend(), [](const ClipItem& clip) {
        return clip.kind == ClipKind::image;
    });
    ASSERT_NE(found, items.cend());
    const ClipItem& image = *found;
    EXPECT_EQ(image.kind, ClipKind::image);
    EXPECT_EQ(image.ocrText, QStringLiteral("Quarterly figures"));
    EXPECT_EQ(recognitions_, 1);
    EXPECT_EQ(recognizedBlobs_, (QList<ContentBlob>{{Types::png, png, 0}}));
    const QString id = QString::number(*image.id);
    EXPECT_EQ(output_.takeTrace(),
              (QStringList{
                  "change 1 from org.gnome.TextEditor types=[\"public.png\", \"public.tiff\"] "
                  "blobs=1",
                  "change 1 stored id=" + id + " kind=image title=\"Image\"",
                  "change 1 ocr: 17 chars for id=" + id,
                  "change 2 from org.gnome.TextEditor types=[\"public.utf8-plain-text\"] blobs=1",
                  QStringLiteral("change 2 stored id=%1 kind=text title=\"in between\"")
                      .arg(*image.id + 1),
                  "change 3 from org.gnome.TextEditor types=[\"public.png\"] blobs=1",
                  "change 3 duplicate, moved to top id=" + id + " kind=image title=\"Image\""}));
    // The image, its recognised text, the text, and the duplicate.
    EXPECT_EQ(output_.notifications(), 4);
}

TEST_F(ClipboardMonitorTest, ImagesAreNotRecognisedWhenTheSettingIsOffOrNoTextIsFound) {
    set(SettingsKey::ocrImages, false);
    copy({item({{Types::png, TestImages::solid({32, 32}, Qt::red)}})});
    EXPECT_EQ(recognitions_, 0);

    set(SettingsKey::ocrImages, true);
    recognizedText_.reset();
    copy({item({{Types::png, TestImages::solid({32, 32}, Qt::blue)}})});
    EXPECT_EQ(recognitions_, 1);

    for (const ClipItem& clip : history()) {
        EXPECT_EQ(clip.ocrText, std::nullopt);
    }
    EXPECT_EQ(output_.notifications(), 2);
    EXPECT_FALSE(output_.takeTrace().join(u'\n').contains(QStringLiteral(" ocr")));
}

TEST_F(ClipboardMonitorTest, AFileClipGetsTheDesktopIconOfItsFirstFile) {
    const QByteArray icon = TestImages::solid({128, 128}, Qt::yellow);
    workspace_.icons.insert(QStringLiteral("/home/ada/My Report.pdf"), icon);
    copy({item({{Types::fileURL, "file:///home/ada/My%20Report.pdf"}}),
          item({{Types::fileURL, "file:///home/ada/notes.txt"}})});

    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, ClipKind::file);
    EXPECT_EQ(items.first().fileCount, 2);
    EXPECT_EQ(items.first().thumbnail, icon);
    EXPECT_EQ(workspace_.iconRequests(), QStringList{"/home/ada/My Report.pdf"});

    workspace_.defaultIcon.reset();
    copy({item({{Types::fileURL, "file:///srv/unknown.bin"}})});
    EXPECT_EQ(history().first().thumbnail, std::nullopt);

    // A file clip without a readable URL asks for no icon.
    copy({item({{Types::fileURL, "\xff\xfe not text"}})});
    EXPECT_EQ(history().first().kind, ClipKind::file);
    EXPECT_EQ(history().first().thumbnail, std::nullopt);
    EXPECT_EQ(workspace_.iconRequests(),
              (QStringList{"/home/ada/My Report.pdf", "/srv/unknown.bin"}));
}

TEST_F(ClipboardMonitorTest, ADatabaseFailureIsTracedAndLoggedAndTheNextCopyIsRecorded) {
    {
        HistoryStoreTesting::RawDatabase other(databasePath());
        ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        copy({textItem("lost while the database is locked")});
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(output_.takeTrace(),
              (QStringList{
                  "change 1 from org.gnome.TextEditor types=[\"public.utf8-plain-text\"] blobs=1",
                  "change 1 failed: the history is busy (database is locked)"}));
    EXPECT_EQ(output_.takeSystemLog(),
              QStringList{"critical: Failed to record clip: the history is busy (database is "
                          "locked)"});
    EXPECT_EQ(output_.notifications(), 0);

    copy({textItem("recorded once the lock is gone")});
    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().title, QStringLiteral("recorded once the lock is gone"));
    EXPECT_EQ(output_.notifications(), 1);
}

// Images wait for recognition as clip ids, not as copies: each is loaded from the history
// when its turn comes, so one deleted while it waited is not recognised.
TEST_F(ClipboardMonitorTest, RecognitionLoadsEachImageFromTheHistoryWhenItsTurnComes) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Lets the held recognition go also when an assertion below ends the test early.
    const std::shared_ptr<void> releaseAtEnd(nullptr, [&](void*) {
        if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            release.set_value();
        }
    });
    std::atomic<bool> first{true};
    duringRecognition_ = [&] {
        if (first.exchange(false)) {
            released.wait();
        }
    };
    pasteboard_.simulateCopy({item({{Types::png, TestImages::solid({40, 40}, Qt::red)}})});
    monitor_->poll();
    ASSERT_TRUE(waitUntil([&] { return recognitions_ == 1; }));
    const QByteArray waiting = TestImages::solid({50, 50}, Qt::blue);
    pasteboard_.simulateCopy({item({{Types::png, waiting}})});
    monitor_->poll();
    ASSERT_TRUE(waitUntil([&] { return history().size() == 2; }));
    const int64_t waitingId = *history().first().id;
    ASSERT_TRUE(store_->remove(waitingId).has_value());
    release.set_value();
    monitor_->waitUntilIdle();

    EXPECT_EQ(recognitions_, 1);
    EXPECT_EQ(output_.takeTrace().last(),
              QStringLiteral("change 2 ocr skipped: id=%1 is no longer stored").arg(waitingId));

    copy({item({{Types::png, waiting}})});
    EXPECT_EQ(recognitions_, 2);
    EXPECT_EQ(recognizedBlobs_, (QList<ContentBlob>{{Types::png, waiting, 0}}));
}

TEST_F(ClipboardMonitorTest, ARecognitionThatCannotBeStoredIsTracedAndNotAnnounced) {
    HistoryStoreTesting::RawDatabase other(databasePath());
    duringRecognition_ = [&] { ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK); };
    copy({item({{Types::png, TestImages::solid({40, 40})}})});
    other.exec("ROLLBACK");

    const QStringList trace = output_.takeTrace();
    ASSERT_EQ(trace.size(), 3);
    EXPECT_EQ(trace.at(2), "change 1 ocr save failed: the history is busy (database is locked)");
    EXPECT_EQ(output_.notifications(), 1);
    EXPECT_EQ(history().first().ocrText, std::nullopt);
}

TEST_F(ClipboardMonitorTest, RetentionOfThatMomentTrimsTheHistoryAndTheTraceSaysSo) {
    set(SettingsKey::historyLimit, 2);
    copy({textItem("one")});
    copy({textItem("two")});
    copy({textItem("three")});

    QStringList titles;
    for (const ClipItem& clip : history()) {
        titles << clip.title;
    }
    EXPECT_EQ(titles, (QStringList{"three", "two"}));
    const QStringList trace = output_.takeTrace();
    ASSERT_EQ(trace.size(), 6);
    EXPECT_FALSE(trace.at(3).contains(QStringLiteral("trimmed")));
    EXPECT_TRUE(trace.at(5).endsWith(QStringLiteral(" title=\"three\" trimmed=1")))
        << trace.at(5).toStdString();
}

TEST_F(ClipboardMonitorTest, AReadInterruptedByANewerCopyIsTriedAgainAndFailedReadsCountAsEmpty) {
    const Error interrupted(QStringLiteral("the clipboard changed while it was read"),
                            ErrorDomain::pasteboard, Pasteboard::kOwnerChangedDuringRead);
    pasteboard_.failReads(interrupted, ClipboardMonitor::maxReadAttempts - 1);
    copy({textItem("read on the last try")});
    ASSERT_EQ(history().size(), 1);
    EXPECT_EQ(history().first().title, QStringLiteral("read on the last try"));
    output_.takeTrace();

    const Error timedOut(QStringLiteral("the clipboard owner did not answer in time"),
                         ErrorDomain::pasteboard, Pasteboard::kOwnerTimedOut);
    // xcb's XCB_CONN_ERROR has the same number as kOwnerChangedDuringRead.
    const int xcbConnectionError = 1;
    static_assert(xcbConnectionError == Pasteboard::kOwnerChangedDuringRead);
    const Error deadConnection(QStringLiteral("X display \":9\": cannot connect to the X server"),
                               ErrorDomain::x11, xcbConnectionError);
    struct Case {
        const char* name;
        Error error;
        int failures;
    };
    for (const Case& test :
         {Case{"interrupted on every try", interrupted, ClipboardMonitor::maxReadAttempts},
          Case{"an owner that never answers, tried once", timedOut, 2},
          Case{"a dead X connection, tried once", deadConnection, 1}}) {
        SCOPED_TRACE(test.name);
        pasteboard_.failReads(test.error, test.failures);
        copy({textItem("never read")});
        const QString change = QStringLiteral("change %1").arg(pasteboard_.changeCount());
        EXPECT_EQ(output_.takeTrace(),
                  (QStringList{change + " read failed: " + test.error.message,
                               change + " from org.gnome.TextEditor types=[] blobs=0",
                               change + " skipped: empty"}));
        pasteboard_.failReads(Error(), 0);
    }
    EXPECT_EQ(history().size(), 1);
}

TEST_F(ClipboardMonitorTest, AReadDelayedWhileAPasswordManagerCopiesRecordsNothing) {
    const QByteArray secret = "correct horse battery staple";
    // The read of change 1 waits until changes 2 (the editor again) and 3 (a password
    // manager) have landed and been noticed.
    std::promise<void> later;
    std::shared_future<void> landed = later.get_future().share();
    std::atomic<bool> first{true};
    pasteboard_.setReadHook([&] {
        if (first.exchange(false)) {
            landed.wait();
        }
    });
    pasteboard_.simulateCopy({textItem("a draft")});
    monitor_->poll();
    ASSERT_TRUE(waitUntil([&] { return pasteboard_.readCount() == 1; }));
    pasteboard_.simulateCopy({textItem("another draft")});
    monitor_->poll();
    workspace_.setFrontmost(AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"});
    pasteboard_.simulateCopy({textItem(secret)});
    monitor_->poll();
    later.set_value();
    monitor_->waitUntilIdle();

    EXPECT_TRUE(history().isEmpty());
    const QString dropped = QStringLiteral(" dropped: a newer copy replaced it before it was read");
    EXPECT_EQ(output_.takeTrace(), (QStringList{"change 1" + dropped, "change 2" + dropped,
                                                "change 3 from org.keepassxc.KeePassXC "
                                                "types=[\"public.utf8-plain-text\"] blobs=1",
                                                "change 3 skipped: excluded app"}));
    // Change 2 was never read: it was no longer the newest when its turn came.
    EXPECT_EQ(pasteboard_.readCount(), 2);
    EXPECT_EQ(output_.notifications(), 0);
}

TEST_F(ClipboardMonitorTest, EachReadTakesInTheSizeCapOfThatMomentAndALittleMore) {
    copy({textItem("one")});
    EXPECT_EQ(pasteboard_.lastReadBudget(),
              CapturePolicy::defaultMaxBytes + ClipboardMonitor::readByteSlack);
    set(SettingsKey::maxItemMegabytes, 2);
    copy({textItem("two")});
    EXPECT_EQ(pasteboard_.lastReadBudget(), (2 << 20) + ClipboardMonitor::readByteSlack);
    EXPECT_EQ(history().size(), 2);
}

TEST_F(ClipboardMonitorTest, ReadBlobsKeepsItemNumbersAndEmptyDataAndPassesOverTypesWithoutData) {
    PasteboardContents contents;
    contents.items = {item({{Types::plainText, "a"}, {Types::rtf, ""}}),
                      PasteboardItem{{Types::png}, {}}, textItem("b")};
    EXPECT_EQ(ClipboardMonitor::readBlobs(contents),
              (QList<ContentBlob>{
                  {Types::plainText, "a", 0}, {Types::rtf, "", 0}, {Types::plainText, "b", 2}}));
}

TEST_F(ClipboardMonitorTest, AReportedChangeIsNotedInsideItsReportAndNoTimerRuns) {
    pasteboard_.simulateCopy({textItem("made before the start")});
    monitor_->start();
    monitor_->start();
    // The change made between creation and start is looked at by the start itself.
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
    EXPECT_EQ(monitor_->findChildren<QTimer*>(), QList<QTimer*>());
    monitor_->waitUntilIdle();

    pasteboard_.simulateCopy({textItem("reported by the clipboard")});
    // Noted within the report, with the app in front at that moment as its source.
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
    workspace_.setFrontmost(AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"});
    monitor_->waitUntilIdle();
    const QList<ClipItem> items = history();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.first().title, QStringLiteral("reported by the clipboard"));
    EXPECT_EQ(items.first().sourceBundleId, QStringLiteral("org.gnome.TextEditor"));

    // A report of a change already noted, or of an older one, queues nothing.
    const int reads = pasteboard_.readCount();
    emit pasteboard_.changed(pasteboard_.changeCount());
    emit pasteboard_.changed(pasteboard_.changeCount() - 1);
    monitor_->waitUntilIdle();
    EXPECT_EQ(pasteboard_.readCount(), reads);
}

TEST_F(ClipboardMonitorTest, AClipboardThatReportsNothingIsPolledByTheTimer) {
    pasteboard_.setReportsChanges(false);
    monitor_->start();
    EXPECT_EQ(monitor_->findChildren<QTimer*>().size(), 1);
    pasteboard_.write({textItem("never reported")});
    EXPECT_NE(monitor_->lastChangeCount(), pasteboard_.changeCount());
    ASSERT_TRUE(waitUntil([&] { return history().size() == 1; }));
    EXPECT_EQ(history().first().title, QStringLiteral("never reported"));
}

TEST_F(ClipboardMonitorTest, TheLastChangeCountNeverMovesBack) {
    copy({textItem("one")});
    const int64_t seen = monitor_->lastChangeCount();
    monitor_->setLastChangeCount(seen - 1);
    EXPECT_EQ(monitor_->lastChangeCount(), seen);
    monitor_->setLastChangeCount(seen + 5);
    EXPECT_EQ(monitor_->lastChangeCount(), seen + 5);
}

}  // namespace
