#include "app/ocr/OcrEngineLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The recognition module, loaded once per process and never unloaded (Tesseract is not
// made to be unloaded).
struct OcrModule {
    CreateOcrEngineFunction create = nullptr;
    QString error;  // why it could not be loaded
};

Error systemError(const QString& path, int error) {
    return Error(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                 ErrorDomain::system, error);
}

// Why another user than root or this one could have written `path`; empty when none could.
// A root-owned sticky folder such as /tmp, higher up than the file's own folder
// (`farAncestor`), is writable by all, but no one may rename or remove what others keep in
// it, and the folders below it are checked in turn.
QString writableByOthers(const QString& path, const struct stat& info, bool farAncestor) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    const bool rootStickyFolder =
        farAncestor && S_ISDIR(info.st_mode) && info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !rootStickyFolder)
        return QStringLiteral("%1 is writable by its group or by others").arg(path);
    return {};
}

// `path` (absolute, without symbolic links) and every folder above it, the root first.
QStringList pathAndFoldersAbove(const QString& path) {
    QStringList chain{QStringLiteral("/")};
    for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1))
        chain << path.left(slash);
    chain << path;
    return chain;
}

OcrModule loadModule() {
    QStringList failures;
    for (const QString& path : OcrEngineLoader::moduleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        const Result<int> fd = OcrEngineLoader::openTrustedFile(path);
        if (!fd) {
            failures << QStringLiteral("%1 not loaded: %2").arg(path, fd.error().message);
            continue;
        }
        // Loaded through the descriptor, so that the file loaded is the one checked.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(*fd);
        void* handle = dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL);
        ::close(*fd);
        if (!handle) {
            failures << QString::fromLocal8Bit(dlerror());
            continue;
        }
        if (void* create = dlsym(handle, createOcrEngineSymbol))
            return {reinterpret_cast<CreateOcrEngineFunction>(create), {}};
        failures
            << QStringLiteral("%1 has no %2").arg(path, QLatin1StringView(createOcrEngineSymbol));
        dlclose(handle);
    }
    if (failures.isEmpty())
        failures << QStringLiteral("no recognition module at %1")
                        .arg(OcrEngineLoader::moduleCandidates().join(QStringLiteral(" or ")));
    return {nullptr, failures.join(QStringLiteral("; "))};
}

const OcrModule& module() {
    static const OcrModule loaded = loadModule();
    return loaded;
}

}  // namespace

namespace OcrEngineLoader {

Result<OcrEngine*> engineForCurrentThread() {
    thread_local std::unique_ptr<OcrEngine> engine;
    if (engine)
        return engine.get();
    const OcrModule& loaded = module();
    if (!loaded.create)
        return std::unexpected(Error(loaded.error));
    auto created = loaded.create(tessdataPath());
    if (!created)
        return std::unexpected(created.error());
    engine = std::move(*created);
    return engine.get();
}

QStringList moduleCandidates() {
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString name = QStringLiteral(BRIMWELL_OCR_MODULE_NAME);
    return {QFileInfo(executable).dir().filePath(name),
            QDir(QStringLiteral(BRIMWELL_OCR_MODULE_INSTALL_DIR)).filePath(name)};
}

Result<int> openTrustedFile(const QString& path) {
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::unexpected(systemError(path, errno));
    const QString real = QFile::decodeName(resolved);
    struct stat checked {};
    const QStringList parts = pathAndFoldersAbove(real);
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString& part = parts.at(index);
        if (::lstat(QFile::encodeName(part).constData(), &checked) != 0)
            return std::unexpected(systemError(part, errno));
        const bool farAncestor = index < parts.size() - 2;
        if (const QString reason = writableByOthers(part, checked, farAncestor); !reason.isEmpty())
            return std::unexpected(Error(reason));
    }
    if (!S_ISREG(checked.st_mode))
        return std::unexpected(Error(QStringLiteral("%1 is not a regular file").arg(real)));
    const int fd = ::open(resolved, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(systemError(real, errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev ||
        opened.st_ino != checked.st_ino) {
        ::close(fd);
        return std::unexpected(Error(QStringLiteral("%1 changed while it was checked").arg(real)));
    }
    return fd;
}

QString tessdataPath() {
    const QStringList candidates = {qEnvironmentVariable("TESSDATA_PREFIX"),
                                    QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")};
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() &&
            QFileInfo(QDir(folder).filePath(QStringLiteral("eng.traineddata"))).isFile())
            return folder;
    }
    return {};
}

}  // namespace OcrEngineLoader
