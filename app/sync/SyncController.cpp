/*
 * Holds the sync state on the main thread and, through a timer, has tick hand a copy of that state
 * to the static run on the serial queue; the PassResult comes back through finishPass, which
 * updates the shown state and emits the signals. localDirty_ says this computer's file must be
 * rewritten: history changes, folder changes, each start and failed writes set it, and each pass
 * takes and clears it. syncing_ keeps at most one pass in flight, so the queue never holds two.
 * The other static helpers work out display text, default folders, file names and the device name
 * without touching any state.
 */
#include "app/sync/SyncController.h"

#include "app/common/CaptureLog.h"
#include "app/common/RelativeTime.h"
#include "app/common/SignalHub.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>
#include <algorithm>

namespace {

const QString kFilePrefix = QStringLiteral("brimwell-");
const QString kFileSuffix = QStringLiteral(".json");
const QString kDefaultFolderName = QStringLiteral("Brimwell");
const QString kSeparator = QStringLiteral(" · ");

// The folders of the file-syncing services, in the order they are preferred.
const QStringList& serviceFolders() {
    // The order decides: a home folder that holds both "Sync" and "Dropbox" gets "Sync".
    static const QStringList names{QStringLiteral("Sync"), QStringLiteral("Nextcloud"),
                                   QStringLiteral("Dropbox")};
    return names;
}

bool isDeviceIdCharacter(QChar c) {
    // Plain comparisons against ASCII ranges, so accented or other non-ASCII letters are refused,
    // and so are ".", "/" and spaces.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

// The value of a machine-info assignment: quotes removed and backslash escapes resolved, as
// the shell reads it.
QString unquoted(QStringView value) {
    QString result;
    // The quote character that is open; null outside quotes.
    QChar quote;
    // Example: "Work \"Box\"" gives Work "Box", while 'a\b' gives a\b because single quotes keep
    // backslashes.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Only the same kind of quote closes, so an apostrophe inside double quotes is kept as
        // text.
        if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
        } else if (c == u'\\' && quote != u'\'' && i + 1 < value.size()) {
            result += value[++i];
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

SyncController::SyncController(HistoryStore& store, AppSettings& settings, Clock clock,
                               QString deviceName, QString homeFolder, QObject* parent)
    : QObject(parent),
      store_(store),
      settings_(settings),
      clock_(std::move(clock)),
      homeFolder_(std::move(homeFolder)),
      deviceId_(settings.syncDeviceId()),
      deviceName_(std::move(deviceName)),
      enabled_(settings.boolValue(SettingsKey::syncEnabled)),
      folderPath_(settings.stringValue(SettingsKey::syncFolderPath).value_or(QString())),
      ioQueue_(QStringLiteral("com.quenmarsh.brimwell.sync")) {
    // The timer only repeats tick; start is what starts it.
    timer_.setInterval(passIntervalMsecs);
    connect(&timer_, &QTimer::timeout, this, &SyncController::tick);
    // The connection ends with the controller; deliveries from other threads are queued
    // to the main thread.
    connect(&SignalHub::instance(), &SignalHub::historyDidChange, this,
            [this] { localDirty_ = true; });
    // Members are read directly above, not through the setters, so construction stores nothing and
    // emits nothing. When setFolderPath picks a default folder here, it already calls start; the
    // second start only restarts the timer, and its tick returns because the first pass is still
    // running. With no default folder found, start returns and no timer runs.
    if (enabled_) {
        if (folderPath_.isEmpty()) {
            if (const std::optional<QString> folder = defaultFolder(homeFolder_)) {
                setFolderPath(*folder);
            }
        }
        start();
    }
}

void SyncController::setEnabled(bool enabled) {
    // The same value stores nothing and emits nothing.
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    storeSetting(SettingsKey::syncEnabled, enabled);
    emit enabledChanged();
    emit statusChanged();
    // Only the timer stops; a pass already on the queue still ends in finishPass and updates
    // lastSync and the peer count.
    if (!enabled) {
        timer_.stop();
        return;
    }
    // Without a service folder the path stays empty, so start does nothing and the status asks for
    // a folder.
    if (folderPath_.isEmpty()) {
        if (const std::optional<QString> folder = defaultFolder(homeFolder_)) {
            setFolderPath(*folder);
        }
    }
    start();
}

void SyncController::setFolderPath(const QString& path) {
    if (path == folderPath_) {
        return;
    }
    folderPath_ = path;
    storeSetting(SettingsKey::syncFolderPath, path);
    // The own file must be written into the new folder on the next pass.
    localDirty_ = true;
    const bool hadSynced = lastSync_.isValid();
    // The old time and refusal were about the previous folder; the status reads "starting…" until
    // a pass there finishes.
    lastSync_ = QDateTime();
    folderRefusal_.clear();
    emit folderPathChanged();
    // lastSyncChanged only when there was a time to lose.
    if (hadSynced) {
        emit lastSyncChanged();
    }
    emit statusChanged();
    // While disabled the new path is only stored and used once sync is switched on.
    if (enabled_) {
        start();
    }
}

QString SyncController::folderDisplay() const {
    return folderDisplay(folderPath_, homeFolder_);
}

QString SyncController::statusText() const {
    return statusText(enabled_, folderPath_, folderRefusal_, peerCount_, lastSync_, clock_.now());
}

QString SyncController::statusSymbol() const {
    if (!enabled_ || folderPath_.isEmpty()) {
        return QStringLiteral("icloud.slash");
    }
    return folderRefusal_.isEmpty() ? QStringLiteral("checkmark.icloud")
                                    : QStringLiteral("exclamationmark.icloud");
}

void SyncController::start() {
    // Stopping first makes the interval count from now; without a folder or while disabled the
    // timer stays stopped.
    timer_.stop();
    if (!enabled_ || folderPath_.isEmpty()) {
        return;
    }
    // Every start writes the own file once, even if the history has not changed.
    localDirty_ = true;
    timer_.start();
    tick();
}

void SyncController::tick() {
    // While a pass runs, a timer step does nothing, and the next step after finishPass starts the
    // next pass.
    if (!enabled_ || folderPath_.isEmpty() || syncing_) {
        return;
    }
    syncing_ = true;
    // Taken and cleared before the pass starts, so a history change during the pass sets it again
    // for the pass after.
    const bool write = localDirty_;
    localDirty_ = false;
    QPointer<SyncController> self(this);
    // The folder, the ids and `now` are copied for the pass; the store and the stamps go by
    // reference, so both must outlive every queued pass.
    ioQueue_.async([self = std::move(self), &store = store_, &stamps = peerStamps_,
                    folder = folderPath_, deviceId = deviceId_, deviceName = deviceName_, write,
                    now = clock_.now()]() mutable {
        const PassResult result = run(store, folder, deviceId, deviceName, write, now, stamps);
        // Posted to the application object with a queued call, so finishPass runs on the main
        // thread; the QPointer drops the result when the controller is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), result] {
                if (self) {
                    self->finishPass(result);
                }
            },
            Qt::QueuedConnection);
    });
}

void SyncController::storeSetting(const QString& key, const QVariant& value) {
    // The setting keeps its old value on disk; this run goes on with the new one.
    if (const Result<void> stored = settings_.setValue(key, value); !stored) {
        CaptureLog::debug([&] {
            return QStringLiteral("sync: cannot store ") + key + QStringLiteral(": ") +
                   stored.error().message;
        });
    }
}

void SyncController::waitForPasses() {
    // The results stay queued until the main event loop runs again.
    ioQueue_.waitUntilIdle();
}

void SyncController::finishPass(const PassResult& result) {
    syncing_ = false;
    // The main thread's time at the end, not the `now` the pass was given; it is set even when the
    // folder was refused.
    lastSync_ = clock_.now();
    // A file that could not be written is due again, so that peers get it once the folder
    // is back.
    if (result.writeFailed) {
        localDirty_ = true;
    }
    // Compared before assigning, so peerCountChanged comes only on a real change.
    const bool peersChanged = peerCount_ != result.peers;
    peerCount_ = result.peers;
    folderRefusal_ = result.folderRefusal;
    emit lastSyncChanged();
    if (peersChanged) {
        emit peerCountChanged();
    }
    emit statusChanged();
    // Others hear of a change only when a merge altered the history.
    if (result.changed) {
        SignalHub::postHistoryDidChange();
    }
}

QString SyncController::folderDisplay(const QString& path, const QString& homeFolder) {
    if (path.isEmpty()) {
        return tr("No folder chosen");
    }
    // cleanPath drops a trailing slash, so "/home/u/" still matches; a home of "/" is left out,
    // since every path would begin with it.
    const QString home = QDir::cleanPath(homeFolder);
    if (home.isEmpty() || home == u'/') {
        return path;
    }
    if (path == home) {
        return QStringLiteral("~");
    }
    // The slash keeps a sibling from matching: with home "/home/u", "/home/u/Sync" gives "~/Sync"
    // but "/home/u2/Sync" stays as it is.
    if (path.startsWith(home + u'/')) {
        return u'~' + path.mid(home.size());
    }
    return path;
}

QString SyncController::statusText(bool enabled, const QString& folderPath,
                                   const QString& folderRefusal, int peerCount,
                                   const QDateTime& lastSync, const QDateTime& now) {
    // Checked in order: off, no folder, refused folder, then the normal line.
    if (!enabled) {
        return tr("Off");
    }
    if (folderPath.isEmpty()) {
        return tr("Choose a folder your computers share");
    }
    if (!folderRefusal.isEmpty()) {
        // Looked up in the "SyncController" context; a reason with no translation comes back as it
        // is.
        return tr("Folder not used: %1")
            .arg(QCoreApplication::translate("SyncController", folderRefusal.toUtf8().constData()));
    }
    QStringList parts;
    // With no peers only the sync part shows; with two it reads "2 other computers" then the
    // separator and the sync part.
    if (peerCount >= 1) {
        parts.append(peerCount == 1 ? tr("1 other computer")
                                    : tr("%n other computers", nullptr, peerCount));
    }
    // An invalid time means no pass has finished since start-up or the last folder change.
    parts.append(lastSync.isValid() ? tr("synced %1").arg(shortRelativeTime(lastSync, now))
                                    : tr("starting…"));
    return parts.join(kSeparator);
}

std::optional<QString> SyncController::defaultFolderBase(const QString& homeFolder) {
    if (homeFolder.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& name : serviceFolders()) {
        // cleanPath removes a doubled slash when `homeFolder` ends with one.
        const QString folder = QDir::cleanPath(homeFolder + u'/' + name);
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return std::nullopt;
}

std::optional<QString> SyncController::defaultFolder(const QString& homeFolder) {
    if (const std::optional<QString> base = defaultFolderBase(homeFolder)) {
        // The "Brimwell" folder need not exist yet; the pass creates it.
        return *base + u'/' + kDefaultFolderName;
    }
    return std::nullopt;
}

bool SyncController::isSafeDeviceId(QStringView id) {
    // Because every character must be ASCII, the length in UTF-16 units is also the length in
    // bytes.
    return !id.isEmpty() && id.size() <= maxDeviceIdLength &&
           std::all_of(id.begin(), id.end(), isDeviceIdCharacter);
}

QString SyncController::fileName(const QString& deviceId) {
    return kFilePrefix + deviceId + kFileSuffix;
}

bool SyncController::isSyncFileName(QStringView name) {
    // Example: "brimwell-a1.json" passes with id "a1"; "brimwell-.json" leaves an empty id, and a
    // conflict copy's id holds "." and fails.
    return name.startsWith(kFilePrefix) && name.endsWith(kFileSuffix) &&
           isSafeDeviceId(name.sliced(kFilePrefix.size(),
                                      name.size() - kFilePrefix.size() - kFileSuffix.size()));
}

QString SyncController::deviceNameFrom(const QByteArray& machineInfo, const QString& hostName) {
    static const QByteArray key = QByteArrayLiteral("PRETTY_HOSTNAME=");
    // Lines are tried in order; an empty PRETTY_HOSTNAME value falls through to later lines, then
    // to the host name.
    for (const QByteArray& line : machineInfo.split('\n')) {
        if (line.startsWith(key)) {
            // trimmed removes a trailing "\r" from a file with CRLF line ends.
            const QString pretty = unquoted(QString::fromUtf8(line.sliced(key.size()))).trimmed();
            if (!pretty.isEmpty()) {
                return pretty;
            }
        }
    }
    if (!hostName.trimmed().isEmpty()) {
        return hostName.trimmed();
    }
    return fallbackDeviceName;
}

QString SyncController::systemDeviceName() {
    QFile machineInfo(QStringLiteral("/etc/machine-info"));
    QByteArray text;
    // A small file of a few lines; a larger one is not what it should be.
    if (machineInfo.open(QIODevice::ReadOnly)) {
        // At most 64 KiB is read; a file that cannot be opened leaves `text` empty, so the host
        // name decides.
        text = machineInfo.read(64 * 1024);
    }
    return deviceNameFrom(text, QSysInfo::machineHostName());
}
