/*
 * Resolves the per-user XDG config and data folders: an absolute variable value is cleaned and
 * returned, otherwise the given subfolder is joined to the home folder, otherwise the result is an
 * empty string.
 */
#include "app/XdgDirectories.h"

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

namespace {

// $HOME, else the account's home folder; empty when neither is an absolute path.
QString homeFolder() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        // When HOME is unset, the password database entry for the current uid is used; a lookup
        // error or a missing entry leaves home empty.
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
            home = QFile::decodeName(found->pw_dir);
        }
    }
    return QDir::isAbsolutePath(home) ? home : QString();
}

QString baseFolder(const char* variable, const QString& underHome) {
    const QString set = qEnvironmentVariable(variable);
    // A relative value is ignored, not resolved: XDG_CONFIG_HOME=cfg falls back to $HOME/.config.
    if (!set.isEmpty() && QDir::isAbsolutePath(set)) {
        return QDir::cleanPath(set);
    }
    const QString home = homeFolder();
    if (home.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(home + u'/' + underHome);
}

}  // namespace

namespace XdgDirectories {

QString configHome() {
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataHome() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

}  // namespace XdgDirectories
