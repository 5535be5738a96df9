#include "core/SyncJsonReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char* kindName(SyncJsonReader::Kind kind) {
    switch (kind) {
        case SyncJsonReader::Kind::object:
            return "an object";
        case SyncJsonReader::Kind::array:
            return "an array";
        case SyncJsonReader::Kind::string:
            return "a string";
        case SyncJsonReader::Kind::number:
            return "a number";
        case SyncJsonReader::Kind::boolean:
            return "a boolean";
        case SyncJsonReader::Kind::null:
            return "null";
    }
    return "a value";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6))).append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)))
            .append(char(0x80 | ((cp >> 6) & 0x3F)))
            .append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)))
            .append(char(0x80 | ((cp >> 12) & 0x3F)))
            .append(char(0x80 | ((cp >> 6) & 0x3F)))
            .append(char(0x80 | (cp & 0x3F)));
    }
}

// Whether any byte of `word` is below `n` (n at most 0x80).
constexpr bool hasByteBelow(uint64_t word, uint8_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    return ((word - kOnes * n) & ~word & kHighBits) != 0;
}

// Where the run of string bytes that need no attention (no quote, backslash or control
// character) starting at `pos` ends. Looks at eight bytes at a time: Base64 data and long
// texts make up most of a file.
qsizetype plainRunEnd(QByteArrayView text, qsizetype pos) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const char* data = text.data();
    const qsizetype size = text.size();
    while (size - pos >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + pos, 8);
        if (hasByteBelow(word, 0x20) || hasByteBelow(word ^ (kOnes * '"'), 1) ||
            hasByteBelow(word ^ (kOnes * '\\'), 1)) {
            break;
        }
        pos += 8;
    }
    while (pos < size) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '"' || c == '\\' || c < 0x20) {
            break;
        }
        ++pos;
    }
    return pos;
}

// A number's text for a message, shortened: a hostile number may be megabytes long.
QString shown(QByteArrayView number) {
    constexpr qsizetype kMax = 40;
    if (number.size() <= kMax) {
        return QString::fromLatin1(number);
    }
    return QString::fromLatin1(number.first(kMax)) + QStringLiteral("…");
}

}  // namespace

SyncJsonReader::SyncJsonReader(QByteArrayView text, int maxDepth)
    : text_(text), maxDepth_(maxDepth) {}

Result<void> SyncJsonReader::checkUtf8(QByteArrayView text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (size - i >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The sequence length, the lead byte's payload bits and the smallest code point
        // that needs this length (anything below is an overlong form).
        int length = 0;
        char32_t cp = 0;
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            smallest = 0x10000;
        }
        bool valid = length > 0 && size - i >= length;
        for (int k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!valid || cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::unexpected(Error(QStringLiteral("not valid UTF-8 at byte %1").arg(i)));
        }
        i += length;
    }
    return {};
}

Result<SyncJsonReader::Kind> SyncJsonReader::peek() {
    skipWhitespace();
    if (pos_ < text_.size()) {
        switch (text_[pos_]) {
            case '{':
                return Kind::object;
            case '[':
                return Kind::array;
            case '"':
                return Kind::string;
            case 't':
            case 'f':
                return Kind::boolean;
            case 'n':
                return Kind::null;
            default:
                if (text_[pos_] == '-' || isDigit(text_[pos_])) {
                    return Kind::number;
                }
        }
    }
    return std::unexpected(unexpectedHere());
}

Result<void> SyncJsonReader::beginObject() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::object) {
        return std::unexpected(typeError("an object", *kind));
    }
    return enter();
}

Result<std::optional<QByteArrayView>> SyncJsonReader::nextKey(bool first) {
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        --depth_;
        return std::nullopt;
    }
    if (!first) {
        if (auto comma = expect(','); !comma) {
            return std::unexpected(comma.error());
        }
        skipWhitespace();
    }
    if (pos_ >= text_.size() || text_[pos_] != '"') {
        return std::unexpected(unexpectedHere());
    }
    auto key = scanString();
    if (!key) {
        return std::unexpected(key.error());
    }
    skipWhitespace();
    if (auto colon = expect(':'); !colon) {
        return std::unexpected(colon.error());
    }
    return *key;
}

Result<void> SyncJsonReader::beginArray() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::array) {
        return std::unexpected(typeError("an array", *kind));
    }
    return enter();
}

Result<bool> SyncJsonReader::nextElement(bool first) {
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first) {
        if (auto comma = expect(','); !comma) {
            return std::unexpected(comma.error());
        }
    }
    return true;
}

Result<QString> SyncJsonReader::readString() {
    auto bytes = readUtf8String();
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return QString::fromUtf8(*bytes);
}

