/*
 * Emits JSON text directly into the caller's byte array as each piece arrives. open_ is a stack
 * with one flag per open array or object, true until that container gets its first element;
 * separate reads and clears the flag to decide whether a comma goes first. afterKey_ keeps the
 * value that follows a key on the key's line. Every value method calls beforeValue before writing,
 * and the methods that can fail check their input first, so a rejected value leaves out_
 * untouched, separator included.
 */
#include "app/cli/JsonStreamWriter.h"

#include "core/JsonString.h"

#include <algorithm>
#include <charconv>
#include <cmath>

JsonStreamWriter::JsonStreamWriter(QByteArray& out, int depth) : out_(out), baseDepth_(depth) {}

void JsonStreamWriter::separate() {
    // The first member of a container gets no comma; each later one is preceded by ",\n".
    if (!open_.last()) {
        out_.append(",\n");
    }
    open_.last() = false;
}

// QByteArray::append(count, ch) reallocates to the exact size every time, which makes a long
// document quadratic; appending from a run of blanks grows the array geometrically.
void JsonStreamWriter::indent(int level) {
    static constexpr char blanks[] = "                                ";
    // Two blanks per level, so level 3 writes 6 blanks, in runs no longer than the literal without
    // its terminating zero.
    for (qsizetype left = 2 * qsizetype(level); left > 0;) {
        const qsizetype run = std::min<qsizetype>(left, sizeof blanks - 1);
        out_.append(blanks, run);
        left -= run;
    }
}

void JsonStreamWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value at the top stands where the caller put it, so it gets neither a separator nor an
    // indent.
    if (!open_.isEmpty()) {
        separate();
        indent(depth());
    }
}

void JsonStreamWriter::begin(char bracket) {
    beforeValue();
    out_.append(bracket);
    out_.append('\n');
    open_.append(true);
}

void JsonStreamWriter::end(char bracket) {
    // Popping first makes the closing bracket indent at the enclosing level; an empty container
    // therefore becomes its opening bracket, an empty line and its closing bracket.
    open_.removeLast();
    out_.append('\n');
    indent(depth());
    out_.append(bracket);
}

void JsonStreamWriter::beginObject() {
    begin('{');
}
void JsonStreamWriter::endObject() {
    end('}');
}
void JsonStreamWriter::beginArray() {
    begin('[');
}
void JsonStreamWriter::endArray() {
    end(']');
}

bool JsonStreamWriter::key(QStringView key) {
    if (!key.isValidUtf16()) {
        return false;
    }
    separate();
    indent(depth());
    JsonString::append(out_, key, JsonString::Solidus::escaped);
    out_.append(" : ");
    afterKey_ = true;
    return true;
}

bool JsonStreamWriter::string(QStringView text) {
    if (!text.isValidUtf16()) {
        return false;
    }
    beforeValue();
    JsonString::append(out_, text, JsonString::Solidus::escaped);
    return true;
}

void JsonStreamWriter::integer(int64_t number) {
    beforeValue();
    char buffer[24];  // the 19 digits of 2^63 and a sign fit
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end - buffer);
}

void JsonStreamWriter::unsignedInteger(uint64_t number) {
    beforeValue();
    char buffer[24];  // the 20 digits of 2^64 fit
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end - buffer);
}

bool JsonStreamWriter::number(double number) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    // Checked before beforeValue, so a rejected number leaves no dangling comma or indent behind.
    if (!std::isfinite(number) || ec != std::errc()) {
        return false;
    }
    beforeValue();
    out_.append(buffer, end - buffer);
    return true;
}

void JsonStreamWriter::boolean(bool value) {
    beforeValue();
    out_.append(value ? "true" : "false");
}

void JsonStreamWriter::null() {
    beforeValue();
    out_.append("null");
}

void JsonStreamWriter::written(QByteArrayView json) {
    beforeValue();
    out_.append(json);
}
