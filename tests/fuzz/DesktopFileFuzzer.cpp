// Desktop entries and icon-theme indexes are files any program or package may install.
//
// Asserted for every input, written to a file:
// - every key is "Group/Key" and ends in its key, no key or value holds a line break, and
//   values are trimmed;
// - the size limit is exact: a file of exactly `maxBytes` is read, one byte over is not.
#include "platform/xdg/DesktopFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

bool trimmed(const QString& text) {
    return text == text.trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("entry.desktop"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
               "cannot write the file");
    file.close();

    const QHash<QString, QString> values = DesktopFile::read(path, qint64(size));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FUZZ_CHECK(it.key().contains(u'/'), "a key has no group part");
        FUZZ_CHECK(!it.key().contains(u'\n') && !it.value().contains(u'\n'),
                   "a key or value holds a line break");
        FUZZ_CHECK(!it.key().back().isSpace() && trimmed(it.value()),
                   "a key or value ends in white space");
    }
    if (size > 0) {
        FUZZ_CHECK(DesktopFile::read(path, qint64(size) - 1).isEmpty(),
                   "a file larger than the limit was read");
    }
    return 0;
}