Result<QByteArrayView> SyncJsonReader::readUtf8String() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::string) {
        return std::unexpected(typeError("a string", *kind));
    }
    return scanString();
}

Result<bool> SyncJsonReader::readBool() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::boolean) {
        return std::unexpected(typeError("a boolean", *kind));
    }
    const bool value = text_[pos_] == 't';
    if (auto literal = expectLiteral(value ? "true" : "false"); !literal) {
        return std::unexpected(literal.error());
    }
    return value;
}

Result<void> SyncJsonReader::readNull() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::null) {
        return std::unexpected(typeError("null", *kind));
    }
    return expectLiteral("null");
}

Result<int64_t> SyncJsonReader::readInteger() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::number) {
        return std::unexpected(typeError("an integer", *kind));
    }
    auto number = scanNumber();
    if (!number) {
        return std::unexpected(number.error());
    }
    const char* first = number->text.data();
    const char* last = first + number->text.size();
    if (number->integral) {
        int64_t value = 0;
        if (std::from_chars(first, last, value).ec != std::errc()) {
            return std::unexpected(
                Error(QStringLiteral("integer out of range: %1").arg(shown(number->text))));
        }
        return value;
    }
    // A fraction or an exponent is accepted when the value is still a whole number.
    double value = 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::from_chars(first, last, value).ec != std::errc() || value != std::trunc(value) ||
        value < -kLimit || value >= kLimit) {
        return std::unexpected(
            Error(QStringLiteral("expected an integer, found %1").arg(shown(number->text))));
    }
    return static_cast<int64_t>(value);
}

Result<double> SyncJsonReader::readDouble() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    if (*kind != Kind::number) {
        return std::unexpected(typeError("a number", *kind));
    }
    auto number = scanNumber();
    if (!number) {
        return std::unexpected(number.error());
    }
    double value = 0;
    const char* first = number->text.data();
    if (std::from_chars(first, first + number->text.size(), value).ec != std::errc() ||
        !std::isfinite(value)) {
        return std::unexpected(
            Error(QStringLiteral("number out of range: %1").arg(shown(number->text))));
    }
    return value;
}

Result<void> SyncJsonReader::skipValue() {
    auto kind = peek();
    if (!kind) {
        return std::unexpected(kind.error());
    }
    switch (*kind) {
        case Kind::object: {
            if (auto begun = beginObject(); !begun) {
                return begun;
            }
            for (bool first = true;; first = false) {
                auto key = nextKey(first);
                if (!key) {
                    return std::unexpected(key.error());
                }
                if (!*key) {
                    return {};
                }
                if (auto skipped = skipValue(); !skipped) {
                    return skipped;
                }
            }
        }
        case Kind::array: {
            if (auto begun = beginArray(); !begun) {
                return begun;
            }
            for (bool first = true;; first = false) {
                auto more = nextElement(first);
                if (!more) {
                    return std::unexpected(more.error());
                }
                if (!*more) {
                    return {};
                }
                if (auto skipped = skipValue(); !skipped) {
                    return skipped;
                }
            }
        }
        case Kind::string: {
            auto string = scanString();
            return string ? Result<void>() : std::unexpected(string.error());
        }
        case Kind::number: {
            auto number = scanNumber();
            return number ? Result<void>() : std::unexpected(number.error());
        }
        case Kind::boolean: {
            auto value = readBool();
            return value ? Result<void>() : std::unexpected(value.error());
        }
        case Kind::null:
            return readNull();
    }
    return {};
}

Result<void> SyncJsonReader::finish() {
    skipWhitespace();
    if (pos_ < text_.size()) {
        return std::unexpected(syntaxError(QStringLiteral("unexpected data after the JSON value")));
    }
    return {};
}

void SyncJsonReader::skipWhitespace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return;
        }
        ++pos_;
    }
}

Result<void> SyncJsonReader::expect(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return {};
    }
    return std::unexpected(unexpectedHere());
}

Result<void> SyncJsonReader::enter() {
    if (depth_ >= maxDepth_) {
        return std::unexpected(
            syntaxError(QStringLiteral("nesting deeper than %1 levels").arg(maxDepth_)));
    }
    ++depth_;
    ++pos_;
    return {};
}

