#include "SyncControllerTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace SyncControllerTesting;

namespace {

class SyncControllerPass : public testing::Test {
protected:
    Computer computer;
    QTemporaryDir shared;
    QString folder = shared.path() + "/Brimwell";
    QString deviceId = computer.settings().syncDeviceId();

    SyncController::PassResult pass(bool write = false) {
        return SyncController::run(computer.store(), folder, deviceId, "Test Computer", write);
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
};

TEST_F(SyncControllerPass, WritesThisComputersTextClipsOnlyWhenAsked) {
    const ClipItem text = recorded(computer.store(), textCopy("a text copy", at(1)));
    const QList<ContentBlob> imageBlobs{ContentBlob(PasteboardTypes::png, QByteArray(64, 'p'))};
    ClipItem image = ClipBuilder::makeItem(imageBlobs, std::nullopt, std::nullopt, at(2));
    image.kind = ClipKind::image;
    ASSERT_TRUE(computer.store().record(image, imageBlobs));
    const QString ownFile = computer.ownFileIn(folder);

    EXPECT_EQ(pass(false), (SyncController::PassResult{false, 0, false}));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder is created with its parents";
    EXPECT_FALSE(QFileInfo::exists(ownFile));

    EXPECT_EQ(pass(true), (SyncController::PassResult{false, 0, false}));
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
    QDir().mkpath(folder);
    const QByteArray stray = peerFile({textCopy("from a stray file", at(2))});
    writeFile(computer.ownFileIn(folder), peerFile({textCopy("own file, never merged", at(3))}));
    QList<QByteArray> peerHashes;
    // Any name with the prefix and the extension "json" is a peer's, however odd its id.
    for (const char* name :
         {"brimwell-PEER.json", "brimwell-.json", "brimwell-a b.json", "brimwell-x.y.json"}) {
        const SyncEntry copy = textCopy(QStringLiteral("from ") + name, at(1));
        writeFile(path(name), peerFile({copy}));
        peerHashes.append(copy.item.hash.toUtf8());
    }
    for (const char* name :
         {"brimwell-B.txt", "other.json", "brimwell-C.JSON", ".brimwell-D.json.Ab12Cd"}) {
        writeFile(path(name), stray);
    }
    QDir(folder).mkdir("brimwell-FOLDER.json");
    // A link to a file outside the folder is counted by its name but never followed.
    writeFile(shared.path() + "/outside.json", stray);
    ASSERT_EQ(symlink(qPrintable(shared.path() + "/outside.json"),
                      qPrintable(path("brimwell-LINK.json"))),
              0);
    // A pipe would block a reader forever.
    ASSERT_EQ(mkfifo(qPrintable(path("brimwell-PIPE.json")), 0600), 0);

    const SyncController::PassResult result = pass();
    EXPECT_EQ(result.peers, 7) << "four peer files, FOLDER, LINK and PIPE";
    EXPECT_TRUE(result.changed);
    QList<QByteArray> merged;
    const QList<ClipItem> items = computer.store().allItems().value();
    for (const ClipItem& item : items) {
        merged.append(item.hash.toUtf8());
    }
    std::sort(merged.begin(), merged.end());
    std::sort(peerHashes.begin(), peerHashes.end());
    EXPECT_EQ(merged, peerHashes);
}

TEST_F(SyncControllerPass, MergesNewClipsAndPinsByHash) {
    const ClipItem known = recorded(computer.store(), textCopy("known here", at(1)));
    SyncEntry pinnedThere = textCopy("known here", at(1));
    pinnedThere.item.pinned = true;
    const SyncEntry fresh = textCopy("new from the second peer", at(5));
    QDir().mkpath(folder);
    writeFile(path("brimwell-FIRST.json"), peerFile({pinnedThere}));
    writeFile(path("brimwell-SECOND.json"), peerFile({fresh}));

    SyncController::PassResult result;
    const QString trace = traced([&] { result = pass(); });
    EXPECT_EQ(result, (SyncController::PassResult{true, 2, false}));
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
    secondTrace = traced([&] { result = pass(); });
    EXPECT_EQ(result, (SyncController::PassResult{false, 2, false}));
    EXPECT_FALSE(secondTrace.contains("merged")) << secondTrace.toStdString();
    EXPECT_EQ(computer.store().count().value(), 2);
}

TEST_F(SyncControllerPass, NewerVersionsAreCountedButNotMerged) {
    QDir().mkpath(folder);
    QByteArray newer = peerFile({textCopy("from a newer version", at(1))});
    newer.replace("\"version\":1", "\"version\":2");
    writeFile(path("brimwell-NEWER.json"), newer);
    EXPECT_EQ(pass(), (SyncController::PassResult{false, 1, false}));
    EXPECT_EQ(computer.store().count().value(), 0);
}

TEST_F(SyncControllerPass, HostileFilesAreSkippedAndTheOthersMerged) {
    QDir().mkpath(folder);
    const QByteArray good = peerFile({textCopy("fine", at(1))});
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
    ASSERT_EQ(truncate(qPrintable(huge), SyncController::maxPeerFileBytes + 1), 0);

    SyncController::PassResult result;
    const QString trace = traced([&] { result = pass(); });
    EXPECT_EQ(result, (SyncController::PassResult{true, int(std::size(hostile)) + 2, false}));
    EXPECT_EQ(computer.store().count().value(), 1);
    EXPECT_TRUE(trace.contains(QString("] sync: skipped brimwell-HUGE.json: %1 bytes is over the "
                                       "limit of %2 bytes\n")
                                   .arg(SyncController::maxPeerFileBytes + 1)
                                   .arg(SyncController::maxPeerFileBytes)))
        << trace.toStdString();
}

TEST_F(SyncControllerPass, APeerFileMergesNoMoreClipsThanAnyWriterPutsThere) {
    QList<SyncEntry> many;
    for (int i = 0; i < SyncController::maxSyncedClips + 5; ++i) {
        many.append(textCopy(QString("clip %1").arg(i), at(i)));
    }
    QDir().mkpath(folder);
    writeFile(path("brimwell-FLOOD.json"), peerFile(many));
    const QString trace = traced([&] { pass(); });
    EXPECT_EQ(computer.store().count().value(), SyncController::maxSyncedClips);
    EXPECT_TRUE(findByHash(computer.store(), many.first().item.hash));
    EXPECT_FALSE(findByHash(computer.store(), many.last().item.hash));
    EXPECT_TRUE(trace.contains("] sync: brimwell-FLOOD.json: merged the first 300 of 305 clips\n"))
        << trace.toStdString();
}

TEST_F(SyncControllerPass, TheOwnFileNeverLeavesTheFolder) {
    recorded(computer.store(), textCopy("private", at(1)));
    // A link planted under this computer's name is replaced, not written through.
    const QString target = shared.path() + "/target.txt";
    writeFile(target, "keep me");
    QDir().mkpath(folder);
    const QString ownFile = computer.ownFileIn(folder);
    ASSERT_EQ(symlink(qPrintable(target), qPrintable(ownFile)), 0);
    EXPECT_FALSE(pass(true).writeFailed);
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_FALSE(QFileInfo(ownFile).isSymLink());
    EXPECT_TRUE(Sync::decode(readFile(ownFile)));

    // A device id that is not a plain name writes nothing anywhere, and peers are still read.
    writeFile(path("brimwell-PEER.json"), peerFile({textCopy("from the peer", at(2))}));
    const QStringList before = QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const QString& unsafe : {QString("../escape"), QString("a/b"), QString("..")}) {
        SyncController::PassResult result;
        const QString trace = traced(
            [&] { result = SyncController::run(computer.store(), folder, unsafe, "Test", true); });
        EXPECT_EQ(result.peers, 2) << unsafe.toStdString();
        EXPECT_TRUE(trace.contains("] sync: device id \"" + unsafe + "\" cannot name a file"))
            << trace.toStdString();
    }
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(SyncControllerPass, ARelativeFolderIsNotCreated) {
    SyncController::PassResult result;
    const QString trace = traced([&] {
        result = SyncController::run(computer.store(), "relative/Brimwell", deviceId, "Test", true);
    });
    EXPECT_EQ(result, (SyncController::PassResult{false, 0, true}));
    EXPECT_TRUE(trace.contains("] sync: cannot create relative/Brimwell: not an absolute path\n"))
        << trace.toStdString();
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

TEST_F(SyncControllerPass, AFolderThatVanishesIsCreatedAgain) {
    EXPECT_FALSE(pass(true).writeFailed);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(pass(true).writeFailed);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile());
}

}  // namespace
