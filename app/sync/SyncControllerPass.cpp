// One sync pass: the file work that runs on the sync queue. Touches no controller state.
#include "app/common/CaptureLog.h"
#include "app/sync/PeerFileStamps.h"
#include "app/sync/SyncController.h"
#include "core/FileDescriptor.h"
#include "core/HistoryStore.h"
#include "core/PrivateFolder.h"
#include "core/Sync.h"
#include "core/TrustedPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace {

// The first read of a file whose size was not known in advance.
constexpr qsizetype kFirstReadBytes = 64 * 1024;

Error systemError(int code) {
    return Error(QString::fromStdString(std::system_category().message(code)), ErrorDomain::system,
                 code);
}

void trace(const QString& message) {
    CaptureLog::debug([&] { return QStringLiteral("sync: ") + message; });
}

// Creates `folder` and any missing parents, each new one private to the user; no error
// when something is already there (folderRefusal looks at what it is).
Result<void> createFolder(const QString& folder) {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0) {
        return {};
    }
    return PrivateFolder::create(folder);
}

// Why `folder` could not be opened as a folder. The fixed reasons here and in folderRefusal
// are traced in English and shown in the user's language (statusText translates them).
QString openRefusal(const QString& folder, int error) {
    struct stat status {};
    if (error != ENOTDIR) {
        return systemError(error).message;
    }
    if (::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        return QStringLiteral(QT_TRANSLATE_NOOP("SyncController", "a link, which is not followed"));
    }
    return QStringLiteral(QT_TRANSLATE_NOOP("SyncController", "not a folder"));
}

// Why sync must not use the folder open at `fd`, found at `folder`, if it must not. Another
// user who can write there, or to a folder above it, could plant peer files or swap this
// computer's own file between passes.
std::optional<QString> folderRefusal(int fd, const QString& folder) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return systemError(errno).message;
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral(QT_TRANSLATE_NOOP("SyncController", "other users can write to it"));
    }
    const Result<QString> trusted = TrustedPath::check(folder);
    if (!trusted) {
        return QStringLiteral("other users can change a folder above it (") +
               trusted.error().message + u')';
    }
    struct stat checked {};
    if (::stat(QFile::encodeName(*trusted).constData(), &checked) != 0 ||
        checked.st_dev != status.st_dev || checked.st_ino != status.st_ino) {
        return QStringLiteral(
            QT_TRANSLATE_NOOP("SyncController", "it was replaced while it was checked"));
    }
    return std::nullopt;
}

// The folder at `folder`, opened once: every read and write of the pass goes through this
// descriptor, so the folder checked is the folder used even if its path is changed to
// lead elsewhere. The folder itself is never a link. Fails with why it must not be used.
Result<FileDescriptor> openFolder(const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) {
        return std::unexpected(Error(QStringLiteral("not an absolute path")));
    }
    FileDescriptor fd(::open(QFile::encodeName(folder).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) {
        return std::unexpected(Error(openRefusal(folder, errno)));
    }
    if (const std::optional<QString> refusal = folderRefusal(fd.get(), folder)) {
        return std::unexpected(Error(*refusal));
    }
    return fd;
}

// The newest history entries with their representations, newest first. Representations
// are loaded only for the kinds that travel: the others are left out of the file anyway.
// Fails when any of it cannot be read, so that a file with clips missing is never written.
Result<QList<SyncEntry>> recentEntries(HistoryStore& store) {
    const Result<QList<ClipItem>> items = store.recent(SyncController::maxSyncedClips);
    if (!items) {
        return std::unexpected(items.error());
    }
    QList<SyncEntry> entries;
    for (const ClipItem& item : *items) {
        if (!item.id || !Sync::isSyncable(item.kind)) {
            continue;
        }
        Result<QList<ContentBlob>> blobs = store.contents(*item.id);
        if (!blobs) {
            return std::unexpected(blobs.error());
        }
        entries.append(SyncEntry{item, std::move(*blobs)});
    }
    return entries;
}

// A name for a new hidden file beside `name`: "." + `name` + "." + eight random letters
// and digits.
QByteArray temporaryName(const QString& name) {
    return QFile::encodeName(QStringLiteral(".") + name + u'.') +
           QByteArray::number(QRandomGenerator::global()->generate(), 36).rightJustified(8, '0');
}

