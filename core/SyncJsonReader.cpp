/*
 * Implements the pull reader over one cursor, `pos_`, into the borrowed text. Each public read
 * first calls peek, which skips whitespace and classifies the next value by its first byte. It
 * then checks that kind against the one asked for and scans the token, leaving `pos_` just past
 * it. enter() raises `depth_` against `maxDepth_` when an object or array opens, and nextKey or
 * nextElement lowers it when they consume the closing brace or bracket, so `depth_` counts the
 * containers open at the moment. Strings with escapes are rebuilt in the shared `scratch_`, which
 * the next string or key overwrites. Numbers pass JSON's grammar in scanNumber before they are
 * converted.
 */
#include "core/SyncJsonReader.h"

#include <QUtf8StringView>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Names a kind for typeError's message; the return after the switch is reached only by a value
// outside the enumerators.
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

// Encodes one code point in one to four bytes; for example U+00E9 gives 0xC3 0xA9.
// scanUnicodeEscape rejects unpaired surrogates, so the code points it hands on are never
// surrogates and never exceed U+10FFFF.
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
    // Subtracting n from every byte sets a byte's high bit through a borrow when that byte is
    // below n, and `& ~word` drops bytes whose own high bit was already set. For example 0x1F with
    // n = 0x20 becomes 0xFF, and 0xFF & 0xE0 & 0x80 keeps 0x80. The result is nonzero exactly when
    // some byte qualifies.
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
        // memcpy reads the eight bytes without needing an aligned address. Byte order does not
        // matter, because only whether some byte matches is asked.
        std::memcpy(&word, data + pos, 8);
        // XOR with a repeated quote or backslash turns exactly those bytes into zero, and "below
        // 1" then tests for a zero byte. Bytes of 0x80 and above, such as UTF-8 sequences, pass as
        // plain.
        if (hasByteBelow(word, 0x20) || hasByteBelow(word ^ (kOnes * '"'), 1) ||
            hasByteBelow(word ^ (kOnes * '\\'), 1)) {
            break;
        }
        pos += 8;
    }
    // Finds the exact stopping byte inside the word that failed the test, and handles a tail
    // shorter than eight bytes.
    while (pos < size) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '"' || c == '\\' || c < 0x20) {
            break;
        }
        ++pos;
    }
    return pos;
}

// A JSON number as significant decimal digits times a power of ten: no leading or trailing
// zeros in `digits` (none at all for zero). The exponent saturates far beyond any double's
// range, so a hostile exponent cannot overflow.
struct Decimal {
    // The value is ±digits × 10^exponent. For example "1.50e2" gives digits "15" and exponent 1,
    // which is 150 with magnitude 3.
    bool negative = false;
    QByteArrayView digits;
    int64_t exponent = 0;

    // The power of ten just above the value's magnitude: the value lies in
    // [10^(magnitude-1), 10^magnitude).
    int64_t magnitude() const { return int64_t(digits.size()) + exponent; }
};

// Saturating here keeps `exponent * 10 + digit` far inside int64_t, while still lying far beyond
// any double's range of about 10^±324.
constexpr int64_t kExponentBound = int64_t(1) << 40;

// `number` is a token that scanNumber accepted. Digits of the whole and fractional parts
// are read as one run, so the view needs no copy when the number has no fraction; a number
// with a fraction is copied into `scratch`.
Decimal decimalOf(QByteArrayView number, QByteArray& scratch) {
    // `digits` views either `number` or `scratch`, so the caller's scratch must outlive the
    // returned Decimal.
    Decimal decimal;
    if (number.startsWith('-')) {
        decimal.negative = true;
        number = number.sliced(1);
    }
    // scanNumber lets through at most one exponent marker, in either case.
    qsizetype exponentAt = number.indexOf('e');
    if (exponentAt < 0) {
        exponentAt = number.indexOf('E');
    }
    QByteArrayView mantissa = exponentAt < 0 ? number : number.first(exponentAt);
    if (exponentAt >= 0) {
        QByteArrayView text = number.sliced(exponentAt + 1);
        const bool negative = text.startsWith('-');
        if (text.startsWith('-') || text.startsWith('+')) {
            text = text.sliced(1);
        }
        int64_t exponent = 0;
        for (char c : text) {
            exponent = std::min(kExponentBound, exponent * 10 + (c - '0'));
        }
        decimal.exponent = negative ? -exponent : exponent;
    }
    // The fraction's digits join the whole part's digits, and the exponent drops by their count:
    // "12.5" becomes "125" with exponent -1.
    if (const qsizetype point = mantissa.indexOf('.'); point >= 0) {
        const QByteArrayView fraction = mantissa.sliced(point + 1);
        decimal.exponent -= std::min<int64_t>(kExponentBound, fraction.size());
        scratch = mantissa.first(point).toByteArray();
        scratch.append(fraction);
        mantissa = scratch;
    }
    // Zero in any form ("0", "-0", "0.000", "0e9") ends with no digits, which readers treat as
    // zero whatever the exponent. "0.05" becomes "5" with exponent -2.
    while (!mantissa.isEmpty() && mantissa.front() == '0') {
        mantissa = mantissa.sliced(1);
    }
    // Trailing zeros move into the exponent: "1200" becomes "12" with exponent 2, without copying
    // the text.
    while (!mantissa.isEmpty() && mantissa.back() == '0') {
        mantissa.chop(1);
        decimal.exponent = std::min(kExponentBound, decimal.exponent + 1);
    }
    decimal.digits = mantissa;
    return decimal;
}

