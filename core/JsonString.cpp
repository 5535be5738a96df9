#include "core/JsonString.h"

namespace JsonString {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// U+FEFF in UTF-8. Qt's JSON reader drops it from the start of a string read as UTF-8, so
// it is written escaped and reads back as itself.
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// The escape of `c`, empty when it is written as itself.
QByteArrayView escapeOf(unsigned char c, Solidus solidus) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '/':
            return solidus == Solidus::escaped ? QByteArrayView("\\/") : QByteArrayView();
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

}  // namespace

void append(QByteArray& out, QStringView text, Solidus solidus) {
    // One conversion per string; runs that need no escape are copied whole.
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool byteOrderMark =
            c == 0xEF && QByteArrayView(utf8).sliced(i).startsWith(kByteOrderMark);
        const QByteArrayView escape = escapeOf(c, solidus);
        if (escape.isEmpty() && c >= 0x20 && !byteOrderMark) {
            continue;
        }
        out.append(utf8.constData() + runStart, i - runStart);
        runStart = i + 1;
        if (byteOrderMark) {
            out.append("\\ufeff");
            runStart = i + kByteOrderMark.size();
            i = runStart - 1;
        } else if (!escape.isEmpty()) {
            out.append(escape);
        } else {
            const char control[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(control, sizeof control);
        }
    }
    out.append(utf8.constData() + runStart, utf8.size() - runStart);
    out.append('"');
}

}  // namespace JsonString
