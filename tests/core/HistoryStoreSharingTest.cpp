/*
 * Tests HistoryStore while other connections share its file: a sqlite3 shell process, a
 * RawDatabase connection in this process, a second store, and a read-only store. The tests cover
 * waiting on and failing at a held lock, conversion of a rollback-journal fixture to a write-ahead
 * log, snapshot reads from a read-only store, keeping the -wal and -shm files when another process
 * closes, refusal of every write by a read-only store, and the modes and kinds of the log files.
 * SetUp fails the test when the sqlite3 program is missing, since several tests drive it through
 * SqliteShell.
 */
#include "core/HistoryStore.h"

#include "HistoryStoreTestSupport.h"
#include "support/PeerProgram.h"
#include "support/SqliteShell.h"
#include "support/ThreadSleep.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <future>

using namespace HistoryStoreTesting;

// The history file shared with other connections: the app's writer, its read-only reader,
// the command line and the sqlite3 shell.
namespace {

using namespace std::chrono_literals;

// Short enough that a test meets a lock held past it without a long wait.
constexpr std::chrono::milliseconds kShortBusyWait = 100ms;

// Lets gtest stream an Error's message after a failed expectation.
std::string message(const Error& error) {
    return error.message.toStdString();
}

// Gives a default Error on success, so results of different types fit in one list.
template <typename T>
Error errorOf(const Result<T>& result) {
    return result ? Error() : result.error();
}

// The umask of this process, changed for as long as the object lives.
class UmaskGuard {
public:
    // ::umask returns the old mask, which the destructor puts back. Copying is deleted so only one
    // object restores it.
    explicit UmaskGuard(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(previous_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t previous_;
};

class HistoryStoreSharingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(PeerProgram::isInstalled(QStringLiteral("sqlite3")));
    }

    QString path(const QString& name = QStringLiteral("history.sqlite")) const {
        return folder.filePath(name);
    }

    // Tests pass kShortBusyWait to meet a held lock without the full default wait.
    std::unique_ptr<HistoryStore> open(
        std::chrono::milliseconds busyWait = HistoryStore::kBusyWait) {
        auto opened = HistoryStore::open(path(), busyWait);
        EXPECT_TRUE(opened) << (opened ? "" : message(opened.error()));
        return opened ? std::move(*opened) : nullptr;
    }

    std::unique_ptr<HistoryStore> openReadOnly() {
        auto opened = HistoryStore::openReadOnly(path());
        EXPECT_TRUE(opened) << (opened ? "" : message(opened.error()));
        return opened ? std::move(*opened) : nullptr;
    }

    QTemporaryDir folder;
};

TEST_F(HistoryStoreSharingTest, ACopyRecordedWhileAnotherProcessWritesWaitsForItAndIsKept) {
    auto store = open();
    ASSERT_TRUE(store);
    const ClipItem before = recorded(*store, textClip("before", at(0)));
    SqliteShell shell(path());

    // A reader in the middle of its transaction does not hold up a recording at all.
    ASSERT_TRUE(shell.run("BEGIN; SELECT COUNT(*) FROM items;"));
    // The shell keeps its transaction open between run calls, so this recording happens while the
    // read transaction is still open.
    ASSERT_TRUE(store->record(textClip("beside a reader", at(1)), plainText("r")));
    ASSERT_TRUE(shell.run("COMMIT;"));

    // A writer does: the recording waits for its lock, sleeping between tries.
    ASSERT_TRUE(shell.run("BEGIN IMMEDIATE; UPDATE items SET title = 'changed meanwhile';"));
    // Holds the recording thread's id so the main thread can ask whether that thread sleeps. 0
    // means the thread has not started.
    std::atomic<pid_t> recorder{0};
    auto recording = std::async(std::launch::async, [&] {
        recorder = ::gettid();
        return store->record(textClip("during", at(2)), plainText("during"));
    });
    const auto finished = [&] { return recording.wait_for(0s) == std::future_status::ready; };
    // Stops once the recording either finished (a failure) or was seen sleeping, which means it is
    // waiting for the lock rather than spinning.
    ASSERT_TRUE(waitUntil(
        [&] { return finished() || (recorder && ThreadSleep::isSleeping(::getpid(), recorder)); }));
    ASSERT_FALSE(finished()) << "the recording did not wait for the lock: "
                             << message(errorOf(recording.get()));

    // Releasing the shell's lock lets the waiting recording finish. The count of 3 is before,
    // beside a reader, and during.
    ASSERT_TRUE(shell.run("COMMIT;"));
    const auto during = recording.get();
    ASSERT_TRUE(during) << message(during.error());
    EXPECT_EQ(store->count().value_or(-1), 3);
    // The shell's committed title change stays, so the recording did not overwrite rows it did not
    // touch.
    EXPECT_EQ(store->item(*before.id).value_or(std::nullopt).value_or(ClipItem()).title,
              QStringLiteral("changed meanwhile"));
}

TEST_F(HistoryStoreSharingTest, ALockHeldPastTheBusyWaitFailsWritesWithABusyError) {
    auto store = open(kShortBusyWait);
    ASSERT_TRUE(store);
    const ClipItem item = recorded(*store, textClip("a", at(0)));
    RawDatabase other(path());
    // The other connection holds the write lock, with an uncommitted title change.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; UPDATE items SET title = 'uncommitted'"), SQLITE_OK);

    // Reads go on, and see only what was committed.
    EXPECT_EQ(store->item(*item.id).value_or(std::nullopt), item);
    // Each kind of write gives up after kShortBusyWait with SQLITE_BUSY and the store's own
    // wording around SQLite's text.
    for (const Error& result :
         {errorOf(store->record(textClip("b", at(1)), plainText("b"))),
          errorOf(store->setPinned(*item.id, true)), errorOf(store->remove(*item.id)),
          errorOf(store->clear(false)), errorOf(store->touch(*item.id, at(2)))}) {
        EXPECT_TRUE(result.is(ErrorDomain::sqlite, SQLITE_BUSY)) << message(result);
        EXPECT_EQ(result.message, QStringLiteral("the history is busy (database is locked)"));
    }
    // Once the lock is released, writing works again and the rolled-back title never appears.
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);