// A number's text for a message, shortened: a hostile number may be megabytes long.
QString shown(QByteArrayView number) {
    // Number text is ASCII by scanNumber's grammar, so Latin-1 decoding shows it exactly.
    constexpr qsizetype kMax = 40;
    if (number.size() <= kMax) {
        return QString::fromLatin1(number);
    }
    return QString::fromLatin1(number.first(kMax)) + QStringLiteral("…");
}

}  // namespace

// Only the view is kept; `pos_` and `depth_` start at zero.
SyncJsonReader::SyncJsonReader(QByteArrayView text, int maxDepth)
    : text_(text), maxDepth_(maxDepth) {}

// The reader itself passes bytes of 0x80 and above through strings unchecked, so a caller that
// needs valid UTF-8 checks the whole text once with this function.
Result<void> SyncJsonReader::checkUtf8(QByteArrayView text) {
    if (!QUtf8StringView(text).isValidUtf8()) {
        return std::unexpected(Error(QStringLiteral("not valid UTF-8")));
    }
    return {};
}

// Only the first byte is judged, so a 't' counts as a boolean even when "true" does not follow;
// the read that consumes the value checks the rest. `pos_` is left at the value's first byte.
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
    // The closing brace is tested before the comma, so "{}" closes at once. After a comma a quote
    // is required, which makes "{"a":1,}" fail.
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        // Pairs with the increment in enter().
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
    // The key may live in `scratch_`, so it stays valid only until the value's string, if any, is
    // scanned.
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
    // Tested before the comma, so "[]" closes at once. The element read after a comma peeks and
    // skips whitespace itself, so "[1,]" fails there at the bracket.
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
    // peek saw only 't' or 'f'. expectLiteral checks the whole word, and any letters glued after
    // it ("truex") fail at the next token read.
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
    // Read exactly from the digits, whatever the form: a double would round anything beyond
    // 2^53 and refuse exponent forms of the largest integers.
    QByteArray scratch;
    // Example "2e3": digits "2", exponent 3, magnitude 4; the loops below give 2 and then 2000.
    // "1.0" reduces to digits "1" with exponent 0 and reads as 1.
    const Decimal decimal = decimalOf(*number, scratch);
    if (decimal.digits.isEmpty()) {
        return 0;
    }
    // Trailing zeros are already in the exponent, so a negative exponent here means a nonzero
    // fractional part, as in "1.5".
    if (decimal.exponent < 0) {
        return std::unexpected(
            Error(QStringLiteral("expected an integer, found %1").arg(shown(*number))));
    }
    // At most 19 digits fit below 2^64 and need no overflow check while multiplying.
    const Error outOfRange(QStringLiteral("integer out of range: %1").arg(shown(*number)));
    // A magnitude of at most 19 means the value is below 10^19, which is below 2^64, so neither
    // loop can overflow. "1e19" has magnitude 20 and fails.
    if (decimal.magnitude() > 19) {
        return std::unexpected(outOfRange);
    }
    uint64_t value = 0;
    for (char c : decimal.digits) {
        value = value * 10 + uint64_t(c - '0');
    }
    // Runs at most 18 times: digits are nonempty and the magnitude is at most 19.
    for (int64_t i = 0; i < decimal.exponent; ++i) {
        value *= 10;
    }
    constexpr uint64_t kMaxPositive = uint64_t(std::numeric_limits<int64_t>::max());
    // A negative value may reach 2^63, so -9223372036854775808 reads while 9223372036854775808
    // fails.
    if (value > kMaxPositive + (decimal.negative ? 1 : 0)) {
        return std::unexpected(outOfRange);
    }
    // Negation is done in unsigned arithmetic, and the conversion to int64_t wraps modulo 2^64, so
    // 2^63 becomes the minimum int64_t.
    return decimal.negative ? int64_t(0 - value) : int64_t(value);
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
    const char* first = number->data();
    // from_chars reads the whole validated token, and JSON's number grammar is within its accepted
    // form. On out of range it leaves `value` unchanged.
    const std::errc parsed = std::from_chars(first, first + number->size(), value).ec;
    if (parsed == std::errc::result_out_of_range) {
        // Below the smallest double the value is as good as zero; above the largest it is
        // out of range. The two lie hundreds of powers of ten apart.
        QByteArray scratch;
        // Example "1e-400" has magnitude -399 and reads as zero, and so does "-1e-400", as
        // positive zero. "1e400" has magnitude 401 and falls through to the error.
        if (decimalOf(*number, scratch).magnitude() < 0) {
            return 0.0;
        }
    }
    if (parsed != std::errc() || !std::isfinite(value)) {
        return std::unexpected(
            Error(QStringLiteral("number out of range: %1").arg(shown(*number))));
    }
    return value;
}

