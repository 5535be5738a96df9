#include "app/settings/SettingsFile.h"

#include "app/cli/JsonWriter.h"
#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

namespace {

// A settings file is a few hundred bytes; anything past this is not one of ours.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// A file modified this close to the moment it was read may be replaced again within the
// same tick of the file system's clock, with the same size and a reused inode; its
// remembered values are not trusted until it is older than this.
constexpr int64_t kRacyWindowNs = 2'000'000'000;

int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Holds an exclusive flock on a folder for the life of the object.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.isValid()) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    int error() const { return error_; }

private:
    FileDescriptor fd_;
    int error_ = 0;
};

Error systemError(const QString& what, int error) {
    return Error(QStringLiteral("%1: %2").arg(what, systemMessage(error)), ErrorDomain::system,
                 error);
}

// Opens `path` for reading when it is, or links to, a regular file. The type is checked
// before opening, so that a FIFO or a device is never opened, and the file is opened
// without blocking in case it was swapped for one meanwhile. `info` describes the file
// opened, or what is at `path` instead when that could be examined (else it is left as it
// was). A missing file fails with the code ENOENT.
Result<int> openRegularFile(const QString& path, struct stat& info) {
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0) {
        return std::unexpected(Error(systemMessage(errno), ErrorDomain::system, errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(Error(QStringLiteral("not a regular file")));
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(Error(systemMessage(errno), ErrorDomain::system, errno));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(Error(QStringLiteral("not a regular file")));
    }
    return fd;
}

// The bytes of the regular file open as `fd` (which is closed), whose size was `size` when
// it was opened. Reads one byte more than that size, never the whole limit, and fails when
// the file is larger than kMaxFileBytes or grew while it was read.
Result<QByteArray> readWhole(int fd, int64_t size) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::unexpected(Error(file.errorString()));
    }
    if (size > kMaxFileBytes) {
        return std::unexpected(Error(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes)));
    }
    const QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError) {
        return std::unexpected(Error(file.errorString()));
    }
    if (bytes.size() > size) {
        return std::unexpected(Error(QStringLiteral("changed while it was read")));
    }
    return bytes;
}

// Whether a write may replace what is at `path`: nothing, a regular file, or a symbolic
// link to a regular file of this user's (the link itself is then replaced, its target left
// as it is). Anything else is left alone and the write fails.
Result<void> checkReplaceable(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return std::unexpected(systemError(QStringLiteral("cannot inspect ") + path, errno));
    }
    if (S_ISREG(info.st_mode)) {
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        struct stat target {};
        if (::stat(native.constData(), &target) == 0 && S_ISREG(target.st_mode) &&
            target.st_uid == ::geteuid()) {
            return {};
        }
        return std::unexpected(
            Error(QStringLiteral("%1 is a symbolic link to something other than a regular file of "
                                 "yours; it is left as it is and the settings are not saved")
                      .arg(path)));
    }
    return std::unexpected(Error(QStringLiteral("%1 is not a regular file; it is left as it is "
                                                "and the settings are not saved")
                                     .arg(path)));
}

}  // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

Result<QVariantMap> SettingsFile::parse(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return std::unexpected(Error(QStringLiteral("%1 at offset %2")
                                         .arg(parseError.errorString())
                                         .arg(parseError.offset)));
    }
    if (!document.isObject()) {
        return std::unexpected(Error(QStringLiteral("not a JSON object")));
    }
    QVariantMap values = document.object().toVariantMap();
    // Values the writer refuses (a lone surrogate, nesting deeper than it writes) would
    // make every later write fail; such a file is treated as corrupt and replaced instead.
    if (const Result<QByteArray> written = JsonWriter::prettySorted(values); !written) {
        return std::unexpected(
            Error(QStringLiteral("cannot be written back: ") + written.error().message));
    }
    return values;
}

