/*
 * Drives SyncController::run directly, one pass at a time, over a Computer's history and a folder
 * under a temporary directory. The tests check what a pass writes, which peer files it reads and
 * merges, and which folders it refuses. The fixture keeps one PeerFileStamps for all the passes of
 * a test, so a later pass sees what earlier passes recorded about peer files. Several tests change
 * the folder from outside the pass, using symlinks, a FIFO, chmod, a sparse file, renames from
 * another thread and a second SQLite connection, and then check both the PassResult and the logged
 * trace.
 */
#include "SyncControllerTestSupport.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace SyncControllerTesting;

namespace {

class SyncControllerPass : public testing::Test {
protected:
    // Declared first because deviceId reads this computer's settings and folder reads shared, and
    // members are built in declaration order.
    Computer computer;
    QTemporaryDir shared;
    QString folder = shared.path() + "/Brimwell";
    QString deviceId = computer.settings().syncDeviceId();
    // A fixed time, so that a merged date can be compared with it exactly.
    QDateTime now = at(1000);
    // Kept across passes: what one pass records about a peer file lets the next pass skip the file
    // if it is unchanged.
    PeerFileStamps stamps;

    SyncController::PassResult pass(bool write = false) { return run(deviceId, write); }
    SyncController::PassResult run(const QString& id, bool write,
                                   const QString& where = QString()) {
        // An empty where means the fixture's folder. Tests pass another folder, or another id, to
        // reach refusals.
        return SyncController::run(computer.store(), where.isEmpty() ? folder : where, id,
                                   "Test Computer", write, now, stamps);
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
};

TEST_F(SyncControllerPass, WritesThisComputersTextClipsOnlyWhenAsked) {
    const ClipItem text = recorded(computer.store(), textCopy("a text copy", at(1)));
    // A 64-byte PNG clip recorded with kind image. Only the text clip may leave this computer.
    const QList<ContentBlob> imageBlobs{ContentBlob(PasteboardTypes::png, QByteArray(64, 'p'))};
    ClipItem image = ClipBuilder::makeItem(imageBlobs, std::nullopt, std::nullopt, at(2));
    image.kind = ClipKind::image;
    ASSERT_TRUE(computer.store().record(image, imageBlobs));
    const QString ownFile = computer.ownFileIn(folder);

    // PassResult reads as {changed, peers, writeFailed, folderRefusal}. Without write, the pass
    // still creates the folder but writes no file, and there is nothing to merge.
    EXPECT_EQ(pass(false), (SyncController::PassResult{false, 0, false, {}}));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder is created with its parents";
    EXPECT_FALSE(QFileInfo::exists(ownFile));

    // With write, the pass writes this computer's file. That file is not counted as a peer.
    EXPECT_EQ(pass(true), (SyncController::PassResult{false, 0, false, {}}));
    const auto written = Sync::decode(readFile(ownFile));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->device, deviceId);
    EXPECT_EQ(written->deviceName, "Test Computer");
    ASSERT_EQ(written->clips.size(), 1) << "the image stays here";
    EXPECT_EQ(written->clips[0].hash, text.hash);
    struct stat status {};
    ASSERT_EQ(stat(qPrintable(ownFile), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "clipboard contents are the user's alone";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{SyncController::fileName(deviceId)})
        << "no temporary file left behind";
}

TEST_F(SyncControllerPass, PeersAreFilesNamedByThePatternOnly) {
    makePrivateFolder(folder);
    const QByteArray stray = peerFile({textCopy("from a stray file", at(2))});
    writeFile(computer.ownFileIn(folder), peerFile({textCopy("own file, never merged", at(3))}));
    QList<QByteArray> peerHashes;
    // These names count as peers: the prefix brimwell-, a nonempty id such as PEER or p_2, and the
    // lowercase .json suffix.
    for (const char* name : {"brimwell-PEER.json", "brimwell-p_2.json"}) {
        const SyncEntry copy = textCopy(QStringLiteral("from ") + name, at(1));
        writeFile(path(name), peerFile({copy}));
        peerHashes.append(copy.item.hash.toUtf8());
    }
    // Each of these names differs from that form in one way: another suffix, another prefix, an
    // upper-case suffix, a leading dot with a trailing suffix, an empty id, a space in the id, or
    // dots and dashes in the id. Each holds a clip that must not be merged.
    for (const char* name : {"brimwell-B.txt", "other.json", "brimwell-C.JSON",
                             ".brimwell-D.json.Ab12Cd", "brimwell-.json", "brimwell-a b.json",
                             "brimwell-PEER.sync-conflict-20240501-120000-ABCDEFG.json"}) {
        writeFile(path(name), stray);
    }
    // The folder, the link and the FIFO below all carry matching names. They are counted as peers,
    // but nothing is ever read from them.
    QDir(folder).mkdir("brimwell-FOLDER.json");
    // A link to a file outside the folder is counted by its name but never followed.
    writeFile(shared.path() + "/outside.json", stray);
    ASSERT_EQ(symlink(qPrintable(shared.path() + "/outside.json"),
                      qPrintable(path("brimwell-LINK.json"))),
              0);
    // A pipe would block a reader forever.
    ASSERT_EQ(mkfifo(qPrintable(path("brimwell-PIPE.json")), 0600), 0);

    // The own file also matches the pattern, yet its clip must not show up in the history.
    const SyncController::PassResult result = pass();
    EXPECT_EQ(result.peers, 5) << "two peer files, FOLDER, LINK and PIPE";
    EXPECT_TRUE(result.changed);
    QList<QByteArray> merged;
    const QList<ClipItem> items = computer.store().allItems().value();
    for (const ClipItem& item : items) {
        merged.append(item.hash.toUtf8());
    }
    std::sort(merged.begin(), merged.end());
    std::sort(peerHashes.begin(), peerHashes.end());
    // Both lists are sorted first, so the comparison ignores the order in which the store returns
    // its items.
    EXPECT_EQ(merged, peerHashes);
}

TEST_F(SyncControllerPass, MergesNewClipsAndPinsByHash) {
    const ClipItem known = recorded(computer.store(), textCopy("known here", at(1)));
    // Same text as the clip already stored, so the entry matches it by hash. Only its pinned flag
    // is new.
    SyncEntry pinnedThere = textCopy("known here", at(1));
    pinnedThere.item.pinned = true;
    const SyncEntry fresh = textCopy("new from the second peer", at(5));
    makePrivateFolder(folder);
    writeFile(path("brimwell-FIRST.json"), peerFile({pinnedThere}));
    writeFile(path("brimwell-SECOND.json"), peerFile({fresh}));

    SyncController::PassResult result;
    const QString trace = traced([&] { result = pass(); });
    // Two peers were read and something was merged. The pin lands on the existing row, keeping its
    // id, and the fresh clip arrives with the same blobs.
    EXPECT_EQ(result, (SyncController::PassResult{true, 2, false, {}}));
    EXPECT_TRUE(trace.endsWith("] sync: merged changes from 2 peer file(s)\n"))
        << trace.toStdString();
    const std::optional<ClipItem> pinned = findByHash(computer.store(), known.hash);
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(pinned->pinned);
    EXPECT_EQ(pinned->id, known.id);
    const std::optional<ClipItem> added = findByHash(computer.store(), fresh.item.hash);
    ASSERT_TRUE(added);
    EXPECT_EQ(computer.store().contents(*added->id).value(), fresh.blobs);

    QString secondTrace;
    // Same files again: the stamps mark them as unchanged, so both are still counted as peers but
    // nothing is merged or logged.
    secondTrace = traced([&] { result = pass(); });
    EXPECT_EQ(result, (SyncController::PassResult{false, 2, false, {}}));
    EXPECT_FALSE(secondTrace.contains("merged")) << secondTrace.toStdString();
    EXPECT_EQ(computer.store().count().value(), 2);
}

TEST_F(SyncControllerPass, NewerVersionsAreCountedButNotMerged) {
    makePrivateFolder(folder);
    QByteArray newer = peerFile({textCopy("from a newer version", at(1))});
    // Only the version number differs, so the file is counted as a peer while its clip stays out.
    newer.replace("\"version\":1", "\"version\":2");
    writeFile(path("brimwell-NEWER.json"), newer);
    EXPECT_EQ(pass(), (SyncController::PassResult{false, 1, false, {}}));
    EXPECT_EQ(computer.store().count().value(), 0);
}

TEST_F(SyncControllerPass, HostileFilesAreSkippedAndTheOthersMerged) {
    makePrivateFolder(folder);
    const QByteArray good = peerFile({textCopy("fine", at(1))});
    // Each file breaks one layer of reading: empty, cut in half, nested a million levels deep, a
    // version given as a string, bytes that are not UTF-8, an array at the top, or base64 with
    // stray characters.
    const std::pair<const char*, QByteArray> hostile[] = {
        {"EMPTY", ""},
        {"TRUNCATED", good.left(good.size() / 2)},
        {"NESTED", QByteArray(1000000, '[') + QByteArray(1000000, ']')},
        {"WRONGTYPES", QByteArray(good).replace("\"version\":1", "\"version\":\"1\"")},
        {"NOTUTF8", QByteArray(good).replace("fine", "f\xff\xfe\xfd")},
        {"NOTANOBJECT", "[1,2,3]"},
        {"BADBASE64", QByteArray(good).replace("\"data\":\"", "\"data\":\"!!")},
    };
    for (const auto& [name, bytes] : hostile) {
        writeFile(path(QString("brimwell-%1.json").arg(name)), bytes);
    }
    writeFile(path("brimwell-GOOD.json"), good);
    // Sparse: takes no disk space, and must never be read.
    const QString huge = path("brimwell-HUGE.json");
    writeFile(huge, "{");
    // truncate extends the one-byte file to one byte over maxPeerFileBytes, so only the size check
    // can turn it away.
    ASSERT_EQ(truncate(qPrintable(huge), SyncController::maxPeerFileBytes + 1), 0);

    SyncController::PassResult result;
    const QString trace = traced([&] { result = pass(); });
    // The seven hostile files, GOOD and HUGE make nine peers. Only GOOD's single clip is merged.
    EXPECT_EQ(result, (SyncController::PassResult{true, int(std::size(hostile)) + 2, false, {}}));
    EXPECT_EQ(computer.store().count().value(), 1);
    EXPECT_TRUE(trace.contains(QString("] sync: skipped brimwell-HUGE.json: %1 bytes is over the "
                                       "limit of %2 bytes\n")
                                   .arg(SyncController::maxPeerFileBytes + 1)
                                   .arg(SyncController::maxPeerFileBytes)))
        << trace.toStdString();
}

TEST_F(SyncControllerPass, APeerFileMergesNoMoreClipsThanAnyWriterPutsThere) {
    QList<SyncEntry> many;
    // Five more clips than the limit, each dated one step later. Only the first maxSyncedClips by
    // index are merged, and the last five are left out.
    for (int i = 0; i < SyncController::maxSyncedClips + 5; ++i) {
        many.append(textCopy(QString("clip %1").arg(i), at(i)));
    }
    makePrivateFolder(folder);
    writeFile(path("brimwell-FLOOD.json"), peerFile(many));
    pass();
    EXPECT_EQ(computer.store().count().value(), SyncController::maxSyncedClips);
    EXPECT_TRUE(findByHash(computer.store(), many.first().item.hash));
    EXPECT_FALSE(findByHash(computer.store(), many.last().item.hash));
}

TEST_F(SyncControllerPass, TheOwnFileNeverLeavesTheFolder) {
    recorded(computer.store(), textCopy("private", at(1)));
    // A link planted under this computer's name is replaced, not written through.
    const QString target = shared.path() + "/target.txt";
    writeFile(target, "keep me");
    makePrivateFolder(folder);
    const QString ownFile = computer.ownFileIn(folder);
    // Before the pass, the own file's name is a link that leads to target outside the folder.
    ASSERT_EQ(symlink(qPrintable(target), qPrintable(ownFile)), 0);
    EXPECT_FALSE(pass(true).writeFailed);
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_FALSE(QFileInfo(ownFile).isSymLink());
    EXPECT_TRUE(Sync::decode(readFile(ownFile)));

    // A device id that is not a plain name writes nothing anywhere, and peers are still read.
    writeFile(path("brimwell-PEER.json"), peerFile({textCopy("from the peer", at(2))}));
    const QStringList before = QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden);
    // Each id would put the file outside the folder or into a subfolder. The pass logs the refusal
    // and still reads both files in the folder. The own file written earlier now counts as a peer,
    // because its name no longer matches the id.
    for (const QString& unsafe : {QString("../escape"), QString("a/b"), QString("..")}) {
        SyncController::PassResult result;
        const QString trace = traced([&] { result = run(unsafe, true); });
        EXPECT_EQ(result.peers, 2) << unsafe.toStdString();
        EXPECT_TRUE(trace.contains("] sync: device id \"" + unsafe + "\" cannot name a file"))
            << trace.toStdString();
    }
    // The same listing of the shared parent before and after shows that nothing was written beside
    // the folder.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(SyncControllerPass, AFolderOthersCanWriteToIsNotUsed) {
    recorded(computer.store(), textCopy("private", at(1)));
    const QString open = shared.path() + "/open";
    const QString groupShared = shared.path() + "/group";
    const QString file = shared.path() + "/file";
    // 01777 is writable by all, even with the sticky bit, and 0770 is writable by the group. Both
    // are refused, and each holds a planted peer file that must stay unmerged.
    for (const auto& [folderPath, mode] : {std::pair{open, 01777}, std::pair{groupShared, 0770}}) {
        ASSERT_TRUE(QDir().mkpath(folderPath));
        ASSERT_EQ(chmod(qPrintable(folderPath), mode), 0);
        writeFile(folderPath + "/brimwell-PEER.json", peerFile({textCopy("planted", at(2))}));
    }
    writeFile(file, "not a folder");
    // For each refused path, the exact text must appear both in folderRefusal and in the trace.
    // writeFailed is set and no peers are read.
    const struct {
        QString folder;
        const char* refusal;
    } cases[] = {
        {"relative/Brimwell", "not an absolute path"},
        {open, "other users can write to it"},
        {groupShared, "other users can write to it"},
        {"/tmp", "other users can write to it"},
        {file, "not a folder"},
    };
    for (const auto& c : cases) {
        SyncController::PassResult result;
        const QString trace = traced([&] { result = run(deviceId, true, c.folder); });
        EXPECT_EQ(result, (SyncController::PassResult{false, 0, true, c.refusal}))
            << c.folder.toStdString();
        EXPECT_TRUE(trace.contains("] sync: cannot use " + c.folder + ": " + c.refusal + "\n"))
            << trace.toStdString();
    }
    // A relative path is not created relative to the working folder.
    EXPECT_FALSE(QFileInfo::exists("relative"));
    EXPECT_FALSE(QFileInfo::exists(computer.ownFileIn(open)));
    EXPECT_EQ(computer.store().count().value(), 1) << "nothing planted was merged";

