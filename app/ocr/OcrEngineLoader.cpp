#include "app/ocr/OcrEngineLoader.h"

#include "core/TrustedPath.h"

#include <dlfcn.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <memory>

namespace {

// The recognition module, loaded once per process and never unloaded (Tesseract is not
// made to be unloaded).
struct OcrModule {
    CreateOcrEngineFunction create = nullptr;
    QString error;  // why it could not be loaded
};

// Offers each candidate module that exists and that no other user could have written,
// opened, to `use` until it takes one (returns true); `use` leaves the descriptor open. The
// reasons the others were not taken are added to `failures`.
template <typename Use>
void offerCandidates(QStringList& failures, Use use) {
    bool anyExists = false;
    for (const QString& path : OcrEngineLoader::moduleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        anyExists = true;
        const Result<int> fd = TrustedPath::openFile(path);
        if (!fd) {
            failures << QStringLiteral("%1 not loaded: %2").arg(path, fd.error().message);
            continue;
        }
        const bool taken = use(*fd, path);
        ::close(*fd);
        if (taken)
            return;
    }
    if (!anyExists)
        failures << QStringLiteral("no recognition module at %1")
                        .arg(OcrEngineLoader::moduleCandidates().join(QStringLiteral(" or ")));
}

OcrModule loadModule() {
    OcrModule loaded;
    QStringList failures;
    offerCandidates(failures, [&](int fd, const QString& path) {
        // Loaded through the descriptor, so that the file loaded is the one checked.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
        void* handle = dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failures << QString::fromLocal8Bit(dlerror());
            return false;
        }
        if (void* create = dlsym(handle, createOcrEngineSymbol)) {
            loaded.create = reinterpret_cast<CreateOcrEngineFunction>(create);
            return true;
        }
        failures
            << QStringLiteral("%1 has no %2").arg(path, QLatin1StringView(createOcrEngineSymbol));
        dlclose(handle);
        return false;
    });
    if (!loaded.create)
        loaded.error = failures.join(QStringLiteral("; "));
    return loaded;
}

// Why the last attempt to create an engine failed; empty when it succeeded or none was made.
struct LastFailure {
    QMutex mutex;
    QString reason;

    void set(const QString& failure) {
        const QMutexLocker lock(&mutex);
        reason = failure;
    }
    QString get() {
        const QMutexLocker lock(&mutex);
        return reason;
    }
};

LastFailure& lastFailure() {
    static LastFailure failure;
    return failure;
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
    if (!loaded.create) {
        lastFailure().set(loaded.error);
        return std::unexpected(Error(loaded.error));
    }
    auto created = loaded.create(tessdataPath());
    if (!created) {
        lastFailure().set(created.error().message);
        return std::unexpected(created.error());
    }
    lastFailure().set({});
    engine = std::move(*created);
    return engine.get();
}

QString unavailableReason() {
    if (QString failure = lastFailure().get(); !failure.isEmpty())
        return failure;
    QStringList failures;
    bool found = false;
    offerCandidates(failures, [&](int, const QString&) {
        found = true;
        return true;
    });
    if (!found)
        return failures.join(QStringLiteral("; "));
    if (tessdataPath().isEmpty())
        return QStringLiteral("no English model data (eng.traineddata) in %1")
            .arg(modelFolders().join(QStringLiteral(" or ")));
    return {};
}

QStringList moduleCandidates() {
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString name = QStringLiteral(BRIMWELL_OCR_MODULE_NAME);
    return {QFileInfo(executable).dir().filePath(name),
            QDir(QStringLiteral(BRIMWELL_OCR_MODULE_INSTALL_DIR)).filePath(name)};
}

QStringList modelFolders() {
    QStringList folders{QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")};
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        folders.prepend(prefix);
    return folders;
}

QString tessdataPath() {
    for (const QString& folder : modelFolders()) {
        if (!folder.isEmpty() &&
            QFileInfo(QDir(folder).filePath(QStringLiteral("eng.traineddata"))).isFile())
            return folder;
    }
    return {};
}

}  // namespace OcrEngineLoader
