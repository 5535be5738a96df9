#pragma once

#include "platform/ClipboardTypeMapping.h"

#include <ostream>

// How a failed expectation prints a served target: name/type=data in hex.
namespace ClipboardTypeMapping {
inline void PrintTo(const ServedTarget& target, std::ostream* out) {
    *out << target.name.toStdString() << "/" << target.type.toStdString() << "="
         << target.data.toHex().toStdString();
}
}  // namespace ClipboardTypeMapping
