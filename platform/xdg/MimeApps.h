#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The desktop's choice of app per MIME type, as the freedesktop mimeapps.list files record
// it: the user's and the system's default applications, then the associations added to
// them, then the apps installed for the type (mimeinfo.cache). Plain file reads, each file
// bounded; safe on any thread.
namespace MimeApps {

// The desktop-file id ("org.gnome.eog.desktop") of the app that opens `mimeType`: the first
// installed app of the first list that names one. None when no installed app is known.
std::optional<QString> defaultApp(const QString& mimeType);

// The mimeapps.list files looked at, most important first: $XDG_CONFIG_HOME, then each of
// $XDG_CONFIG_DIRS, then the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS;
// in each folder the current desktop's <desktop>-mimeapps.list before mimeapps.list.
QStringList listFiles();

}  // namespace MimeApps