Result<SyncJsonReader::NumberToken> SyncJsonReader::scanNumber() {
    const qsizetype start = pos_;
    const auto digitHere = [this] { return pos_ < text_.size() && isDigit(text_[pos_]); };
    const auto at = [this](char c) { return pos_ < text_.size() && text_[pos_] == c; };
    const auto skipDigits = [&] {
        while (digitHere()) {
            ++pos_;
        }
    };
    bool integral = true;
    if (at('-')) {
        ++pos_;
    }
    if (at('0')) {
        ++pos_;
    } else if (digitHere()) {
        skipDigits();
    } else {
        return std::unexpected(unexpectedHere());
    }
    if (at('.')) {
        integral = false;
        ++pos_;
        if (!digitHere()) {
            return std::unexpected(unexpectedHere());
        }
        skipDigits();
    }
    if (at('e') || at('E')) {
        integral = false;
        ++pos_;
        if (at('+') || at('-')) {
            ++pos_;
        }
        if (!digitHere()) {
            return std::unexpected(unexpectedHere());
        }
        skipDigits();
    }
    return NumberToken{text_.sliced(start, pos_ - start), integral};
}

Result<QByteArrayView> SyncJsonReader::scanString() {
    const char* data = text_.data();
    const qsizetype size = text_.size();
    const qsizetype start = ++pos_;  // past the opening quote
    bool escaped = false;
    for (;;) {
        pos_ = plainRunEnd(text_, pos_);
        if (pos_ >= size) {
            return std::unexpected(syntaxError(QStringLiteral("unterminated string")));
        }
        const char c = data[pos_];
        if (c == '"') {
            ++pos_;
            return escaped ? QByteArrayView(scratch_)
                           : QByteArrayView(data + start, pos_ - 1 - start);
        }
        if (c != '\\') {
            return std::unexpected(syntaxError(QStringLiteral("control character in a string")));
        }
        if (!escaped) {
            escaped = true;
            scratch_.clear();
            scratch_.append(data + start, pos_ - start);
        }
        if (++pos_ >= size) {
            return std::unexpected(syntaxError(QStringLiteral("unterminated string")));
        }
        const char escape = data[pos_++];
        char32_t decoded = 0;
        switch (escape) {
            case '"':
            case '\\':
            case '/':
                decoded = escape;
                break;
            case 'b':
                decoded = '\b';
                break;
            case 'f':
                decoded = '\f';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            case 'u': {
                auto cp = scanUnicodeEscape();
                if (!cp) {
                    return std::unexpected(cp.error());
                }
                decoded = *cp;
                break;
            }
            default:
                --pos_;
                return std::unexpected(syntaxError(QStringLiteral("invalid escape")));
        }
        appendUtf8(scratch_, decoded);
        const qsizetype runStart = pos_;
        pos_ = plainRunEnd(text_, pos_);
        scratch_.append(data + runStart, pos_ - runStart);
    }
}

Result<char32_t> SyncJsonReader::scanUnicodeEscape() {
    const auto hex4 = [this]() -> std::optional<char32_t> {
        if (text_.size() - pos_ < 4) {
            return std::nullopt;
        }
        uint32_t value = 0;
        const char* first = text_.data() + pos_;
        auto [end, ec] = std::from_chars(first, first + 4, value, 16);
        if (ec != std::errc() || end != first + 4) {
            return std::nullopt;
        }
        pos_ += 4;
        return value;
    };
    const auto high = hex4();
    if (!high) {
        return std::unexpected(syntaxError(QStringLiteral("invalid \\u escape")));
    }
    if (*high < 0xD800 || *high > 0xDFFF) {
        return *high;
    }
    if (*high <= 0xDBFF && text_.sliced(pos_).startsWith("\\u")) {
        pos_ += 2;
        const auto low = hex4();
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
        }
    }
    return std::unexpected(syntaxError(QStringLiteral("unpaired surrogate in a \\u escape")));
}

Result<void> SyncJsonReader::expectLiteral(QByteArrayView literal) {
    if (!text_.sliced(pos_).startsWith(literal)) {
        return std::unexpected(syntaxError(QStringLiteral("invalid literal")));
    }
    pos_ += literal.size();
    return {};
}

Error SyncJsonReader::syntaxError(const QString& what) const {
    return Error(QStringLiteral("%1 at byte %2").arg(what).arg(pos_));
}

Error SyncJsonReader::unexpectedHere() const {
    if (pos_ >= text_.size()) {
        return syntaxError(QStringLiteral("unexpected end of input"));
    }
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c > 0x20 && c < 0x7F) {
        return syntaxError(QStringLiteral("unexpected character '%1'").arg(QChar(c)));
    }
    return syntaxError(QStringLiteral("unexpected byte 0x%1").arg(c, 2, 16, QChar('0')));
}

Error SyncJsonReader::typeError(const char* wanted, Kind found) const {
    return Error(QStringLiteral("expected %1, found %2")
                     .arg(QLatin1StringView(wanted), QLatin1StringView(kindName(found))));
}
