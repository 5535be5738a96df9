#pragma once

#include "core/Error.h"

#include <QString>

// The per-user base folders of the XDG base-directory rules: a variable that is set to an
// absolute path wins, otherwise the folder under the home folder, which is $HOME when it is
// an absolute path, else the account's home folder from the user database. Every part of
// Brimwell that keeps a file under these folders asks here, so they all agree.
namespace XdgDirectories {

// $XDG_CONFIG_HOME, default ~/.config. Fails when the variable does not apply and no home
// folder is known.
Result<QString> configHome();

// $XDG_DATA_HOME, default ~/.local/share. Fails when the variable does not apply and no
// home folder is known.
Result<QString> dataHome();

// $XDG_CACHE_HOME, default ~/.cache. Fails when the variable does not apply and no home
// folder is known.
Result<QString> cacheHome();

}  // namespace XdgDirectories
