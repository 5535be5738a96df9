/*
 * Escapes text one UTF-16 unit at a time: a unit in the control ranges is replaced by its textual
 * escape, and every other unit is copied unchanged.
 */
#include "core/PrintableText.h"

namespace PrintableText {
namespace {

// U+202A–U+202E are the embedding and override controls, and U+2066–U+2069 are the isolates.
bool isBidiControl(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool needsEscape(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029 ||
           isBidiControl(unit);
}

QString escapeOf(char16_t unit) {
    switch (unit) {
        case u'\n':
            return QStringLiteral("\\n");
        case u'\r':
            return QStringLiteral("\\r");
        case u'\t':
            return QStringLiteral("\\t");
        default:
            break;
    }
    if (unit <= 0xFF) {
        return QStringLiteral("\\x%1").arg(unsigned(unit), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    // Surrogate units never need an escape, so a surrogate pair is copied unit by unit and stays
    // whole.
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (needsEscape(unit)) {
            result += escapeOf(unit);
        } else {
            result += character;
        }
    }
    return result;
}

}  // namespace PrintableText