    EXPECT_TRUE(store->record(textClip("b", at(1)), plainText("b")));
    EXPECT_EQ(store->count().value_or(-1), 2);
    EXPECT_EQ(store->item(*item.id).value_or(std::nullopt), item);
}

TEST_F(HistoryStoreSharingTest, ARollbackJournalFileConvertsOnceNobodyHoldsItAndStaysReadable) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIMWELL_FIXTURES "/history-v1.sqlite"), path()));
    {
        // The conversion needs the file to itself: it waits, then gives up clearly.
        RawDatabase other(path());
        // An exclusive lock keeps the store from converting the file, so open fails after its
        // short wait.
        ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        const auto busy = HistoryStore::open(path(), kShortBusyWait);
        ASSERT_FALSE(busy);
        EXPECT_TRUE(busy.error().is(ErrorDomain::sqlite, SQLITE_BUSY)) << message(busy.error());
        EXPECT_EQ(busy.error().message, QStringLiteral("the history is busy (database is locked)"));
        ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    }
    auto store = open();
    ASSERT_TRUE(store);
    // With the lock gone, opening converts the fixture to a write-ahead log, and its 2 entries are
    // still there.
    EXPECT_EQ(RawDatabase(path()).text("PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(store->count().value_or(-1), 2);

    // The shell reads it beside the open store and after it closed.
    SqliteShell shell(path());
    // Titles are read in id order, so the shell's output must contain them joined in that order.
    ASSERT_TRUE(
        shell.run("SELECT group_concat(title, '|') FROM (SELECT title FROM items ORDER BY id);"));
    EXPECT_TRUE(shell.output().contains("Meeting notes|Logo")) << shell.output().toStdString();
    // The shell reads again after the store closed, so the converted file stays readable without
    // the store.
    store.reset();
    ASSERT_TRUE(shell.run("SELECT 'count ' || COUNT(*) FROM items;"));
    EXPECT_TRUE(shell.output().contains("count 2")) << shell.output().toStdString();
}

TEST_F(HistoryStoreSharingTest, AReadOnlyStoreSeesCommitsAndNeverHoldsUpTheWriter) {
    auto writer = open();
    ASSERT_TRUE(writer);
    auto reader = openReadOnly();
    ASSERT_TRUE(reader);
    const ClipItem first = recorded(*writer, textClip("first", at(0), QStringLiteral("alpha")));
    ASSERT_TRUE(writer->setPinned(*first.id, true));
    ClipItem pinned = first;
    pinned.pinned = true;
    // setPinned gives the first pinned entry pinOrder 1.
    pinned.pinOrder = 1;

    EXPECT_EQ(reader->recent(10).value_or(QList<ClipItem>()), QList<ClipItem>{pinned});
    EXPECT_EQ(reader->pinned().value_or(QList<ClipItem>()), QList<ClipItem>{pinned});
    // An upper-case query finds the entry holding alpha, so search ignores case.
    EXPECT_EQ(reader->search(QStringLiteral("ALP"), 10).value_or(QList<ClipItem>()),
              QList<ClipItem>{pinned});
    EXPECT_EQ(reader->item(*first.id).value_or(std::nullopt), pinned);
    EXPECT_EQ(reader->contents(*first.id).value_or(QList<ContentBlob>()), plainText("alpha"));

    // A recording commits while the reader is in the middle of a listing, which goes on to
    // see the history as it was when it began.
    QList<QString> listed;
    std::optional<Result<ClipItem>> during;
    // The callback runs once, for the only entry present when the listing began, and commits a new
    // recording from inside it.
    const auto listing = reader->listEach([&](const HistoryStore::Listing::Entry& entry) {
        listed.append(entry.item.hash);
        during = writer->record(textClip("second", at(1)), plainText("second"));
    });
    ASSERT_TRUE(listing) << message(listing.error());
    // The writer's commit succeeded even while the reader's listing was open.
    ASSERT_TRUE(during && *during) << message(errorOf(*during));
    // The listing saw only its starting snapshot, while count, read afterwards, sees both entries.
    EXPECT_EQ(listed, QList<QString>{QStringLiteral("first")});
    EXPECT_EQ(reader->count().value_or(-1), 2);
    EXPECT_EQ(reader->item(*(*during)->id).value_or(std::nullopt), **during);
}

// The locks that tell other processes this one still uses the log are POSIX locks, which a
// process loses on closing any descriptor of the file: opening a second store must not
// touch the files in a way that drops the first one's. Were they dropped, the sqlite3 shell
// would take itself for the last user when it closes, and delete the log under the writer.
TEST_F(HistoryStoreSharingTest, AnotherProcessClosingNeverTakesTheLogFromUnderOurStores) {
    // The writer records first so the log files exist. The reader and the second store then open
    // the same files while the writer holds its locks.
    auto writer = open();
    ASSERT_TRUE(writer);
    recorded(*writer, textClip("first", at(0)));
    auto reader = openReadOnly();
    ASSERT_TRUE(reader);
    auto second = open();
    ASSERT_TRUE(second);
    {
        SqliteShell shell(path());
        // The shell closes when the block ends. The -wal and -shm files must outlive it, and the
        // writer's next commit must reach the reader.
        ASSERT_TRUE(shell.run("SELECT count(*) FROM items;"));
    }
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("-shm")));
    recorded(*writer, textClip("second", at(1)));
    EXPECT_EQ(reader->count().value_or(-1), 2);
}