// Recursion deepens only through beginObject and beginArray, whose enter() enforces `maxDepth_`,
// so the call depth stays bounded.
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
            // The same loop shape callers use: `first` is true only on the first call.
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
    // Reached only for a kind outside the enumerators.
    return {};
}

// Only trailing whitespace is allowed; the depth of open containers is not examined.
Result<void> SyncJsonReader::finish() {
    skipWhitespace();
    if (pos_ < text_.size()) {
        return std::unexpected(syntaxError(QStringLiteral("unexpected data after the JSON value")));
    }
    return {};
}

// Exactly JSON's four whitespace bytes; form feed or other spaces end the skip.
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

// The check comes before the increment, so at most `maxDepth_` containers are open: with 2, "[[["
// fails at the third bracket. It then consumes the brace or bracket that peek saw.
Result<void> SyncJsonReader::enter() {
    if (depth_ >= maxDepth_) {
        return std::unexpected(
            syntaxError(QStringLiteral("nesting deeper than %1 levels").arg(maxDepth_)));
    }
    ++depth_;
    ++pos_;
    return {};
}

// Enforces JSON's grammar: an optional minus only, no bare point and no exponent without digits. A
// failure leaves `pos_` on the offending byte, so the message names it.
Result<QByteArrayView> SyncJsonReader::scanNumber() {
    const qsizetype start = pos_;
    const auto digitHere = [this] { return pos_ < text_.size() && isDigit(text_[pos_]); };
    const auto at = [this](char c) { return pos_ < text_.size() && text_[pos_] == c; };
    const auto skipDigits = [&] {
        while (digitHere()) {
            ++pos_;
        }
    };
    if (at('-')) {
        ++pos_;
    }
    // A leading zero ends the integer part: "012" scans as "0", and the "1" fails at the next
    // token.
    if (at('0')) {
        ++pos_;
    } else if (digitHere()) {
        skipDigits();
    } else {
        return std::unexpected(unexpectedHere());
    }
    if (at('.')) {
        ++pos_;
        if (!digitHere()) {
            return std::unexpected(unexpectedHere());
        }
        skipDigits();
    }
    if (at('e') || at('E')) {
        ++pos_;
        if (at('+') || at('-')) {
            ++pos_;
        }
        if (!digitHere()) {
            return std::unexpected(unexpectedHere());
        }
        skipDigits();
    }
    return text_.sliced(start, pos_ - start);
}

// Called with `pos_` on the opening quote. While no escape appears, the result is a view into the
// text. At the first backslash the prefix is copied into `scratch_`, and each decoded escape and
// the plain run after it are appended there; for example, the text a\nb gives "a", a newline byte
// and "b". Raw bytes below 0x20 fail.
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
                // Steps back so that the error's offset names the bad escape letter.
                --pos_;
                return std::unexpected(syntaxError(QStringLiteral("invalid escape")));
        }
        appendUtf8(scratch_, decoded);
        const qsizetype runStart = pos_;
        pos_ = plainRunEnd(text_, pos_);
        // The next loop pass finds `pos_` already at the run's end, so plainRunEnd returns at
        // once.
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
        // from_chars on an unsigned type with base 16 accepts either case of hex digit but no
        // sign. Stopping short of four bytes, as with "0x12", rejects the escape.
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
    // Only a prefix match: bytes after the literal are judged by whichever token is read next.
    if (!text_.sliced(pos_).startsWith(literal)) {
        return std::unexpected(syntaxError(QStringLiteral("invalid literal")));
    }
    pos_ += literal.size();
    return {};
}

Error SyncJsonReader::syntaxError(const QString& what) const {
    // Offsets count bytes from the start of the text, starting at zero, at the byte where scanning
    // stopped.
    return Error(QStringLiteral("%1 at byte %2").arg(what).arg(pos_));
}

Error SyncJsonReader::unexpectedHere() const {
    if (pos_ >= text_.size()) {
        return syntaxError(QStringLiteral("unexpected end of input"));
    }
    const auto c = static_cast<unsigned char>(text_[pos_]);
    // Printable ASCII is quoted as a character; anything else, space included, is shown as two
    // lowercase hex digits, such as "0x7f".
    if (c > 0x20 && c < 0x7F) {
        return syntaxError(QStringLiteral("unexpected character '%1'").arg(QChar(c)));
    }
    return syntaxError(QStringLiteral("unexpected byte 0x%1").arg(c, 2, 16, QChar('0')));
}

// Type errors carry no byte offset; readInteger asks for "an integer" although the kind found is a
// number.
Error SyncJsonReader::typeError(const char* wanted, Kind found) const {
    return Error(QStringLiteral("expected %1, found %2")
                     .arg(QLatin1StringView(wanted), QLatin1StringView(kindName(found))));
}
