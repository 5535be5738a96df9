#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

// Numbers typed by people on the command line, read strictly: the whole text must be the
// number, with no surrounding spaces, in the C locale.
namespace NumberText {

// An optional "+" or "-" and one or more ASCII digits, within the signed 64-bit range.
std::optional<int64_t> toInt64(QStringView text);

// A decimal or exponent floating-point number ("3", "-2.5", "1e3", "+0.5"; also "inf" and
// "nan"), with an optional sign.
std::optional<double> toDouble(QStringView text);

}  // namespace NumberText