TEST_F(HistoryStoreSharingTest, AReadOnlyStoreRefusesEveryWriteAndChangesNothing) {
    auto writer = open();
    ASSERT_TRUE(writer);
    const ClipItem item = recorded(*writer, textClip("kept", at(0)));
    auto reader = openReadOnly();
    ASSERT_TRUE(reader);

    // Every write, including removing an id that does not exist and a retention pass, must be
    // refused even when it would change no row.
    const std::pair<const char*, std::function<Error()>> writes[] = {
        {"record", [&] { return errorOf(reader->record(textClip("new", at(1)), plainText("n"))); }},
        {"merge",
         [&] { return errorOf(reader->merge(textClip("merged", at(1)), plainText("m"), at(2))); }},
        {"setOCRText", [&] { return errorOf(reader->setOCRText(*item.id, QStringLiteral("o"))); }},
        {"touch", [&] { return errorOf(reader->touch(*item.id, at(3))); }},
        {"setPinned", [&] { return errorOf(reader->setPinned(*item.id, true)); }},
        {"remove", [&] { return errorOf(reader->remove(*item.id)); }},
        {"remove unknown", [&] { return errorOf(reader->remove(*item.id + 100)); }},
        {"clear", [&] { return errorOf(reader->clear(false)); }},
        {"applyRetention",
         [&] {
             return errorOf(reader->applyRetention({0, std::nullopt}, at(4)));
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const Error error = write();
        EXPECT_TRUE(error.is(ErrorDomain::sqlite, SQLITE_READONLY)) << message(error);
        EXPECT_EQ(error.message, QStringLiteral("attempt to write a readonly database"));
    }
    // The writer still sees just the one entry.
    EXPECT_EQ(writer->allItems().value_or(QList<ClipItem>()), QList<ClipItem>{item});
    // Nothing was left open: the writer writes at once.
    EXPECT_TRUE(writer->record(textClip("after", at(5)), plainText("after")));
}

TEST_F(HistoryStoreSharingTest, AReadOnlyStoreOpensOnlyAnExistingDatabase) {
    const auto missing = HistoryStore::openReadOnly(path());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::sqlite, SQLITE_CANTOPEN))
        << message(missing.error());
    // A missing file gives SQLITE_CANTOPEN, and nothing is created in the folder.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    writeFile(path(QStringLiteral("notes.txt")), "not a database\n");
    const auto notADatabase = HistoryStore::openReadOnly(path(QStringLiteral("notes.txt")));
    ASSERT_FALSE(notADatabase);
    EXPECT_TRUE(notADatabase.error().is(ErrorDomain::sqlite, SQLITE_NOTADB));
    EXPECT_EQ(bytesOf(path(QStringLiteral("notes.txt"))), "not a database\n");
    // Refusing the text file leaves its bytes alone and creates no log files beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});

    ASSERT_TRUE(open());
    // A link to a real database is refused by the reader just as by the writer.
    ASSERT_TRUE(QFile::link(path(), path(QStringLiteral("link.sqlite"))));
    const auto linked = HistoryStore::openReadOnly(path(QStringLiteral("link.sqlite")));
    ASSERT_FALSE(linked);
    EXPECT_TRUE(linked.error().is(ErrorDomain::sqlite, SQLITE_CANTOPEN)) << message(linked.error());
}

