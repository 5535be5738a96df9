#include "core/XdgDirectories.h"

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <vector>

namespace {

// The account's home folder from the user database; empty when the account has no entry.
QString accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    return QFile::decodeName(found->pw_dir);
}

// $HOME when it is an absolute path, else the account's home folder when that is one;
// empty when neither is.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) {
        return home;
    }
    const QString account = accountHome();
    return QDir::isAbsolutePath(account) ? account : QString();
}

Result<QString> baseFolder(const char* variable, const QString& underHome) {
    const QString set = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(set)) {
        return QDir::cleanPath(set);
    }
    const QString home = homeFolder();
    if (home.isEmpty()) {
        return std::unexpected(
            Error(QStringLiteral("%1 is not set to an absolute path and no home folder is known "
                                 "(HOME is not an absolute path and the user database has none for "
                                 "this user)")
                      .arg(QLatin1String(variable))));
    }
    return QDir::cleanPath(home + u'/' + underHome);
}

}  // namespace

namespace XdgDirectories {

Result<QString> configHome() {
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

Result<QString> dataHome() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

Result<QString> cacheHome() {
    return baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

}  // namespace XdgDirectories
