#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>
#include <cstdint>

// Appends JSON in JsonWriter's fixed style to a byte array one piece at a time, so that a
// long listing is written as it is read instead of being built as one value first. The
// caller gives every object's members in key order (UTF-16 code units) and a value only
// where one may stand: after a key, as an array element, or once at the top.
class JsonStreamWriter {
public:
    // Writes into `out`; the first value stands at nesting level `depth` (0 at the top).
    explicit JsonStreamWriter(QByteArray& out, int depth = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Fails, writing nothing, when `key` holds a lone surrogate.
    bool key(QStringView key);

    // Fails, writing nothing, when `text` holds a lone surrogate.
    bool string(QStringView text);
    void integer(int64_t number);
    void unsignedInteger(uint64_t number);
    // Fails, writing nothing, for NaN and the infinities.
    bool number(double number);
    void boolean(bool value);
    void null();
    // A value already written by a JsonStreamWriter at this writer's current level.
    void written(QByteArrayView json);

    // How many arrays and objects enclose the next value, counting `depth`.
    int depth() const { return baseDepth_ + int(open_.size()); }

private:
    void beforeValue();
    void separate();
    void indent(int level);
    void begin(char bracket);
    void end(char bracket);

    QByteArray& out_;
    int baseDepth_;
    // Per open array or object: whether it has no element yet.
    QList<bool> open_;
    bool afterKey_ = false;
};
