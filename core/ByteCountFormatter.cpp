#include "core/ByteCountFormatter.h"

#include <QLocale>
#include <array>

namespace {

struct Unit {
    const char* name;
    uint64_t size;      // bytes in one unit
    uint64_t fraction;  // 10 to the number of decimals shown
};

constexpr std::array<Unit, 6> kUnits{{
    {"KB", 1'000ULL, 1},
    {"MB", 1'000'000ULL, 10},
    {"GB", 1'000'000'000ULL, 100},
    {"TB", 1'000'000'000'000ULL, 100},
    {"PB", 1'000'000'000'000'000ULL, 100},
    {"EB", 1'000'000'000'000'000'000ULL, 100},
}};

// `bytes` in `unit`, times `unit.fraction`, rounded half to even. Integer arithmetic only:
// `unit.size / unit.fraction` is whole for every unit, so nothing overflows.
uint64_t scaledCount(uint64_t bytes, const Unit& unit) {
    const uint64_t divisor = unit.size / unit.fraction;
    uint64_t quotient = bytes / divisor;
    const uint64_t twiceRemainder = 2 * (bytes % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

QString number(uint64_t scaled, uint64_t fraction) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString text = english.toString(qulonglong(scaled / fraction));
    uint64_t decimals = scaled % fraction;
    if (decimals == 0) {
        return text;
    }
    QString digits = QString::number(decimals).rightJustified(fraction == 100 ? 2 : 1, u'0');
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    return text + u'.' + digits;
}

QString unitString(uint64_t magnitude) {
    if (magnitude == 1) {
        return QStringLiteral("1 byte");
    }
    if (magnitude < kUnits.front().size) {
        return QString::number(magnitude) + QStringLiteral(" bytes");
    }
    size_t index = 0;
    while (index + 1 < kUnits.size() && magnitude >= kUnits[index + 1].size) {
        ++index;
    }
    uint64_t scaled = scaledCount(magnitude, kUnits[index]);
    // 999,999 bytes read "1 MB", not "1,000 KB".
    if (index + 1 < kUnits.size() && scaled >= 1000 * kUnits[index].fraction) {
        ++index;
        scaled = scaledCount(magnitude, kUnits[index]);
    }
    return number(scaled, kUnits[index].fraction) + u' ' + QLatin1String(kUnits[index].name);
}

}  // namespace

QString ByteCountFormatter::fileString(int64_t byteCount) {
    if (byteCount == 0) {
        return QStringLiteral("Zero KB");
    }
    // Magnitude in unsigned arithmetic, so that the most negative count has one too.
    const uint64_t magnitude =
        byteCount < 0 ? 0 - static_cast<uint64_t>(byteCount) : static_cast<uint64_t>(byteCount);
    const QString text = unitString(magnitude);
    return byteCount < 0 ? u'-' + text : text;
}
