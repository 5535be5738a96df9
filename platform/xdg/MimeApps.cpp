/*
 * Finds the app for a MIME type by reading mimeapps.list and mimeinfo.cache as key files through
 * DesktopFile::read, keyed "Group/key". listFiles builds the ordered list of list files from the
 * XDG environment. defaultApp scans those files for Default Applications, then Added Associations,
 * then the caches. It returns the first listed id whose desktop file exists in an applications
 * folder.
 */
#include "platform/xdg/MimeApps.h"

#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/DesktopFile.h"

#include <QDir>
#include <QFileInfo>

namespace MimeApps {
namespace {

// Largest list file read; real ones are a few kilobytes, caches some hundred.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;

// Reads a colon-separated list from `variable`, or from `fallback` when the variable is unset or
// empty. Relative entries are dropped and the rest cleaned: "/etc/xdg/:rel" gives /etc/xdg.
QStringList folderList(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    for (const QString& folder :
         (value.isEmpty() ? fallback : value).split(':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.append(QDir::cleanPath(folder));
        }
    }
    return folders;
}

QString homeFolder(const char* variable, const QString& underHome) {
    const QString value = qEnvironmentVariable(variable);
    // An empty or relative value falls back to the home folder plus `underHome`.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + underHome;
}

bool isInstalled(const QString& desktopId, const QStringList& applicationFolders) {
    // Only bare ids ending in .desktop count; a slash or a leading dot rejects the id before any
    // file is checked.
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains('/') ||
        desktopId.startsWith('.')) {
        return false;
    }
    for (const QString& folder : applicationFolders) {
        if (QFileInfo(folder + '/' + desktopId).isFile()) {
            return true;
        }
    }
    return false;
}

// The first installed app that `key` of any of `files` lists.
std::optional<QString> firstInstalled(const QStringList& files, const QString& key,
                                      const QStringList& applicationFolders) {
    for (const QString& file : files) {
        const QString value = DesktopFile::read(file, kMaxListBytes).value(key);
        for (const QString& id : value.split(';', Qt::SkipEmptyParts)) {
            if (isInstalled(id.trimmed(), applicationFolders)) {
                return id.trimmed();
            }
        }
    }
    return std::nullopt;
}

}  // namespace

QStringList listFiles() {
    QStringList folders{homeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    folders += folderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders += DesktopEntries::applicationFolders();
    QStringList desktops;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts)) {
        // Desktop names are lower-cased: XDG_CURRENT_DESKTOP=GNOME:ubuntu gives
        // gnome-mimeapps.list and ubuntu-mimeapps.list before mimeapps.list in each folder.
        if (!desktop.contains('/') && !desktop.startsWith('.')) {
            desktops.append(desktop.toLower());
        }
    }
    QStringList files;
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops) {
            files.append(folder + '/' + desktop + QStringLiteral("-mimeapps.list"));
        }
        files.append(folder + QStringLiteral("/mimeapps.list"));
    }
    // Keeps the first occurrence, so a folder listed twice keeps its earlier, more important
    // place.
    files.removeDuplicates();
    return files;
}

std::optional<QString> defaultApp(const QString& mimeType) {
    if (mimeType.isEmpty()) {
        return std::nullopt;
    }
    const QStringList applicationFolders = DesktopEntries::applicationFolders();
    const QStringList files = listFiles();
    // A default in any file beats an added association in a more important file, because each key
    // is scanned across all files before the next key.
    if (auto app = firstInstalled(files, QStringLiteral("Default Applications/") + mimeType,
                                  applicationFolders)) {
        return app;
    }
    if (auto app = firstInstalled(files, QStringLiteral("Added Associations/") + mimeType,
                                  applicationFolders)) {
        return app;
    }
    QStringList caches;
    for (const QString& folder : applicationFolders) {
        caches.append(folder + QStringLiteral("/mimeinfo.cache"));
    }
    return firstInstalled(caches, QStringLiteral("MIME Cache/") + mimeType, applicationFolders);
}

}  // namespace MimeApps
