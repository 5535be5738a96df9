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

}  // namespace PreviewFile
