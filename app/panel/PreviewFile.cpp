#include "app/panel/PreviewFile.h"

#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

namespace PreviewFile {
namespace {

constexpr int kTemporaryNameAttempts = 16;

std::unexpected<Error> failure(const QString& what, int code) {
    return std::unexpected(Error(QStringLiteral("%1: %2").arg(what, qt_error_string(code)),
                                 ErrorDomain::system, code));
}

// A new file of mode 0600 in `folderFd` under a fresh name, which is returned in `name`.
FileDescriptor createTemporary(int folderFd, const QString& finalName, QByteArray& name) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = QFile::encodeName(QStringLiteral(".%1.%2").arg(finalName).arg(
            QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
        FileDescriptor fd(::openat(folderFd, name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   S_IRUSR | S_IWUSR));
        if (fd.isValid() || errno != EEXIST) {
            return fd;
        }
    }
    return FileDescriptor();
}

}  // namespace

Result<QString> folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return std::unexpected(Error(QStringLiteral("XDG_RUNTIME_DIR is not set")));
    }
    return QDir::cleanPath(runtime) + QStringLiteral("/PasteholdPreview");
}

Result<QString> write(const QString& folder, const QString& name, QByteArrayView data) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        return std::unexpected(Error(QStringLiteral("not a preview file name: %1").arg(name)));
    }
    if (Result<void> created = PrivateFolder::createRestricted(folder); !created) {
        return std::unexpected(created.error());
    }
    const FileDescriptor folderFd(::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd.isValid()) {
        return failure(folder, errno);
    }
    QByteArray temporary;
    const FileDescriptor fd = createTemporary(folderFd.get(), name, temporary);
    if (!fd.isValid()) {
        return failure(folder, errno);
    }
    const bool written = (data.isEmpty() || FileDescriptor::writeAll(fd.get(), data)) &&
                         ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0;
    const int writeError = errno;
    if (!written || ::renameat(folderFd.get(), temporary.constData(), folderFd.get(),
                               QFile::encodeName(name).constData()) != 0) {
        const int code = written ? errno : writeError;
        ::unlinkat(folderFd.get(), temporary.constData(), 0);
        return failure(folder + QLatin1Char('/') + name, code);
    }
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

}  // namespace PreviewFile
