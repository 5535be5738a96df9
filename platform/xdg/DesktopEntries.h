#pragma once

#include "platform/AppIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The applications' desktop entries in the XDG data folders ($XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS, read at every call; an entry in an earlier folder hides the same file in a
// later one). Every call may come from any thread.
class DesktopEntries {
public:
    // What an installed entry tells about its app.
    struct Entry {
        // Name, in the user's language when the entry has one; never empty.
        QString name;
        // Icon: an icon-theme name or an absolute path; empty when the entry has none.
        QString icon;
        QString startupWmClass;
        // The file name of the program the entry runs: its TryExec, else the first word of
        // its Exec; empty when it has neither.
        QString program;
    };

    // The entry of an app known by one id (a desktop-file id, a window class, or what a
    // user typed): applications/<id>.desktop, then <id in lower case>.desktop, then the entry
    // whose file id or StartupWMClass equals the id ignoring case. None when no entry
    // names the app.
    std::optional<Entry> entryForApp(const QString& appId) const;

    // The display name of an app known by its id and WM_CLASS: the Name (in the user's
    // language when the entry has one) of the first entry found as applications/<id>.desktop,
    // then <id in lower case>.desktop, then the same for the WM_CLASS class, then the entry
    // whose StartupWMClass equals the class or the instance name (ignoring case). None when no
    // entry names the app.
    std::optional<QString> nameForApp(const QString& appId, const QString& className,
                                      const QString& instanceName) const;

    // The app whose entry runs the program with file name `program` ("keepassxc"): the one
    // installed entry whose `program` it is, by its desktop-file id and Name. None when no
    // entry runs it, or more than one does (a shared interpreter names no app).
    std::optional<AppIdentity> appRunning(const QString& program) const;

    // Every installed application: its desktop-file id and Name, sorted by name in the
    // user's language ignoring case.
    QList<AppIdentity> installedApps() const;

    // The folders searched for entries, most important first: <data folder>/applications.
    static QStringList applicationFolders();

private:
    struct ScannedEntry {
        QString id;
        Entry entry;
    };

    // The entry with desktop-file id `id` ("org.gnome.Terminal"); none when no folder has one,
    // or when the first one found is hidden or has no name.
    static std::optional<Entry> entryFor(const QString& id, const QStringList& folders);
    static std::optional<Entry> read(const QString& path);
    // Every entry with its desktop-file id, from a scan of all folders, rebuilt when a
    // folder's modification time changes.
    QList<ScannedEntry> scannedEntries(const QStringList& folders) const;

    // Held while the scan is looked at or rebuilt.
    mutable std::mutex scanMutex_;
    mutable QList<ScannedEntry> scanned_;
    mutable QHash<QString, QDateTime> scannedFolders_;
};
