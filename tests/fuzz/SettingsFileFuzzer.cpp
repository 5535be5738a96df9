// The settings file is edited by hand and by other programs: any bytes at all.
//
// Asserted for every input, written to a settings file:
// - a file the reader accepts can be written back: an update that changes nothing
//   succeeds without keeping the file aside as corrupt;
// - what is written back reads as the same values, and writing those again gives the same
//   bytes;
// - a file the reader refuses reads as empty and is kept aside before it is replaced.
#include "app/settings/SettingsFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// In memory where the system offers it: every write is synced to disk, and a disk shared
// with other work makes that the whole cost of an input.
const QDir& folder() {
    static QTemporaryDir temporary(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/brimwell-fuzz-XXXXXX")
                                       : QDir::tempPath() +
                                             QStringLiteral("/brimwell-fuzz-XXXXXX"));
    static const QDir dir(temporary.path());
    return dir;
}

QStringList keptCopies() {
    return folder().entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "cannot write the settings file");
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), "cannot read the settings file back");
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (qInstallMessageHandler(discardMessages), true);
    (void)quiet;
    const QString path = folder().filePath(QStringLiteral("settings.json"));
    for (const QString& copy : keptCopies()) {
        QFile::remove(folder().filePath(copy));
    }
    writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    // A fresh object per input: nothing is remembered from the previous one.
    const QVariantMap before = SettingsFile(path).values();
    SettingsFile file(path);
    const Result<void> written = file.update([](QVariantMap&) { return true; });
    const bool keptAside = !keptCopies().isEmpty();
    FUZZ_CHECK(written.has_value() || keptAside,
               "a settings file the reader accepts cannot be written back: %s",
               qPrintable(written.error().message));
    FUZZ_CHECK(written.has_value(), "a corrupt settings file cannot be replaced: %s",
               qPrintable(written.error().message));
    FUZZ_CHECK(!keptAside || before.isEmpty(), "a file kept aside as corrupt had values");

    const QByteArray first = readFile(path);
    const QVariantMap after = SettingsFile(path).values();
    FUZZ_CHECK(after == before, "values changed when written back");
    FUZZ_CHECK(file.update([](QVariantMap&) { return true; }).has_value(),
               "written values cannot be written again");
    FUZZ_CHECK(readFile(path) == first, "writing the same values twice gave other bytes");
    return 0;
}
