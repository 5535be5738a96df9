// Icon themes are folders any package or user may install; their index.theme says which
// folders hold icons of which sizes and which themes are inherited.
//
// The input is an index.theme for a theme "fuzz" (after the first byte, which chooses the
// size asked for). The theme has folders named 16, 24x24, 48, scalable and apps/32 holding
// "edit-copy", hicolor has one too, and an unthemed icon lies beside them.
//
// Asserted for every input: a lookup ends (inherited themes may loop); it finds a file that
// exists, named after the icon; a name holding "/" or starting with "." finds nothing.
#include "platform/xdg/IconTheme.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    FUZZ_CHECK(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "cannot write %s", qPrintable(path));
}

// The theme folders, made once; only index.theme changes from input to input.
const QString& root() {
    static QTemporaryDir temporary;
    static const QString path = [] {
        const QString base = temporary.path();
        for (const char* folder : {"16", "24x24", "48", "scalable", "apps/32"}) {
            writeFile(base + "/icons/fuzz/" + folder + "/edit-copy.png", "png");
        }
        writeFile(base + "/icons/fuzz/48/fuzz-only.png", "png");
        writeFile(base + "/icons/hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=22\n[22]\nSize=22\n");
        writeFile(base + "/icons/hicolor/22/hicolor-only.png", "png");
        writeFile(base + "/pixmaps/unthemed.png", "png");
        return base;
    }();
    return path;
}

void checkFound(const QString& path, const QString& name) {
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    FUZZ_CHECK(info.isFile(), "found %s, which is not a file", qPrintable(path));
    FUZZ_CHECK(info.completeBaseName() == name, "found %s for %s", qPrintable(path),
               qPrintable(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const int wanted = int(input.byte()) - 8;
    writeFile(root() + "/icons/fuzz/index.theme", input.rest());

    const IconTheme theme(QStringLiteral("fuzz"), {root() + "/icons"}, {root() + "/pixmaps"});
    for (const char* name : {"edit-copy", "fuzz-only", "hicolor-only", "unthemed", "missing"}) {
        checkFound(theme.iconPath(QString::fromLatin1(name), wanted), QString::fromLatin1(name));
    }
    for (const char* name : {"../fuzz/48/edit-copy", ".hidden", "apps/edit-copy", ""}) {
        FUZZ_CHECK(theme.iconPath(QString::fromLatin1(name), wanted).isEmpty(),
                   "the name \"%s\" found an icon", name);
    }
    return 0;
}
