/*
 * Writes preview files into one per-user folder and deletes them again, working through a
 * descriptor of that folder so that each later step acts on the folder that was opened and
 * checked. `write` puts the bytes into a fresh temporary name in that folder, sets its mode and
 * renames it over the final name. `remove` deletes one name, and `clear` deletes only the names
 * that `write` makes, including its temporaries. Any failure becomes an Error that carries the
 * path and the errno text.
 */
#include "app/panel/PreviewFile.h"

#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>

namespace PreviewFile {
namespace {

// A name clash (EEXIST) leads to another try with new random digits, up to this many; every other
// error ends the loop at once.
constexpr int kTemporaryNameAttempts = 16;

// Builds the message "what: <system text for code>" and keeps the errno value in the system
// domain, so callers can pass errno straight in.
std::unexpected<Error> failure(const QString& what, int code) {
    return std::unexpected(Error(QStringLiteral("%1: %2").arg(what, qt_error_string(code)),
                                 ErrorDomain::system, code));
}

// A new file of mode 0600 in `folderFd` under a fresh name, which is returned in `name`.
FileDescriptor createTemporary(int folderFd, const QString& finalName, QByteArray& name) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        // The name is ".<finalName>.<16 lowercase hex digits>", zero-padded to width 16. It starts
        // with a dot, so isFileName rejects it as a target, and it matches the optional suffix
        // that isWrittenName accepts.
        name = QFile::encodeName(QStringLiteral(".%1.%2").arg(finalName).arg(
            QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
        // O_CREAT with O_EXCL only ever makes a new entry: an existing file or symbolic link at
        // the name fails with EEXIST and is never opened or followed.
        FileDescriptor fd(::openat(folderFd, name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   S_IRUSR | S_IWUSR));
        // Returns on success or on any error other than a clash, leaving errno for the caller's
        // failure(). After the last clash it falls through with errno still EEXIST.
        if (fd.isValid() || errno != EEXIST) {
            return fd;
        }
    }
    return FileDescriptor();
}

// Rejects the empty name, anything with a slash (so no path can leave the folder) and every dot
// name, which covers ".", "..", hidden files and the temporaries.
bool isFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.startsWith(QLatin1Char('.'));
}

// What `write` names its files and their temporaries.
bool isWrittenName(const QString& name) {
    // Compiled once. It matches "clip-12.png" and also ".clip-12.png." followed by 16 hex digits,
    // which is a temporary of that file.
    static const QRegularExpression written(
        QStringLiteral("^\\.?clip-[0-9]+\\.[A-Za-z0-9]+(\\.[0-9a-f]{16})?$"));
    return written.match(name).hasMatch();
}

FileDescriptor openFolder(const QString& folder) {
    // O_DIRECTORY makes the call fail for anything that is not a folder, and O_NOFOLLOW makes it
    // fail when the last part of the path is a symbolic link.
    return FileDescriptor(::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Every name in the folder open as `folderFd`; the descriptor stays open and unmoved.
Result<QStringList> entryNames(int folderFd, const QString& folder) {
    // readdir works on a duplicate, so the closedir below closes only the copy and `folderFd`
    // stays usable for unlinkat. If the dup fails, fdopendir gets -1 and the errno is reported.
    DIR* listing = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        return failure(folder, errno);
    }
    QStringList names;
    // The list also holds "." and ".."; neither matches isWrittenName.
    while (const dirent* entry = ::readdir(listing)) {
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

}  // namespace

Result<QString> folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is refused just like a missing one.
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return std::unexpected(Error(QStringLiteral("XDG_RUNTIME_DIR is not set")));
    }
    return QDir::cleanPath(runtime) + QStringLiteral("/PasteholdPreview");
}

Result<QString> write(const QString& folder, const QString& name, QByteArrayView data) {
    if (!isFileName(name)) {
        return std::unexpected(Error(QStringLiteral("not a preview file name: %1").arg(name)));
    }
    // The folder is created or tightened before it is opened, so the descriptor refers to the
    // restricted folder.
    if (Result<void> created = PrivateFolder::createRestricted(folder); !created) {
        return std::unexpected(created.error());
    }
    const FileDescriptor folderFd = openFolder(folder);
    if (!folderFd.isValid()) {
        return failure(folder, errno);
    }
    QByteArray temporary;
    const FileDescriptor fd = createTemporary(folderFd.get(), name, temporary);
    if (!fd.isValid()) {
        return failure(folder, errno);
    }
    // Empty data skips the write and leaves an empty file. fchmod then sets exactly 0600, whatever
    // the umask removed when the file was created.
    const bool written = (data.isEmpty() || FileDescriptor::writeAll(fd.get(), data)) &&
                         ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0;
    // Saved here because renameat below may overwrite errno.
    const int writeError = errno;
    // renameat replaces any existing entry of the final name in one step, including a symbolic
    // link, which is swapped out and never followed.
    if (!written || ::renameat(folderFd.get(), temporary.constData(), folderFd.get(),
                               QFile::encodeName(name).constData()) != 0) {
        // A write failure reports the saved errno and a rename failure reports the rename's own.
        // Either way the temporary is then unlinked, so no partial file stays behind.
        const int code = written ? errno : writeError;
        ::unlinkat(folderFd.get(), temporary.constData(), 0);
        return failure(folder + QLatin1Char('/') + name, code);
    }
    // The returned path uses the cleaned folder, as folder() does.
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

Result<void> remove(const QString& folder, const QString& name) {
    if (!isFileName(name)) {
        return std::unexpected(Error(QStringLiteral("not a preview file name: %1").arg(name)));
    }
    const FileDescriptor folderFd = openFolder(folder);
    if (!folderFd.isValid()) {
        // A missing folder holds no file, so there is nothing to remove and the call succeeds.
        return errno == ENOENT ? Result<void>() : failure(folder, errno);
    }
    // Without AT_REMOVEDIR, unlinkat fails on a folder, and that failure is reported. ENOENT alone
    // counts as success.
    if (::unlinkat(folderFd.get(), QFile::encodeName(name).constData(), 0) != 0 &&
        errno != ENOENT) {
        return failure(folder + QLatin1Char('/') + name, errno);
    }
    return {};
}

Result<void> clear(const QString& folder) {
    const FileDescriptor folderFd = openFolder(folder);
    if (!folderFd.isValid()) {
        return errno == ENOENT ? Result<void>() : failure(folder, errno);
    }
    struct stat status {};
    // fstat on the open descriptor checks the very folder that will be listed, not whatever the
    // path names later.
    if (::fstat(folderFd.get(), &status) != 0) {
        return failure(folder, errno);
    }
    if (status.st_uid != ::getuid()) {
        return failure(folder, EPERM);
    }
    const Result<QStringList> names = entryNames(folderFd.get(), folder);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const QString& name : *names) {
        const QByteArray encoded = QFile::encodeName(name);
        struct stat entry {};
        // AT_SYMLINK_NOFOLLOW gives the type of the entry itself, so a link is removed and its
        // target is left alone. Folders and other types are kept, and a failed unlink is ignored.
        if (isWrittenName(name) &&
            ::fstatat(folderFd.get(), encoded.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode))) {
            ::unlinkat(folderFd.get(), encoded.constData(), 0);
        }
    }
    return {};
}

}  // namespace PreviewFile
