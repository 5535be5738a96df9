/*
 * Turns a clipboard type identifier into a readable name. A fixed table answers for the
 * identifiers the core defines, and anything else that contains a slash is looked up in Qt's MIME
 * database, whose description comes back with its first letter raised.
 */
#include "core/TypeDescription.h"

#include "core/PasteboardTypes.h"

#include <QHash>
#include <QMimeDatabase>

namespace {

// The type identifiers that clips carry on every platform, named as a file manager names
// the matching MIME types.
const QHash<QString, QString>& knownNames() {
    // A function-local static, so the table is built once on first call; C++ initialises it
    // exactly once even with concurrent callers.
    static const QHash<QString, QString> names{
        {PasteboardTypes::plainText, QStringLiteral("Plain text")},
        {PasteboardTypes::rtf, QStringLiteral("RTF document")},
        {PasteboardTypes::rtfd, QStringLiteral("RTF document with attachments")},
        {PasteboardTypes::html, QStringLiteral("HTML text")},
        {PasteboardTypes::png, QStringLiteral("PNG image")},
        {PasteboardTypes::tiff, QStringLiteral("TIFF image")},
        {PasteboardTypes::jpeg, QStringLiteral("JPEG image")},
        {PasteboardTypes::heic, QStringLiteral("HEIC image")},
        {PasteboardTypes::heif, QStringLiteral("HEIF image")},
        {PasteboardTypes::fileURL, QStringLiteral("File URL")},
        {PasteboardTypes::url, QStringLiteral("URL")},
    };
    return names;
}

QString capitalized(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

std::optional<QString> mimeDescription(const QString& type) {
    // Without a slash the type cannot be a MIME name, so the database is never asked and the
    // result is absent.
    if (!type.contains(u'/')) {
        return std::nullopt;
    }
    // Only the part before the first ';' counts, trimmed: "text/plain; charset=utf-8" is looked up
    // as "text/plain".
    const QString name = type.section(u';', 0, 0).trimmed();
    const QMimeType mime = QMimeDatabase().mimeTypeForName(name);
    // An unknown name gives an invalid type, and a known one may have no description; both give
    // absent rather than an empty name.
    if (!mime.isValid() || mime.comment().isEmpty()) {
        return std::nullopt;
    }
    return capitalized(mime.comment());
}

}  // namespace

std::optional<QString> TypeDescription::of(const QString& type) {
    const auto known = knownNames().constFind(type);
    if (known != knownNames().constEnd()) {
        return *known;
    }
    return mimeDescription(type);
}
