// One sync pass: the file work that runs on the sync queue. Touches no controller state.
#include "app/common/CaptureLog.h"
#include "app/sync/SyncController.h"
#include "core/FileDescriptor.h"
#include "core/HistoryStore.h"
#include "core/PrivateFolder.h"
#include "core/Sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// The error code a too-large peer file is reported with, so that the pass can trace it.
constexpr int kTooLarge = EFBIG;
// The first read of a file whose size was not known in advance.
constexpr qsizetype kFirstReadBytes = 64 * 1024;

Error systemError(int code) {
    return Error(QString::fromStdString(std::system_category().message(code)), ErrorDomain::system,
                 code);
}

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void trace(const QString& message) {
    CaptureLog::debug([&] { return QStringLiteral("sync: ") + message; });
}

// Creates `folder` and any missing parents, private to the user; no error when it is
// already a folder.
Result<void> createFolder(const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) {
        return std::unexpected(Error(QStringLiteral("not an absolute path")));
    }
    return PrivateFolder::create(folder);
}

// The newest history entries with their representations, newest first. Representations
// are loaded only for the kinds that travel: the others are left out of the file anyway.
QList<SyncEntry> recentEntries(HistoryStore& store) {
    QList<SyncEntry> entries;
    const Result<QList<ClipItem>> items = store.recent(SyncController::maxSyncedClips);
    if (!items) {
        return entries;
    }
    for (const ClipItem& item : *items) {
        if (!item.id || !Sync::isSyncable(item.kind)) {
            continue;
        }
        entries.append(SyncEntry{item, store.contents(*item.id).value_or(QList<ContentBlob>())});
    }
    return entries;
}

// Replaces `path` with `bytes` as a whole: a reader sees the old file or the new one, never
// part of either. The new file is readable by its owner only. A symbolic link at `path` is
// replaced, never followed, so a link planted under this computer's name cannot redirect
// the write elsewhere.
Result<void> writeAtomically(const QString& folder, const QString& name, const QByteArray& bytes) {
    QTemporaryFile temporary(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        return std::unexpected(Error(temporary.errorString()));
    }
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        return std::unexpected(Error(temporary.errorString()));
    }
    if (fsync(temporary.handle()) != 0) {
        return std::unexpected(systemError(errno));
    }
    const QByteArray target = QFile::encodeName(folder + u'/' + name);
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), target.constData()) != 0) {
        return std::unexpected(systemError(errno));
    }
    temporary.setAutoRemove(false);
    return {};
}

// Writes this computer's file: its newest text clips as one payload.
Result<void> writeOwnFile(HistoryStore& store, const QString& folder, const QString& deviceId,
                          const QString& deviceName) {
    const SyncPayload payload = Sync::makePayload(
        deviceId, deviceName, QDateTime::currentDateTimeUtc(), recentEntries(store),
        SyncController::maxItemBytes, SyncController::maxSyncedClips);
    const Result<QByteArray> bytes = Sync::encode(payload);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return writeAtomically(folder, SyncController::fileName(deviceId), *bytes);
}

// The names of the folder's top-level entries, sorted.
Result<QStringList> entryNames(const QString& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entry(nativePath(folder), error);
    QStringList names;
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        names.append(QFile::decodeName(entry->path().filename().c_str()));
    }
    if (error) {
        return std::unexpected(systemError(error.value()));
    }
    names.sort();
    return names;
}

Error tooLarge(qint64 size) {
    return Error(QString::number(size) + QStringLiteral(" bytes is over the limit of ") +
                     QString::number(SyncController::maxPeerFileBytes) + QStringLiteral(" bytes"),
                 ErrorDomain::system, kTooLarge);
}

