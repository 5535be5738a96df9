#include "app/ocr/OcrEngineLoader.h"

#include "core/TrustedPath.h"

#include <dlfcn.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

namespace {

// The recognition module, loaded once per process and never unloaded (Tesseract is not
// made to be unloaded).
struct OcrModule {
    CreateOcrEngineFunction create = nullptr;
    QString error;  // why it could not be loaded
};

OcrModule loadModule() {
    QStringList failures;
    for (const QString& path : OcrEngineLoader::moduleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        const Result<int> fd = TrustedPath::openFile(path);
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
