#pragma once

#include "core/Error.h"

#include <QString>

// Folders that only their user may enter: the ones that hold the history, the settings
// and the sync files.
namespace PrivateFolder {

// Creates `folder` and any missing parents with mode 0700; existing folders keep their
// mode. Fails with the system's reason when a part of the path is not a folder or cannot
// be made.
Result<void> create(const QString& folder);

// As `create`, then brings `folder` itself (not its parents) to mode 0700 when it allows
// more, as a folder carried over from an earlier edition may. Fails when that folder is a
// symbolic link or its mode cannot be changed.
Result<void> createRestricted(const QString& folder);

}  // namespace PrivateFolder
