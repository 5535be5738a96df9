#pragma once

#include <QList>
#include <QString>

// The look the user chose: follow the desktop, or always light, or always dark. The values
// are in the order the settings picker lists them.
enum class AppAppearance { system, light, dark };

namespace AppAppearances {

// Every value in picker order.
QList<AppAppearance> all();
// The stored raw value: "system", "light" or "dark".
QString id(AppAppearance appearance);
// "System", "Light" or "Dark".
QString label(AppAppearance appearance);
// The value stored as `raw`; system for anything else (wrong case included).
AppAppearance fromId(const QString& raw);

}  // namespace AppAppearances
