/*
 * Maps each skip reason to the fixed name written to the log.
 */
#include "core/SkipReason.h"

QString SkipReasons::name(SkipReason reason) {
    switch (reason) {
        case SkipReason::paused:
            return QStringLiteral("paused");
        case SkipReason::privateMarker:
            return QStringLiteral("privateMarker");
        case SkipReason::excludedApp:
            return QStringLiteral("excludedApp");
        case SkipReason::tooLarge:
            return QStringLiteral("tooLarge");
        case SkipReason::empty:
            return QStringLiteral("empty");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; that
    // value gives an empty name.
    return QString();
}
