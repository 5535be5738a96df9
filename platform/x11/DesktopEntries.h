#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The applications' desktop entries in the XDG data folders ($XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS, read at every call; an entry in an earlier folder hides the same file in a
// later one). Used by one thread at a time.
class DesktopEntries {
public:
    // The display name of an app known by its id and WM_CLASS: the Name (in the user's
    // language when the entry has one) of the first entry found as applications/<id>.desktop,
    // then <id in lower case>.desktop, then the same for the WM_CLASS class, then the entry
    // whose StartupWMClass equals the class or the instance name (ignoring case). None when no
    // entry names the app.
    std::optional<QString> nameForApp(const QString& appId, const QString& className,
                                      const QString& instanceName) const;

    // The folders searched for entries, most important first: <data folder>/applications.
    static QStringList applicationFolders();

private:
    struct Entry {
        QString name;
        QString startupWmClass;
    };

    // The entry with desktop-file id `id` ("org.gnome.Terminal"); none when no folder has one,
    // or when the first one found is hidden or has no name.
    static std::optional<Entry> entryFor(const QString& id, const QStringList& folders);
    static std::optional<Entry> read(const QString& path);
    // Every entry that has a StartupWMClass, from a scan of all folders, rebuilt when a
    // folder's modification time changes.
    const QList<Entry>& entriesWithWmClass(const QStringList& folders) const;

    mutable QList<Entry> scanned_;
    mutable QHash<QString, QDateTime> scannedFolders_;
};
