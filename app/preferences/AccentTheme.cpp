/*
 * Keeps every accent in one constant table of stored id, untranslated label and light and dark
 * colours. The functions look a row up by the enum's value or by its id. Labels are translated
 * only when they are asked for.
 */
#include "app/preferences/AccentTheme.h"

#include <QCoreApplication>
#include <array>

namespace {

// One accent's entry; `light` and `dark` are ARGB values and stay unused for `system`.
struct AccentRow {
    AccentTheme accent;
    const char* id;
    const char* label;
    QRgb light;
    QRgb dark;
};

// Chosen to read well on the light and the dark card backgrounds alike.
constexpr std::array<AccentRow, 9> rows{{
    {AccentTheme::system, "system", QT_TRANSLATE_NOOP("AccentTheme", "System"), 0, 0},
    {AccentTheme::blue, "blue", QT_TRANSLATE_NOOP("AccentTheme", "Blue"), 0xff007aff, 0xff0a84ff},
    {AccentTheme::purple, "purple", QT_TRANSLATE_NOOP("AccentTheme", "Purple"), 0xffaf52de,
     0xffbf5af2},
    {AccentTheme::pink, "pink", QT_TRANSLATE_NOOP("AccentTheme", "Pink"), 0xffff2d55, 0xffff375f},
    {AccentTheme::red, "red", QT_TRANSLATE_NOOP("AccentTheme", "Red"), 0xffff3b30, 0xffff453a},
    {AccentTheme::orange, "orange", QT_TRANSLATE_NOOP("AccentTheme", "Orange"), 0xffff9500,
     0xffff9f0a},
    {AccentTheme::yellow, "yellow", QT_TRANSLATE_NOOP("AccentTheme", "Yellow"), 0xffffcc00,
     0xffffd60a},
    {AccentTheme::green, "green", QT_TRANSLATE_NOOP("AccentTheme", "Green"), 0xff34c759,
     0xff30d158},
    {AccentTheme::graphite, "graphite", QT_TRANSLATE_NOOP("AccentTheme", "Graphite"), 0xff8e8e93,
     0xff98989d},
}};

// Indexes by the enum's integer, so the table must hold one row per enumerator in declaration
// order; `red`, the fifth value, reads rows[4].
const AccentRow& rowOf(AccentTheme accent) {
    return rows[static_cast<size_t>(accent)];
}

}  // namespace

namespace AccentThemes {

QList<AccentTheme> all() {
    QList<AccentTheme> accents;
    // The swatch order is the table order.
    for (const AccentRow& row : rows) {
        accents.append(row.accent);
    }
    return accents;
}

QString id(AccentTheme accent) {
    return QString::fromLatin1(rowOf(accent).id);
}

QString label(AccentTheme accent) {
    // The context must match the one in QT_TRANSLATE_NOOP above, or no translation is found and
    // the English text comes back.
    return QCoreApplication::translate("AccentTheme", rowOf(accent).label);
}

AccentTheme fromId(const QString& raw) {
    for (const AccentRow& row : rows) {
        // Exact, case-sensitive match: "Blue" or an empty string falls through to system.
        if (raw == QLatin1String(row.id)) {
            return row.accent;
        }
    }
    return AccentTheme::system;
}

QColor fixedColor(AccentTheme accent, bool dark) {
    // This returns before the row is read, so the zero colours stored for system never become a
    // colour.
    if (accent == AccentTheme::system) {
        return {};
    }
    return QColor::fromRgba(dark ? rowOf(accent).dark : rowOf(accent).light);
}

}  // namespace AccentThemes
