/*
 * Maps the three looks to their stored ids and translated labels, and back. fromId inverts id by
 * trying each value that all() lists.
 */
#include "app/preferences/AppAppearance.h"

#include <QCoreApplication>

namespace AppAppearances {

QList<AppAppearance> all() {
    return {AppAppearance::system, AppAppearance::light, AppAppearance::dark};
}

QString id(AppAppearance appearance) {
    // `system` breaks out to the shared return, so any value that is not light or dark, an
    // out-of-range cast included, maps to "system".
    switch (appearance) {
        case AppAppearance::light:
            return QStringLiteral("light");
        case AppAppearance::dark:
            return QStringLiteral("dark");
        case AppAppearance::system:
            break;
    }
    return QStringLiteral("system");
}

QString label(AppAppearance appearance) {
    switch (appearance) {
        case AppAppearance::light:
            return QCoreApplication::translate("AppAppearance", "Light");
        case AppAppearance::dark:
            return QCoreApplication::translate("AppAppearance", "Dark");
        case AppAppearance::system:
            break;
    }
    return QCoreApplication::translate("AppAppearance", "System");
}

AppAppearance fromId(const QString& raw) {
    // A look missing from all() could never be read back, so a new enumerator needs adding there
    // as well as to the switches.
    for (AppAppearance appearance : all()) {
        if (id(appearance) == raw) {
            return appearance;
        }
    }
    return AppAppearance::system;
}

}  // namespace AppAppearances
