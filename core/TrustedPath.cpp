/*
 * Resolves a path to its real location and accepts it only when the path itself and every folder
 * above it belong to root or to the effective user and cannot be written by its group or by
 * others. Folders above the path are excused from the second rule when their sticky bit is set.
 * check returns the resolved path. openFile also requires a regular file, opens it read-only,
 * refuses a final symbolic link, and compares device and inode of the opened descriptor with those
 * recorded during the check, so a swap in between fails. The caller owns the returned descriptor.
 */
#include "core/TrustedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

Error systemError(const QString& path, int error) {
    return Error(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                 ErrorDomain::system, error);
}

// Why another user than root or this one could change `path`; empty when none could.
// `last` tells whether `path` is the checked path itself rather than a folder above it.
QString writableByOthers(const QString& path, const struct stat& info, bool last) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    // In a sticky folder only an entry's owner may rename or delete it, so a writable folder such
    // as a shared temporary one does not let others replace the entries below it.
    const bool stickyFolder = !last && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !stickyFolder)
        return QStringLiteral("%1 is writable by its group or by others").arg(path);
    return {};
}

// `path` (absolute, without symbolic links) and every folder above it, the root first.
QStringList pathAndFoldersAbove(const QString& path) {
    QStringList chain{QStringLiteral("/")};
    // Example "/home/u/f" gives "/", "/home", "/home/u" and "/home/u/f".
    for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1))
        chain << path.left(slash);
    if (path != QStringLiteral("/"))
        chain << path;
    return chain;
}

struct CheckedPath {
    QString path;
    struct stat info {};
};

Result<CheckedPath> checkPath(const QString& path) {
    char resolved[PATH_MAX];
    // realpath resolves symbolic links and "..", and fails with errno when the path does not
    // exist.
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::unexpected(systemError(path, errno));
    CheckedPath checked{QFile::decodeName(resolved)};
    const QStringList parts = pathAndFoldersAbove(checked.path);
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString& part = parts.at(index);
        // After the loop, `checked.info` holds the path's own status, which openFile compares with
        // the opened descriptor.
        if (::lstat(QFile::encodeName(part).constData(), &checked.info) != 0)
            return std::unexpected(systemError(part, errno));
        const bool last = index == parts.size() - 1;
        if (const QString reason = writableByOthers(part, checked.info, last); !reason.isEmpty())
            return std::unexpected(Error(reason));
    }
    return checked;
}

}  // namespace

namespace TrustedPath {

Result<QString> check(const QString& path) {
    Result<CheckedPath> checked = checkPath(path);
    if (!checked)
        return std::unexpected(checked.error());
    return std::move(checked->path);
}

Result<int> openFile(const QString& path) {
    const Result<CheckedPath> checked = checkPath(path);
    if (!checked)
        return std::unexpected(checked.error());
    const QString& real = checked->path;
    if (!S_ISREG(checked->info.st_mode))
        return std::unexpected(Error(QStringLiteral("%1 is not a regular file").arg(real)));
    // O_NOFOLLOW makes the open fail if the final component has since become a symbolic link.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(systemError(real, errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != checked->info.st_dev ||
        opened.st_ino != checked->info.st_ino) {
        ::close(fd);
        return std::unexpected(Error(QStringLiteral("%1 changed while it was checked").arg(real)));
    }
    return fd;
}

}  // namespace TrustedPath