// Replaces `name` in the folder open at `folder` with `bytes` as a whole: a reader sees the
// old file or the new one, never part of either. The new file is readable by its owner
// only. A symbolic link at `name` is replaced, never followed, so a link planted under this
// computer's name cannot redirect the write elsewhere.
Result<void> writeAtomically(int folder, const QString& name, const QByteArray& bytes) {
    QByteArray temporary;
    FileDescriptor fd;
    // A clash with a leftover file is tried again under another name, a few times.
    for (int attempt = 0; attempt < 8 && !fd.isValid(); ++attempt) {
        temporary = temporaryName(name);
        fd = FileDescriptor(::openat(folder, temporary.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isValid() && errno != EEXIST) {
            break;
        }
    }
    if (!fd.isValid()) {
        return std::unexpected(systemError(errno));
    }
    const QByteArray target = QFile::encodeName(name);
    if (!FileDescriptor::writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        ::renameat(folder, temporary.constData(), folder, target.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        return std::unexpected(systemError(error));
    }
    return {};
}

// Writes this computer's file: `entries` as one payload.
Result<void> writeOwnFile(int folder, const QString& deviceId, const QString& deviceName,
                          const QDateTime& now, const QList<SyncEntry>& entries) {
    const SyncPayload payload =
        Sync::makePayload(deviceId, deviceName, now, entries, SyncController::maxItemBytes,
                          SyncController::maxSyncedClips);
    const Result<QByteArray> bytes = Sync::encode(payload);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return writeAtomically(folder, SyncController::fileName(deviceId), *bytes);
}

// The peers' file names in the folder open at `folder`, sorted: the pattern's, other than
// `ownName`.
Result<QStringList> peerNames(int folder, const QString& ownName) {
    // A descriptor of its own, so that the listing starts at the beginning of the folder.
    FileDescriptor listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const entries = listed.isValid() ? ::fdopendir(listed.get()) : nullptr;
    if (entries == nullptr) {
        return std::unexpected(systemError(errno));
    }
    listed.release();
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != ownName && SyncController::isSyncFileName(name)) {
            names.append(name);
        }
    }
    const int error = errno;
    ::closedir(entries);
    if (error != 0) {
        return std::unexpected(systemError(error));
    }
    names.sort();
    return names;
}

Error tooLarge(qint64 size) {
    return Error(QString::number(size) + QStringLiteral(" bytes is over the limit of ") +
                 QString::number(SyncController::maxPeerFileBytes) + QStringLiteral(" bytes"));
}

