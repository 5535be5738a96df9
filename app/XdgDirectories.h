#pragma once

#include <QString>

// The per-user base folders of the XDG base-directory rules: a variable that is set to an
// absolute path wins, otherwise the folder under the home folder ($HOME, else the
// account's). Empty when no home folder is known.
namespace XdgDirectories {

// $XDG_CONFIG_HOME, default ~/.config.
QString configHome();

// $XDG_DATA_HOME, default ~/.local/share.
QString dataHome();

}  // namespace XdgDirectories