    // A folder made for sync is the user's alone, and so are the parents made with it.
    EXPECT_FALSE(pass(true).writeFailed);
    // The default folder, created by this pass under shared, is 0700.
    for (const QString& made : {shared.path() + "/Brimwell"}) {
        struct stat status {};
        ASSERT_EQ(stat(qPrintable(made), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    // Two missing parents are created along with it, and each must also be 0700.
    const QString nested = shared.path() + "/a/b/Brimwell";
    EXPECT_FALSE(run(deviceId, true, nested).writeFailed);
    for (const QString& made : {shared.path() + "/a", shared.path() + "/a/b", nested}) {
        struct stat status {};
        ASSERT_EQ(stat(qPrintable(made), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made.toStdString();
    }
}

TEST_F(SyncControllerPass, AFolderBelowOneOthersCouldChangeIsNotUsedUnlessThatOneIsSticky) {
    recorded(computer.store(), textCopy("private", at(1)));
    // A parent that is writable by all is refused. The sticky 01777 parent is accepted, because in
    // a sticky folder other users cannot rename or remove entries they do not own.
    for (const auto& [mode, refused] : {std::pair{0777, true}, std::pair{01777, false}}) {
        const QString parent = shared.path() + "/parent" + QString::number(mode, 8);
        const QString below = parent + "/Brimwell";
        makePrivateFolder(below);
        ASSERT_EQ(chmod(qPrintable(parent), mode), 0);
        const SyncController::PassResult result = run(deviceId, true, below);
        const QString refusal = "other users can change a folder above it (" + parent +
                                " is writable by its group or by others)";
        EXPECT_EQ(result,
                  (SyncController::PassResult{false, 0, refused, refused ? refusal : QString()}))
            << mode;
        EXPECT_EQ(QFileInfo::exists(computer.ownFileIn(below)), !refused) << mode;
    }
}

TEST_F(SyncControllerPass, TheFolderIsUsedThroughOneDescriptorAndNeverThroughALink) {
    recorded(computer.store(), textCopy("private", at(1)));
    const QString elsewhere = shared.path() + "/elsewhere";
    makePrivateFolder(elsewhere);
    const QString planted = elsewhere + "/brimwell-PLANTED.json";
    writeFile(planted, peerFile({textCopy("planted", at(2))}, "PLANTED"));
    const QString link = shared.path() + "/link";
    ASSERT_EQ(symlink(qPrintable(elsewhere), qPrintable(link)), 0);

    // A folder path that is itself a symlink is refused.
    EXPECT_EQ(run(deviceId, true, link),
              (SyncController::PassResult{false, 0, true, "a link, which is not followed"}));

    // The folder and a link to elsewhere trade places over and over while passes run: a
    // pass either uses the folder it opened or none, never the place the link leads to.
    makePrivateFolder(folder);
    // RENAME_EXCHANGE swaps the two names atomically, so the path in folder keeps alternating
    // between the real folder and the link to elsewhere.
    std::atomic<bool> swapping = true;
    std::thread swapper([&] {
        while (swapping) {
            renameat2(AT_FDCWD, qPrintable(folder), AT_FDCWD, qPrintable(link), RENAME_EXCHANGE);
        }
    });
    int used = 0;
    for (int i = 0; i < 100; ++i) {
        // A pass counts as using the folder when it returns no refusal. Refusals are expected
        // whenever the link sits at the path.
        used += run(deviceId, true).folderRefusal.isEmpty() ? 1 : 0;
    }
    swapping = false;
    swapper.join();
    // At least one pass must get through, and elsewhere must still hold only the planted file, so
    // no own file was written through the link.
    EXPECT_GT(used, 0);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"brimwell-PLANTED.json"});
    EXPECT_EQ(computer.store().count().value(), 1) << "nothing planted was merged";
}

TEST_F(SyncControllerPass, AHistoryThatCannotBeReadLeavesTheOwnFileAsItWas) {
    // A separate store on its own database file, so the fixture computer's history plays no part.
    auto store = HistoryStore::open(shared.path() + "/history.sqlite").value();
    recorded(*store, textCopy("shared before", at(1)));
    // passOver runs a writing pass over the given store instead of the fixture computer's store.
    const auto passOver = [&](HistoryStore& history) {
        return SyncController::run(history, folder, deviceId, "Test Computer", true, now, stamps);
    };
    ASSERT_FALSE(passOver(*store).writeFailed);
    const QByteArray before = readFile(computer.ownFileIn(folder));
    ASSERT_EQ(Sync::decode(before).value().clips.size(), 1);

    // Another program's write lock no longer stops a read; a table gone from under the
    // store does.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(shared.path() + "/history.sqlite"), &other), SQLITE_OK);
    // Renaming the table through a second connection makes the store's next read fail with "no
    // such table".
    ASSERT_EQ(
        sqlite3_exec(other, "ALTER TABLE items RENAME TO items_away", nullptr, nullptr, nullptr),
        SQLITE_OK);
    SyncController::PassResult result;
    const QString trace = traced([&] { result = passOver(*store); });
    EXPECT_TRUE(result.writeFailed) << "the next pass writes it";
    // The own file keeps the exact bytes written by the earlier pass.
    EXPECT_EQ(readFile(computer.ownFileIn(folder)), before);
    EXPECT_TRUE(
        trace.contains("] sync: cannot read the history; this computer's file is not "
                       "written: no such table: items\n"))
        << trace.toStdString();

    // With the table back, the next pass writes both clips, including the one recorded since.
    ASSERT_EQ(
        sqlite3_exec(other, "ALTER TABLE items_away RENAME TO items", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    recorded(*store, textCopy("copied since", at(2)));
    EXPECT_FALSE(passOver(*store).writeFailed);
    EXPECT_EQ(Sync::decode(readFile(computer.ownFileIn(folder))).value().clips.size(), 2);
}

TEST_F(SyncControllerPass, UnchangedPeerFilesAreNotReadAgain) {
    makePrivateFolder(folder);
    const QString peer = path("brimwell-PEER.json");
    writeFile(peer, peerFile({textCopy("version A", at(1))}));
    EXPECT_TRUE(pass().changed);

    // Other bytes behind the same identity, size and time: taken as unchanged, not read.
    struct stat status {};
    ASSERT_EQ(stat(qPrintable(peer), &status), 0);
    const SyncEntry other = textCopy("version B", at(1));
    const QByteArray otherFile = peerFile({other});
    // Version B has the same byte length as version A. utimensat then restores the old access and
    // modification times, so size and time match what the stamps recorded.
    ASSERT_EQ(otherFile.size(), status.st_size);
    writeFile(peer, otherFile);
    timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, qPrintable(peer), times, 0), 0);
    EXPECT_EQ(pass(), (SyncController::PassResult{false, 1, false, {}}));
    EXPECT_FALSE(findByHash(computer.store(), other.item.hash));

    // Its time moved: read again.
    times[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, qPrintable(peer), times, 0), 0);
    EXPECT_TRUE(pass().changed);
    EXPECT_TRUE(findByHash(computer.store(), other.item.hash));

    // A file that could not be merged in full is read again on the next pass.
    const SyncEntry third = textCopy("third", at(3));
    ASSERT_TRUE(QFile::remove(peer));
    writeFile(peer, peerFile({third}));
    sqlite3* lock = nullptr;
    // Short, so that the merge gives up on the held lock soon.
    auto store =
        HistoryStore::open(shared.path() + "/history.sqlite", std::chrono::milliseconds(200))
            .value();
    ASSERT_EQ(sqlite3_open(qPrintable(shared.path() + "/history.sqlite"), &lock), SQLITE_OK);
    // An exclusive transaction on a second connection blocks the merge. With a 200 ms busy wait
    // the merge gives up, and changed is false.
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(SyncController::run(*store, folder, deviceId, "Test", false, now, stamps).changed);
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    // With the lock released, the same stamps still lead to reading the file, because the failed
    // merge was not recorded as done.
    EXPECT_TRUE(SyncController::run(*store, folder, deviceId, "Test", false, now, stamps).changed);
}

TEST_F(SyncControllerPass, AtMostSoManyPeerFilesAreReadInAPass) {
    makePrivateFolder(folder);
    for (int i = 0; i < SyncController::maxPeerFiles + 3; ++i) {
        // Zero-padded names, P000 to P034, so that the files sort in number order. With 35 files
        // and the first 32 read, P032 to P034 are left out.
        writeFile(path(QString("brimwell-P%1.json").arg(i, 3, 10, QChar('0'))),
                  peerFile({textCopy(QString("from peer %1").arg(i), at(i))}));
    }
    SyncController::PassResult result;
    const QString trace = traced([&] { result = pass(); });
    EXPECT_EQ(result.peers, SyncController::maxPeerFiles);
    EXPECT_EQ(computer.store().count().value(), SyncController::maxPeerFiles);
    EXPECT_FALSE(findByHash(computer.store(), textCopy("from peer 34", at(34)).item.hash));
    EXPECT_TRUE(trace.contains("] sync: 35 peer files; reading the first 32\n"))
        << trace.toStdString();
}

TEST_F(SyncControllerPass, APeerCannotDateAClipInTheFuture) {
    makePrivateFolder(folder);
    const SyncEntry future = textCopy("from the future", at(1'000'000));
    writeFile(path("brimwell-PEER.json"), peerFile({future}));
    EXPECT_TRUE(pass().changed);
    // The peer's date lies far after now, so the merged clip is dated now instead.
    EXPECT_EQ(findByHash(computer.store(), future.item.hash)->createdAt, now);
}

TEST_F(SyncControllerPass, AFolderThatVanishesIsCreatedAgain) {
    EXPECT_FALSE(pass(true).writeFailed);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The second pass reuses the same stamps as the first, yet it still creates the folder again
    // and writes the own file.
    EXPECT_FALSE(pass(true).writeFailed);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile());
}

}  // namespace
