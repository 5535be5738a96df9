#pragma once

#include "core/Error.h"

#include <QString>

// "Open at login": an XDG autostart entry, "brimwell.desktop" in the autostart folder,
// that the session starts at login. Only the user's own entry is read and changed.
class LoginItem {
public:
    // The entry in `autostartFolder`, starting `executable` (an absolute path or a name
    // found on PATH).
    LoginItem(QString autostartFolder, QString executable);

    // $XDG_CONFIG_HOME/autostart (see XdgDirectories::configHome).
    static Result<QString> defaultFolder();

    // The entry in the default folder that starts this running executable by its absolute
    // path; fails when no configuration folder is known.
    static Result<LoginItem> forThisApp();

    // The entry's path.
    const QString& path() const { return path_; }

    // Whether the entry exists and the session would start it: it is a desktop entry that
    // is not "Hidden=true" and not turned off by "X-GNOME-Autostart-enabled=false".
    bool isEnabled() const;

    // Writes the entry (atomically, mode 0644, creating the folder) or removes it. Fails,
    // changing nothing, when something other than a regular file is at the entry's path.
    Result<void> setEnabled(bool enabled);

    // `executable` as the Exec key of a desktop entry spells it: quoted when it holds a
    // character the Exec rules reserve, and escaped for a desktop-entry string.
    static QString execValue(const QString& executable);

private:
    QString folder_;
    QString path_;
    QString executable_;
};
