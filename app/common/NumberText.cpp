/*
 * Parses strict decimal numbers with std::from_chars after turning the text into Latin-1 bytes and
 * dropping one leading "+". Both parsers reject empty text, trailing characters and values out of
 * range.
 */
#include "app/common/NumberText.h"

#include <QByteArray>
#include <QString>
#include <charconv>

namespace {

// std::from_chars takes no "+"; strip one, as long as a digit or a letter follows it.
std::optional<QByteArray> withoutPlus(QStringView text) {
    // Characters outside Latin-1 become "?", which no number contains.
    QByteArray bytes = text.toString().toLatin1();
    if (!bytes.isEmpty() && bytes.front() == '+') {
        bytes.remove(0, 1);
        // A second sign after "+" is rejected, so "+-5" and "++5" fail while "+5" becomes "5"; a
        // lone "+" leaves nothing and fails too.
        if (bytes.isEmpty() || bytes.front() == '-' || bytes.front() == '+') {
            return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace

namespace NumberText {

std::optional<int64_t> toInt64(QStringView text) {
    const std::optional<QByteArray> bytes = withoutPlus(text);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    const char* begin = bytes->constData();
    const char* end = begin + bytes->size();
    int64_t value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value, 10);
    // stop != end rejects trailing text such as "12x"; out-of-range input such as
    // 9223372036854775808 sets ec instead.
    if (ec != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> toDouble(QStringView text) {
    const std::optional<QByteArray> bytes = withoutPlus(text);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    const char* begin = bytes->constData();
    const char* end = begin + bytes->size();
    double value = 0;
    // The general format accepts fixed and exponent forms as well as "inf" and "nan", but not
    // hexadecimal.
    const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace NumberText
