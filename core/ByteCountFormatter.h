#pragma once

#include <QString>
#include <cstdint>

// Byte counts as file sizes are shown to a person, in decimal units (1 KB = 1000 bytes).
namespace ByteCountFormatter {

// "Zero KB", "1 byte", "532 bytes", "12 KB", "1.2 MB", "3.45 GB": bytes and KB whole, MB
// with at most one decimal, GB and above with at most two; trailing zeros are dropped,
// halves round to even, and a value that rounds up to 1000 moves to the next unit.
// English digits ("." decimal point, "," between thousands); negative counts get a "-".
QString fileString(int64_t byteCount);

}  // namespace ByteCountFormatter
