#pragma once

#include <QHash>
#include <QString>

// The key-value file format shared by desktop entries and icon-theme indexes: "[Group]"
// headers, "Key=Value" lines, "#" comments. Plain file reads only, so safe on any thread.
namespace DesktopFile {

// The values of the file at `path` by "Group/Key" ("Desktop Entry/Name"), trimmed and
// not unescaped; the first of a repeated key counts. Empty when the file cannot be read,
// is larger than `maxBytes` or is not a regular file (see FileDescriptor::readRegularFile:
// a named pipe under a file's name never blocks the reader).
QHash<QString, QString> read(const QString& path, qint64 maxBytes);

}  // namespace DesktopFile