TEST_F(HistoryStoreSharingTest, LogFilesArePrivateEvenUnderAPermissiveUmask) {
    // With umask 0 no permission bits are removed, so private modes must come from the store
    // itself.
    const UmaskGuard permissive(0);
    auto store = open();
    ASSERT_TRUE(store);
    recorded(*store, textClip("a", at(0)));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        // The database, -wal and -shm are each owner read/write only.
        EXPECT_EQ(modeOf(path() + QString::fromLatin1(suffix)), 0600u);
    }
    store.reset();

    // Log files carried over with looser modes are made private too, also for a reader.
    for (const auto& opener :
         {std::function([&] { return open(); }), std::function([&] { return openReadOnly(); })}) {
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString log = path() + QString::fromLatin1(suffix);
            // Junk bytes in the logs leave the count at 1, and their 0644 modes must be tightened
            // by both the writer and the reader.
            writeFile(log, "left over by a crash");
            ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
        }
        // The previous iteration's store is destroyed at the end of its loop body, so each opener
        // finds the planted files in place.
        auto reopened = opener();
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->count().value_or(-1), 1);
        for (const char* suffix : {"-wal", "-shm"}) {
            EXPECT_EQ(modeOf(path() + QString::fromLatin1(suffix)), 0600u) << suffix;
        }
    }
}

// Each odd object is planted in turn at -wal and at -shm, and both kinds of open must refuse it
// with a message naming the path and the reason.
TEST_F(HistoryStoreSharingTest, ALinkOrAnOddFileInPlaceOfALogFileIsRefused) {
    ASSERT_TRUE(open());
    const QString target = path(QStringLiteral("elsewhere"));
    const QByteArray targetBytes = "someone else's file";
    const struct {
        const char* name;
        std::function<bool(const QString& log)> plant;
        const char* why;
        // Only the link to a real file has a target whose bytes and mode can be checked
        // afterwards.
        bool linksToAFile = false;
    } cases[] = {
        {"dangling link", [&](const QString& log) { return QFile::link(target, log); },
         "it is a symbolic link"},
        {"link to a file",
         [&](const QString& log) {
             writeFile(target, targetBytes);
             return ::chmod(QFile::encodeName(target).constData(), 0644) == 0 &&
                    QFile::link(target, log);
         },
         "it is a symbolic link", true},
        {"folder", [&](const QString& log) { return QDir().mkdir(log); },
         "it is not a regular file"},
        {"named pipe",
         [&](const QString& log) {
             return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0;
         },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        for (const char* suffix : {"-wal", "-shm"}) {
            SCOPED_TRACE(std::string(c.name) + " at " + suffix);
            const QString log = path() + QString::fromLatin1(suffix);
            ASSERT_TRUE(c.plant(log));
            for (const auto& opened :
                 {HistoryStore::open(path()), HistoryStore::openReadOnly(path())}) {
                ASSERT_FALSE(opened);
                EXPECT_TRUE(opened.error().is(ErrorDomain::sqlite, SQLITE_CANTOPEN))
                    << message(opened.error());
                EXPECT_EQ(opened.error().message,
                          QStringLiteral("cannot use %1: %2").arg(log, QString::fromLatin1(c.why)));
            }
            // A target that exists must keep its bytes and 0644 mode. Otherwise no target may have
            // been created through the link.
            if (c.linksToAFile) {
                EXPECT_EQ(bytesOf(target), targetBytes);
                EXPECT_EQ(modeOf(target), 0644u);
            } else {
                EXPECT_FALSE(QFile::exists(target));
            }
            // Removes the planted file, link or pipe, or else the folder, so the next case starts
            // clean.
            ASSERT_TRUE(QFile::remove(log) || QDir().rmdir(log));
            QFile::remove(target);
        }
    }
    // With every planted object gone, the database opens again.
    EXPECT_TRUE(open());
}

}  // namespace
