#pragma once

#include "core/Error.h"

#include <QString>

// "Open at login": an XDG autostart entry, "brimwell.desktop" in the autostart folder,
// that the session starts at login. Only the user's own entry is read and changed.
//
// The session runs the entry's program with the user's rights at every login, so the entry
// only ever names a program that no other user can change (see TrustedPath).
class LoginItem {
public:
    // The entry in `autostartFolder`, starting `executable` (an absolute path or a name
    // found on PATH).
    LoginItem(QString autostartFolder, QString executable);

    // $XDG_CONFIG_HOME/autostart (see XdgDirectories::configHome).
    static Result<QString> defaultFolder();

    // Where this build installs its executable: <install prefix>/bin/brimwell.
    static QString installedExecutable();

    // The entry in `autostartFolder` for a Brimwell installed at `installed` and running
    // from `running`: it starts the installed executable when that exists and no other user
    // can change it, else the running one when no other user can change it, by the path
    // that was checked (links resolved). When neither qualifies the entry cannot be turned
    // on and `refusal` says why.
    static LoginItem forProgram(QString autostartFolder, const QString& installed,
                                const QString& running);

    // forProgram in the default folder, for this build's installed executable and the
    // running one; fails when no configuration folder is known.
    static Result<LoginItem> forThisApp();

    // Why the entry cannot be turned on (it names the part of the program's path that
    // another user could change); empty when it can.
    QString refusal() const;

    // The entry's path.
    const QString& path() const { return path_; }

    // Whether the entry exists and the session would start it: it is a desktop entry that
    // is not "Hidden=true" and not turned off by "X-GNOME-Autostart-enabled=false".
    bool isEnabled() const;

    // Writes the entry (atomically, mode 0644, creating the folder) or removes it. Fails,
    // changing nothing, when something other than a regular file is at the entry's path,
    // and, for turning it on, with `refusal` when there is one.
    Result<void> setEnabled(bool enabled);

    // `executable` as the Exec key of a desktop entry spells it: quoted when it holds a
    // character the Exec rules reserve, and escaped for a desktop-entry string.
    static QString execValue(const QString& executable);

private:
    QString folder_;
    QString path_;
    Result<QString> executable_;
};
