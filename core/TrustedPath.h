#pragma once

#include "core/Error.h"

#include <QString>

// Whether another user could have put something at a path, or could swap it later: the test
// for anything Brimwell loads as code, starts at login or trusts as its own folder.
namespace TrustedPath {

// Resolves `path` (symbolic links followed) and checks it and every folder above it: each
// belongs to root or to this user, and none is writable by its group or by others, except a
// sticky folder (such as /tmp) above the path, where no one may rename or remove what
// another user keeps. Returns the resolved path; fails with the reason, naming the part
// that another user could change.
Result<QString> check(const QString& path);

// Opens the regular file at `path` after `check`. The descriptor returned (read-only,
// close-on-exec; the caller closes it) is the very file that was checked.
Result<int> openFile(const QString& path);

}  // namespace TrustedPath