// The whole content of a peer's file. Only a regular file is read: a link is not followed,
// and a pipe or device (which could block or never end) is refused before any read. A file
// over maxPeerFileBytes, also one that grows past it while read, fails with kTooLarge.
Result<QByteArray> readPeerFile(const QString& path) {
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::unexpected(systemError(errno));
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        return std::unexpected(systemError(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(Error(QStringLiteral("not a regular file")));
    }
    if (status.st_size > SyncController::maxPeerFileBytes) {
        return std::unexpected(tooLarge(status.st_size));
    }
    // One byte beyond the limit is room enough to tell that a file is too large.
    const qsizetype capacity = qsizetype(SyncController::maxPeerFileBytes) + 1;
    QByteArray bytes(std::min(capacity, std::max(qsizetype(status.st_size) + 1, kFirstReadBytes)),
                     Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled == capacity) {
                return std::unexpected(tooLarge(filled));
            }
            bytes.resize(std::min(capacity, bytes.size() * 2));
        }
        const ssize_t count =
            ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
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

// The payload of a peer's file; none when it cannot be read, does not decode or is of a
// newer version.
std::optional<SyncPayload> readPayload(const QString& folder, const QString& name) {
    const Result<QByteArray> bytes = readPeerFile(folder + u'/' + name);
    if (!bytes) {
        if (bytes.error().is(ErrorDomain::system, kTooLarge)) {
            trace(QStringLiteral("skipped ") + name + QStringLiteral(": ") + bytes.error().message);
        }
        return std::nullopt;
    }
    Result<SyncPayload> payload = Sync::decode(*bytes);
    if (!payload || payload->version > SyncPayload::currentVersion) {
        return std::nullopt;
    }
    return std::move(*payload);
}

// Merges the clips of a peer's file into `store`, in file order, at most maxSyncedClips of
// them (no writer puts more in a file). Returns whether the history changed.
bool mergePeerFile(HistoryStore& store, const QString& folder, const QString& name) {
    const std::optional<SyncPayload> payload = readPayload(folder, name);
    if (!payload) {
        return false;
    }
    const qsizetype count =
        std::min(payload->clips.size(), qsizetype(SyncController::maxSyncedClips));
    if (count < payload->clips.size()) {
        trace(name + QStringLiteral(": merged the first ") + QString::number(count) +
              QStringLiteral(" of ") + QString::number(payload->clips.size()) +
              QStringLiteral(" clips"));
    }
    bool changed = false;
    for (qsizetype i = 0; i < count; ++i) {
        const SyncEntry entry = Sync::clipItem(payload->clips[i]);
        const Result<bool> merged = store.merge(entry.item, entry.blobs);
        changed = changed || (merged && *merged);
    }
    return changed;
}

}  // namespace

SyncController::PassResult SyncController::run(HistoryStore& store, const QString& folder,
                                               const QString& deviceId, const QString& deviceName,
                                               bool write) {
    PassResult result;
    if (const Result<void> created = createFolder(folder); !created) {
        trace(QStringLiteral("cannot create ") + folder + QStringLiteral(": ") +
              created.error().message);
        result.writeFailed = write;
        return result;
    }
    const bool ownNameSafe = isSafeDeviceId(deviceId);
    const QString ownName = ownNameSafe ? fileName(deviceId) : QString();
    if (write && !ownNameSafe) {
        trace(QStringLiteral("device id \"") + deviceId +
              QStringLiteral("\" cannot name a file; this computer's file is not written"));
    } else if (write) {
        if (const Result<void> written = writeOwnFile(store, folder, deviceId, deviceName);
            !written) {
            trace(QStringLiteral("cannot write ") + folder + u'/' + ownName + QStringLiteral(": ") +
                  written.error().message);
            result.writeFailed = true;
        }
    }
    Result<QStringList> names = entryNames(folder);
    if (!names) {
        trace(QStringLiteral("cannot list ") + folder + QStringLiteral(": ") +
              names.error().message);
    }
    for (const QString& name : names.value_or(QStringList())) {
        if (name == ownName || !isSyncFileName(name)) {
            continue;
        }
        // Counted before anything is read: an unreadable peer is still a peer.
        ++result.peers;
        result.changed = mergePeerFile(store, folder, name) || result.changed;
    }
    if (result.changed) {
        trace(QStringLiteral("merged changes from ") + QString::number(result.peers) +
              QStringLiteral(" peer file(s)"));
    }
    return result;
}
