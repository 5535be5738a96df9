#pragma once

#include <QString>

// Why a clipboard change is not recorded.
enum class SkipReason {
    paused,         // the user has paused capture
    privateMarker,  // the copy carries a type that asks history apps not to store it
    excludedApp,    // the copy was made while an excluded app was in front
    tooLarge,       // the copy's representations together exceed the size cap
    empty,          // the copy has nothing worth keeping
};

namespace SkipReasons {

// The case's name as written to the log: "paused", "privateMarker", "excludedApp",
// "tooLarge" or "empty".
QString name(SkipReason reason);

}  // namespace SkipReasons
