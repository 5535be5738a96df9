/*
 * Makes private folders by walking the cleaned path one component at a time with stat and mkdir.
 * The restricted variant then opens the last component without following links and tightens its
 * mode through that descriptor. `createRestricted` relies on `create` for every parent, so that
 * call must succeed first.
 */
#include "core/PrivateFolder.h"

#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace PrivateFolder {
namespace {

std::unexpected<Error> failure(const QString& folder, int code) {
    return std::unexpected(
        Error(QStringLiteral("cannot create the folder %1: %2").arg(folder, qt_error_string(code)),
              ErrorDomain::system, code));
}

}  // namespace

Result<void> create(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    // Starts at 1 so that the leading slash of an absolute path does not yield an empty first
    // prefix. For "/a/b" the prefixes are "/a", then "/a/b".
    for (qsizetype from = 1;;) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        const QByteArray name = QFile::encodeName(prefix);
        struct stat status {};
        if (::stat(name.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                return failure(prefix, ENOTDIR);
            }
        } else if (errno != ENOENT ||
                   (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)) {
            return failure(prefix, errno);
        }
        if (slash < 0) {
            return {};
        }
        from = slash + 1;
    }
}

Result<void> createRestricted(const QString& folder) {
    if (auto created = create(folder); !created) {
        return created;
    }
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link. The mode is then
    // checked and changed on this descriptor, so the folder changed is the one that was checked.
    const FileDescriptor fd(::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0) {
        return failure(folder, errno);
    }
    // Only group or other bits trigger the change, so a folder already at 0700 or tighter (0500,
    // say) keeps its mode.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.get(), S_IRWXU) != 0) {
        return failure(folder, errno);
    }
    return {};
}

}  // namespace PrivateFolder