// The whole content of the regular file open at `fd`, whose size was `expected` when
// opened. One that grows past maxPeerFileBytes while read fails.
Result<QByteArray> readAll(int fd, qsizetype expected) {
    // One byte beyond the limit is room enough to tell that a file is too large.
    const qsizetype capacity = qsizetype(SyncController::maxPeerFileBytes) + 1;
    QByteArray bytes(std::min(capacity, std::max(expected + 1, kFirstReadBytes)),
                     Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled == capacity) {
                return std::unexpected(tooLarge(filled));
            }
            bytes.resize(std::min(capacity, bytes.size() * 2));
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::unexpected(systemError(errno));
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

// Merges the clips of `payload` into `store`, in file order. Returns whether the history
// changed, and whether every clip could be merged.
std::pair<bool, bool> mergePayload(HistoryStore& store, const SyncPayload& payload,
                                   const QDateTime& now) {
    bool changed = false;
    bool complete = true;
    for (const SyncClip& clip : payload.clips) {
        const SyncEntry entry = Sync::clipItem(clip);
        const Result<bool> merged = store.merge(entry.item, entry.blobs, now);
        changed = changed || (merged && *merged);
        complete = complete && merged;
    }
    return {changed, complete};
}

// Merges a peer's file into `store`, unless `stamps` show it unchanged since it was last
// read in full. Only a regular file is read: a link is not followed, and a pipe or device
// (which could block or never end) is refused before any read. A file that is too large,
// does not decode or is of a newer version is skipped, and so is a file that could not be
// read or merged, which the next pass tries again. Returns whether the history changed.
bool mergePeerFile(HistoryStore& store, int folder, const QString& name, const QDateTime& now,
                   PeerFileStamps& stamps) {
    const FileDescriptor fd(::openat(folder, QFile::encodeName(name).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || fstat(fd.get(), &status) != 0) {
        return false;
    }
    const PeerFileStamps::Stamp stamp = PeerFileStamps::Stamp::of(status);
    if (stamps.unchanged(name, stamp)) {
        return false;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > SyncController::maxPeerFileBytes) {
        if (S_ISREG(status.st_mode)) {
            trace(QStringLiteral("skipped ") + name + QStringLiteral(": ") +
                  tooLarge(status.st_size).message);
        }
        stamps.remember(name, stamp);
        return false;
    }
    const Result<QByteArray> bytes = readAll(fd.get(), qsizetype(status.st_size));
    if (!bytes) {
        trace(QStringLiteral("cannot read ") + name + QStringLiteral(": ") + bytes.error().message);
        return false;
    }
    const Result<SyncPayload> payload = Sync::decode(*bytes);
    if (!payload || payload->version > SyncPayload::currentVersion) {
        stamps.remember(name, stamp);
        return false;
    }
    const auto [changed, complete] = mergePayload(store, *payload, now);
    if (complete) {
        stamps.remember(name, stamp);
    }
    return changed;
}

}  // namespace

SyncController::PassResult SyncController::run(HistoryStore& store, const QString& folder,
                                               const QString& deviceId, const QString& deviceName,
                                               bool write, const QDateTime& now,
                                               PeerFileStamps& stamps) {
    PassResult result;
    if (QDir::isAbsolutePath(folder)) {
        if (const Result<void> created = createFolder(folder); !created) {
            trace(QStringLiteral("cannot create ") + folder + QStringLiteral(": ") +
                  created.error().message);
            result.writeFailed = write;
            return result;
        }
    }
    const Result<FileDescriptor> opened = openFolder(folder);
    if (!opened) {
        const QString& refusal = opened.error().message;
        trace(QStringLiteral("cannot use ") + folder + QStringLiteral(": ") + refusal);
        result.writeFailed = write;
        result.folderRefusal = refusal;
        return result;
    }
    const int folderFd = opened->get();
    const bool ownNameSafe = isSafeDeviceId(deviceId);
    const QString ownName = ownNameSafe ? fileName(deviceId) : QString();
    if (write && !ownNameSafe) {
        trace(QStringLiteral("device id \"") + deviceId +
              QStringLiteral("\" cannot name a file; this computer's file is not written"));
    } else if (write) {
        if (const Result<QList<SyncEntry>> entries = recentEntries(store); !entries) {
            trace(QStringLiteral("cannot read the history; this computer's file is not written: ") +
                  entries.error().message);
            result.writeFailed = true;
        } else if (const Result<void> written =
                       writeOwnFile(folderFd, deviceId, deviceName, now, *entries);
                   !written) {
            trace(QStringLiteral("cannot write ") + folder + u'/' + ownName + QStringLiteral(": ") +
                  written.error().message);
            result.writeFailed = true;
        }
    }
    Result<QStringList> names = peerNames(folderFd, ownName);
    if (!names) {
        trace(QStringLiteral("cannot list ") + folder + QStringLiteral(": ") +
              names.error().message);
    }
    QStringList peers = names.value_or(QStringList());
    if (peers.size() > maxPeerFiles) {
        trace(QString::number(peers.size()) + QStringLiteral(" peer files; reading the first ") +
              QString::number(maxPeerFiles));
        peers.resize(maxPeerFiles);
    }
    for (const QString& name : peers) {
        // Counted before anything is read: an unreadable peer is still a peer.
        ++result.peers;
        result.changed = mergePeerFile(store, folderFd, name, now, stamps) || result.changed;
    }
    stamps.keepOnly(peers);
    if (result.changed) {
        trace(QStringLiteral("merged changes from ") + QString::number(result.peers) +
              QStringLiteral(" peer file(s)"));
    }
    return result;
}
