#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

// A strict pull reader over JSON text (RFC 8259) in UTF-8. The caller walks the document
// value by value: each call consumes exactly the value or token it names, or fails with an
// error that says what was wrong and at which byte, after which the reader must not be
// used further. Nesting of arrays and objects is bounded, every number is range-checked,
// and no input makes it recurse deeper than the bound or run longer than linear time.
class SyncJsonReader {
public:
    enum class Kind { object, array, string, number, boolean, null };

    // Reads `text`, which must stay alive and unchanged while the reader is used.
    SyncJsonReader(QByteArrayView text, int maxDepth);

    // Fails unless `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
    // above U+10FFFF).
    static Result<void> checkUtf8(QByteArrayView text);

    // The kind of the next value, left unread.
    Result<Kind> peek();

    // Enters an object. Then `nextKey(first)` gives each member's key in turn (as UTF-8,
    // valid until the next call), consuming the key and its colon, with `first` true only
    // for the first call; it gives none, consuming the closing brace, when no member is
    // left. Each key must be followed by reading or skipping its value.
    Result<void> beginObject();
    Result<std::optional<QByteArrayView>> nextKey(bool first);

    // Enters an array. Then `nextElement(first)` is true while an element follows (which must
    // be read or skipped), and false once the closing bracket has been consumed.
    Result<void> beginArray();
    Result<bool> nextElement(bool first);

    // The string's characters as UTF-8, unescaped; valid until the next call.
    Result<QByteArrayView> readUtf8String();
    Result<bool> readBool();
    Result<void> readNull();
    // A number with an integral value in the signed 64-bit range, read exactly in any form
    // ("12", "-3", "1.0", "2e3", "9223372036854775807e0"); a fraction fails.
    Result<int64_t> readInteger();
    // A number within the range of a double; one too small for a double reads as zero.
    Result<double> readDouble();
    // Any value, however it nests (within the bound).
    Result<void> skipValue();

    // Fails unless only whitespace is left.
    Result<void> finish();

private:
    void skipWhitespace();
    Result<void> expect(char c);
    Result<void> enter();
    // The text of a number, checked against JSON's grammar.
    Result<QByteArrayView> scanNumber();
    // Reads a string: a view into the text when it holds no escapes, else into `scratch_`.
    Result<QByteArrayView> scanString();
    Result<char32_t> scanUnicodeEscape();
    Result<void> expectLiteral(QByteArrayView literal);
    Error syntaxError(const QString& what) const;
    Error unexpectedHere() const;
    Error typeError(const char* wanted, Kind found) const;

    QByteArrayView text_;
    QByteArray scratch_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    int maxDepth_;
};
