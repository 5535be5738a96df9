/*
 * Reads the desktop entries in the XDG application folders and answers lookups by id, window class
 * or program. Direct lookups go through entryFor, which tries <folder>/<id>.desktop in folder
 * order. The other lookups walk scannedEntries, a cached list of every readable, non-hidden, named
 * entry. That cache is rebuilt under `scanMutex_` whenever any folder's modification time differs
 * from the last scan. read turns one file into an Entry through DesktopFile::read and unescaped.
 * The folder list is recomputed from the environment at each call.
 */
#include "platform/xdg/DesktopEntries.h"

#include "platform/xdg/DesktopFile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Largest desktop entry read; real ones are a few kilobytes.
constexpr qint64 kMaxEntryBytes = 256 * 1024;
// Most entries looked at in one scan for StartupWMClass.
constexpr int kMaxScannedEntries = 10000;

// Handles the escapes \s, \n, \t and \r. Any other escaped character stands for itself, so "\\"
// gives "\" and "\;" gives ";". A lone trailing backslash is kept. Example: "a\sb" becomes "a b".
QString unescaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.append(value[i]);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
            case 's':
                out.append(' ');
                break;
            case 'n':
                out.append('\n');
                break;
            case 't':
                out.append('\t');
                break;
            case 'r':
                out.append('\r');
                break;
            default:
                out.append(next);
                break;
        }
    }
    return out;
}

// The keys that hold the name in the user's language, narrowest first: Name[de_DE],
// Name[de], Name.
QStringList nameKeys() {
    // For "de_DE" the keys are Name[de_DE], Name[de], Name. A locale name without '_' adds no
    // middle key.
    const QString locale = QLocale().name();
    QStringList keys{QStringLiteral("Name[%1]").arg(locale)};
    if (const qsizetype underscore = locale.indexOf('_'); underscore > 0) {
        keys.append(QStringLiteral("Name[%1]").arg(locale.left(underscore)));
    }
    keys.append(QStringLiteral("Name"));
    return keys;
}

// The file name of the program that a TryExec or Exec value runs: its first word, which may be
// quoted ("/opt/My App/run" %U), without its folder.
QString programOf(const QString& command) {
    // Quoted form: the word runs to the closing quote, and a backslash takes the next character
    // literally. Otherwise the word runs to the first whitespace. Example: "\"/opt/My App/run\"
    // %U" gives "/opt/My App/run", then "run". An empty command gives an empty result.
    const QString trimmed = command.trimmed();
    QString word;
    if (trimmed.startsWith('"')) {
        for (qsizetype i = 1; i < trimmed.size() && trimmed[i] != '"'; ++i) {
            if (trimmed[i] == '\\' && i + 1 < trimmed.size()) {
                ++i;
            }
            word.append(trimmed[i]);
        }
    } else {
        word = trimmed.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    }
    return word.mid(word.lastIndexOf('/') + 1);
}

}  // namespace

// Empty ids and duplicates are dropped. Example: appId "Firefox" with class "firefox" tries
// "Firefox", then "firefox". The StartupWMClass scan runs only when no file matches, and it skips
// empty class or instance names so that entries without StartupWMClass never match.
std::optional<QString> DesktopEntries::nameForApp(const QString& appId, const QString& className,
                                                  const QString& instanceName) const {
    const QStringList folders = applicationFolders();
    QStringList ids;
    for (const QString& id : {appId, appId.toLower(), className, className.toLower()}) {
        if (!id.isEmpty() && !ids.contains(id)) {
            ids.append(id);
        }
    }
    for (const QString& id : ids) {
        if (const auto entry = entryFor(id, folders)) {
            return entry->name;
        }
    }
    for (const ScannedEntry& scanned : scannedEntries(folders)) {
        const QString& wmClass = scanned.entry.startupWmClass;
        if ((!className.isEmpty() && wmClass.compare(className, Qt::CaseInsensitive) == 0) ||
            (!instanceName.isEmpty() && wmClass.compare(instanceName, Qt::CaseInsensitive) == 0)) {
            return scanned.entry.name;
        }
    }
    return std::nullopt;
}

// Without the empty check, an empty id would match every entry that has no StartupWMClass in the
// last loop. File ids are checked across all entries before any StartupWMClass is.
std::optional<DesktopEntries::Entry> DesktopEntries::entryForApp(const QString& appId) const {
    if (appId.isEmpty()) {
        return std::nullopt;
    }
    const QStringList folders = applicationFolders();
    for (const QString& id : {appId, appId.toLower()}) {
        if (auto entry = entryFor(id, folders)) {
            return entry;
        }
    }
    const QList<ScannedEntry> scanned = scannedEntries(folders);
    for (const ScannedEntry& candidate : scanned) {
        if (candidate.id.compare(appId, Qt::CaseInsensitive) == 0) {
            return candidate.entry;
        }
    }
    for (const ScannedEntry& candidate : scanned) {
        if (candidate.entry.startupWmClass.compare(appId, Qt::CaseInsensitive) == 0) {
            return candidate.entry;
        }
    }
    return std::nullopt;
}

