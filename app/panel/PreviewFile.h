#pragma once

#include "core/Error.h"

#include <QByteArrayView>
#include <QString>

// The files a clip is written to when the user opens it in another app: in a folder only
// the user may enter, each readable by the user only.
namespace PreviewFile {

// $XDG_RUNTIME_DIR/PasteholdPreview. Fails when XDG_RUNTIME_DIR is unset or not an
// absolute path: the files never go to a folder that other users share.
Result<QString> folder();

// Writes `data` as the file `name` in `folder` (created with mode 0700 when missing, and
// brought to 0700 when it allows more) with mode 0600, and returns the file's path. The new
// content replaces any file of that name at once (a reader sees the old or the new file,
// never a part); a symbolic link of that name is replaced, never followed. Fails, leaving
// no partial file behind, when the folder is not a real folder or a write fails.
Result<QString> write(const QString& folder, const QString& name, QByteArrayView data);

// Removes the file `name` from `folder`; a symbolic link of that name is removed itself,
// never followed. Succeeds when there is no such file; fails for a name `write` refuses,
// when `folder` is not a real folder, and when the entry is a folder.
Result<void> remove(const QString& folder, const QString& name);

// Removes every file `write` makes in `folder`: "clip-<id>.<extension>" and its unfinished
// temporaries; any other entry, and anything that is not a file or a symbolic link, stays.
// Nothing is followed or created. Succeeds when `folder` does not exist; fails when it is
// not a real folder of this user or cannot be read.
Result<void> clear(const QString& folder);

}  // namespace PreviewFile
