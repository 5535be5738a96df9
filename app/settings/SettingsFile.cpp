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
#include <QSaveFile>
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

}  // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

SettingsFile::Loaded SettingsFile::load() const {
    Loaded loaded;
    loaded.readAtNs = nowNs();
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            loaded.state = State::unreadable;
            loaded.problem = systemMessage(errno);
        }
        return loaded;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        loaded.state = State::unreadable;
        loaded.problem = systemMessage(errno);
        ::close(fd);
        return loaded;
    }
    loaded.stamp = {true, uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                    int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    loaded.state = State::unreadable;
    if (!S_ISREG(info.st_mode)) {
        loaded.problem = QStringLiteral("not a regular file");
        ::close(fd);
        return loaded;
    }
    if (info.st_size > kMaxFileBytes) {
        loaded.problem = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        ::close(fd);
        return loaded;
    }
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        bytes = file.read(kMaxFileBytes + 1);
    }
    if (file.error() != QFileDevice::NoError) {
        loaded.problem = file.errorString();
        return loaded;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        loaded.problem =
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return loaded;
    }
    if (!document.isObject()) {
        loaded.problem = QStringLiteral("not a JSON object");
        return loaded;
    }
    loaded.state = State::valid;
    loaded.values = document.object().toVariantMap();
    return loaded;
}

bool SettingsFile::cacheIsCurrent() const {
    struct stat info {};
    Stamp now;
    if (::stat(QFile::encodeName(path_).constData(), &info) == 0) {
        now = {true, uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
               int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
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
    QFile original(path_);
    if (!original.copy(copy)) {
        return std::unexpected(
            Error(QStringLiteral("cannot keep a copy of the unreadable settings file %1: %2")
                      .arg(path_, original.errorString())));
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

Result<void> SettingsFile::write(const QVariantMap& values) {
    const Result<QByteArray> json = JsonWriter::prettySorted(values);
    if (!json) {
        return std::unexpected(json.error());
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(Error(file.errorString()));
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(*json + '\n');
    if (!file.commit()) {
        return std::unexpected(Error(file.errorString()));
    }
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