// The empty check keeps entries with neither TryExec nor Exec (empty `program`) from matching. A
// second match ends the search with none.
std::optional<AppIdentity> DesktopEntries::appRunning(const QString& program) const {
    if (program.isEmpty()) {
        return std::nullopt;
    }
    std::optional<AppIdentity> found;
    for (const ScannedEntry& scanned : scannedEntries(applicationFolders())) {
        if (scanned.entry.program != program) {
            continue;
        }
        if (found) {
            return std::nullopt;
        }
        found = AppIdentity{scanned.id, scanned.entry.name};
    }
    return found;
}

// The stable sort keeps scan order among names that compare equal.
QList<AppIdentity> DesktopEntries::installedApps() const {
    QList<AppIdentity> apps;
    for (const ScannedEntry& scanned : scannedEntries(applicationFolders())) {
        apps.append(AppIdentity{scanned.id, scanned.entry.name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const AppIdentity& a, const AppIdentity& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

// Defaults follow the XDG base-directory spec. cleanPath plus the duplicate check merge entries
// such as "/usr/share/" and "/usr/share" into one "/usr/share/applications".
QStringList DesktopEntries::applicationFolders() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    QStringList folders;
    for (const QString& dir : QStringList{dataHome} + dataDirs.split(':', Qt::SkipEmptyParts)) {
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    return folders;
}

std::optional<DesktopEntries::Entry> DesktopEntries::entryFor(const QString& id,
                                                              const QStringList& folders) {
    // Rejecting '/' and a leading '.' keeps the path a file directly inside the folder.
    if (id.contains('/') || id.startsWith('.')) {
        return std::nullopt;
    }
    // The first folder holding the file decides the result. If that file is hidden or unnamed,
    // later folders are not tried.
    for (const QString& folder : folders) {
        const QString path = folder + '/' + id + QStringLiteral(".desktop");
        if (QFileInfo::exists(path)) {
            return read(path);
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> DesktopEntries::read(const QString& path) {
    // Only the main group counts; its values are read unescaped.
    static const QString group = QStringLiteral("Desktop Entry/");
    QHash<QString, QString> values;
    const QHash<QString, QString> all = DesktopFile::read(path, kMaxEntryBytes);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key().startsWith(group)) {
            values.insert(it.key().mid(group.size()), unescaped(it.value()));
        }
    }
    // Compared after unescaping, so only an exact "true" hides the entry.
    if (values.value(QStringLiteral("Hidden")) == QLatin1String("true")) {
        return std::nullopt;
    }
    Entry entry;
    for (const QString& key : nameKeys()) {
        entry.name = values.value(key);
        if (!entry.name.isEmpty()) {
            break;
        }
    }
    if (entry.name.isEmpty()) {
        return std::nullopt;
    }
    entry.icon = values.value(QStringLiteral("Icon"));
    entry.startupWmClass = values.value(QStringLiteral("StartupWMClass"));
    const QString tryExec = values.value(QStringLiteral("TryExec"));
    entry.program = programOf(tryExec.isEmpty() ? values.value(QStringLiteral("Exec")) : tryExec);
    return entry;
}

QList<DesktopEntries::ScannedEntry> DesktopEntries::scannedEntries(
    const QStringList& folders) const {
    std::lock_guard lock(scanMutex_);
    QHash<QString, QDateTime> stamps;
    for (const QString& folder : folders) {
        stamps.insert(folder, QFileInfo(folder).lastModified());
    }
    // Unchanged stamps reuse the cached list, returned by value so callers never hold the lock.
    if (stamps == scannedFolders_) {
        return scanned_;
    }
    scanned_.clear();
    scannedFolders_ = stamps;
    QSet<QString> seenIds;
    int looked = 0;
    for (const QString& folder : folders) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        // The kMaxScannedEntries limit counts files across all folders together.
        while (files.hasNext() && looked < kMaxScannedEntries) {
            const QString path = files.next();
            ++looked;
            // An entry in a subfolder has the id "subfolder-name".
            const QString id = QDir(folder).relativeFilePath(path).replace('/', '-');
            // An id is recorded even when its file fails to read. An earlier hidden or broken
            // entry therefore still hides a later one with the same id.
            if (seenIds.contains(id)) {
                continue;
            }
            seenIds.insert(id);
            if (auto entry = read(path)) {
                // chopped(8) drops ".desktop". Example: "kde/org.x.desktop" becomes
                // "kde-org.x.desktop", then "kde-org.x".
                scanned_.append(ScannedEntry{id.chopped(8), std::move(*entry)});
            }
        }
    }
    return scanned_;
}