SettingsFile::Stamp SettingsFile::Stamp::of(const struct stat& info) {
    return {true, uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

SettingsFile::Loaded SettingsFile::load() const {
    Loaded loaded;
    loaded.readAtNs = nowNs();
    struct stat info {};
    const Result<int> fd = openRegularFile(path_, info);
    if (!fd) {
        if (!fd.error().is(ErrorDomain::system, ENOENT)) {
            loaded.state = State::unreadable;
            loaded.problem = fd.error().message;
        }
        // Something that is not a regular file is remembered as it is, so it is looked at
        // again (and warned about) only once it changes.
        if (info.st_ino != 0) {
            loaded.stamp = Stamp::of(info);
        }
        return loaded;
    }
    loaded.stamp = Stamp::of(info);
    const Result<QByteArray> bytes = readWhole(*fd, info.st_size);
    const Result<QVariantMap> values = bytes ? parse(*bytes) : std::unexpected(bytes.error());
    if (!values) {
        loaded.state = State::unreadable;
        loaded.problem = values.error().message;
        return loaded;
    }
    loaded.state = State::valid;
    loaded.values = *values;
    return loaded;
}

bool SettingsFile::cacheIsCurrent() const {
    struct stat info {};
    Stamp now;
    if (::stat(QFile::encodeName(path_).constData(), &info) == 0) {
        now = Stamp::of(info);
    } else if (errno != ENOENT) {
        return false;
    }
    if (now != cached_.stamp) {
        return false;
    }
    return !now.exists || cached_.readAtNs - now.modifiedNs > kRacyWindowNs;
}

void SettingsFile::warnOnce(const Loaded& loaded) const {
    if (loaded.state != State::unreadable || (warned_ && warnedStamp_ == loaded.stamp)) {
        return;
    }
    warned_ = true;
    warnedStamp_ = loaded.stamp;
    qWarning(
        "Brimwell: cannot read the settings file %s (%s); its values are ignored, and "
        "it is kept as a copy before it is next written",
        qUtf8Printable(path_), qUtf8Printable(loaded.problem));
}

QVariantMap SettingsFile::values() const {
    std::lock_guard lock(mutex_);
    if (!hasCache_ || !cacheIsCurrent()) {
        cached_ = load();
        hasCache_ = true;
        warnOnce(cached_);
    }
    return cached_.values;
}

Result<void> SettingsFile::keepCopyOfUnreadable() const {
    const QString copy =
        path_ + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    struct stat info {};
    const Result<int> fd = openRegularFile(path_, info);
    const Result<QByteArray> bytes =
        fd ? readWhole(*fd, info.st_size) : std::unexpected(fd.error());
    if (!bytes) {
        return std::unexpected(
            Error(QStringLiteral("cannot keep a copy of the unreadable settings file %1: %2")
                      .arg(path_, bytes.error().message)));
    }
    const int copyFd = ::open(QFile::encodeName(copy).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    QFile file;
    if (copyFd < 0 || !file.open(copyFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
        file.write(*bytes) != bytes->size() || !file.flush()) {
        const QString reason = copyFd < 0 ? systemMessage(errno) : file.errorString();
        return std::unexpected(Error(QStringLiteral("cannot keep a copy of the unreadable "
                                                    "settings file %1 as %2: %3")
                                         .arg(path_, copy, reason)));
    }
    return {};
}

Result<void> SettingsFile::write(const QVariantMap& values) {
    const Result<QByteArray> json = JsonWriter::prettySorted(values);
    if (!json) {
        return std::unexpected(json.error());
    }
    // Written beside the file (QTemporaryFile creates it with mode 0600) and renamed over
    // it: readers see the old file or the new one whole, and a symbolic link in the file's
    // place is replaced, never followed.
    QTemporaryFile file(path_ + QStringLiteral(".XXXXXX"));
    const QByteArray bytes = *json + '\n';
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        return std::unexpected(Error(file.errorString()));
    }
    if (::fsync(file.handle()) != 0) {
        return std::unexpected(systemError(QStringLiteral("cannot write ") + path_, errno));
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path_).constData()) != 0) {
        return std::unexpected(systemError(QStringLiteral("cannot replace ") + path_, errno));
    }
    file.setAutoRemove(false);
    return {};
}

Result<void> SettingsFile::update(const std::function<bool(QVariantMap&)>& change) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (Result<void> made = PrivateFolder::create(QDir(folder).absolutePath()); !made) {
        return made;
    }
    FolderLock lock(folder);
    if (lock.error() != 0) {
        return std::unexpected(
            Error(QStringLiteral("cannot lock %1: %2").arg(folder, systemMessage(lock.error()))));
    }
    const Loaded current = load();
    {
        std::lock_guard guard(mutex_);
        warnOnce(current);
    }
    QVariantMap values = current.values;
    if (!change(values)) {
        return {};
    }
    if (Result<void> replaceable = checkReplaceable(path_); !replaceable) {
        return replaceable;
    }
    if (current.state == State::unreadable) {
        if (Result<void> kept = keepCopyOfUnreadable(); !kept) {
            return kept;
        }
    }
    Result<void> written = write(values);
    std::lock_guard guard(mutex_);
    hasCache_ = false;
    return written;
}
