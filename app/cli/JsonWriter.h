#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QVariant>

// Writes JSON in one fixed style, the one the command line prints and the settings files
// use: two-space indentation, one member or element per line, " : " between a key and its
// value, keys sorted by their UTF-16 code units, "/" inside strings written as "\/", and
// an empty array or object as its two brackets around an empty line. No newline follows
// the last bracket.
namespace JsonWriter {

// The deepest nesting of arrays and objects that is written.
constexpr int kMaxDepth = 512;

// The JSON text of `value`, which must be an array or an object (QVariantList,
// QStringList or QVariantMap) whose leaves are null (std::nullptr_t), booleans, integers,
// finite doubles and strings. Anything else (another type, NaN or an infinity, a string
// with a lone surrogate, nesting beyond kMaxDepth) is an error and nothing is written.
Result<QByteArray> prettySorted(const QVariant& value);

}  // namespace JsonWriter
