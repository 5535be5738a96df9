#pragma once

#include "app/common/Clock.h"
#include "app/common/SerialQueue.h"
#include "app/sync/PeerFileStamps.h"

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QVariant>
#include <cstdint>
#include <optional>

class AppSettings;
class HistoryStore;

// Keeps this computer's text history in step with other computers through a folder they
// all reach (a Syncthing, Nextcloud or Dropbox folder). Each computer writes one file of
// its own, "brimwell-" + device id + ".json", and every few seconds reads the others' files
// and merges their clips into the history by hash. No server, no network code: the folder's
// own syncing carries the files.
//
// Lives on the main thread; all of its state is read and written there. Passes run one at
// a time on the "com.quenmarsh.brimwell.sync" queue and hand their results back to the
// main thread, holding the controller weakly; destroying the controller waits for a running
// pass. Peer files are untrusted: only names of the exact pattern are read, only as regular
// files inside the folder (links are not followed), and a file that is too large or does
// not decode is skipped without stopping the pass. A folder that other users can write to,
// or that lies below one they could change, is not used at all. Nothing stored is ever
// deleted by sync.
class SyncController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString folderPath READ folderPath WRITE setFolderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QDateTime lastSync READ lastSync NOTIFY lastSyncChanged)
    Q_PROPERTY(int peerCount READ peerCount NOTIFY peerCountChanged)
    Q_PROPERTY(QString folderDisplay READ folderDisplay NOTIFY folderPathChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)

public:
    // What one pass did.
    struct PassResult {
        bool changed = false;      // a merge changed the history
        int peers = 0;             // other computers' files seen, readable or not
        bool writeFailed = false;  // the own file was due but could not be written
        QString folderRefusal;     // why the folder was not used; empty when it was

        bool operator==(const PassResult&) const = default;
    };

    static constexpr int passIntervalMsecs = 4000;
    // History entries offered to each write, and the most clips merged from one peer file:
    // the most any writer puts in a file.
    static constexpr int64_t maxSyncedClips = 300;
    static constexpr int64_t maxItemBytes = 262144;
    // Largest peer file read. The largest file a writer produces is about 171 MiB (300
    // clips of 256 KiB, Base64 and escaping); anything bigger is not ours and is skipped.
    static constexpr int64_t maxPeerFileBytes = int64_t(256) * 1024 * 1024;
    // Longest device id accepted in a file name (names are limited to 255 bytes).
    static constexpr int maxDeviceIdLength = 128;
    // Most peer files read in one pass, the first in name order.
    static constexpr int maxPeerFiles = 32;
    // Device name written when the system gives none.
    static inline const QString fallbackDeviceName = QStringLiteral("This computer");

    // Reads "syncEnabled" and "syncFolderPath" (without running their write steps) and the
    // device id; subscribes to historyDidChange; when enabled, picks the default folder if
    // none is set and starts passes. `store` and `settings` must outlive the controller.
    // `clock` dates passes and this computer's file; `deviceName` (see systemDeviceName) is
    // written into the file. `homeFolder` is where the default folder is looked for and
    // what folderDisplay abbreviates to "~".
    SyncController(HistoryStore& store, AppSettings& settings, Clock clock, QString deviceName,
                   QString homeFolder = QDir::homePath(), QObject* parent = nullptr);
    bool enabled() const { return enabled_; }
    // A change is stored under "syncEnabled". Switching off stops passes at once (one
    // already running still finishes and reports); switching on picks the default folder
    // when none is set, then starts passes. The same value again does nothing.
    void setEnabled(bool enabled);

    const QString& folderPath() const { return folderPath_; }
    // A change is stored under "syncFolderPath", forgets the last sync, marks the own file
    // for writing and, when enabled, restarts passes. The same path again does nothing.
    void setFolderPath(const QString& path);

    // When the last pass finished; invalid until the first pass after start-up or after a
    // folder change.
    const QDateTime& lastSync() const { return lastSync_; }
    // Other computers' files seen by the last pass.
    int peerCount() const { return peerCount_; }
    // A pass is running.
    bool syncing() const { return syncing_; }
    // The pass timer is running.
    bool passesScheduled() const { return timer_.isActive(); }

    const QString& deviceId() const { return deviceId_; }
    const QString& deviceName() const { return deviceName_; }

    QString folderDisplay() const;
    QString statusText() const;
    QString statusSymbol() const;

    // (Re)starts the pass timer when enabled with a folder, marks the own file for writing
    // and starts a pass at once.
    void start();

    // One timer step: starts a pass unless one is running, sync is off or no folder is set.
    void tick();

    // Blocks until every pass already started has run; its result is then queued for the
    // main thread. For tests and tools.
    void waitForPasses();

    // One pass, on any thread, touching no controller state. Creates `folder` (with its
    // parents, each new one mode 0700) if missing, then opens it once; the pass reads and
    // writes only through that descriptor, so the folder checked is the one used even when
    // its path is made to lead elsewhere meanwhile. A folder that cannot be created, is not
    // an absolute path, is a symbolic link, is not this user's alone to write to, or lies
    // below a folder that another user could change (see TrustedPath::check: a sticky
    // folder such as /tmp above it is fine) ends the pass. When `write`, puts
    // the text clips among the newest maxSyncedClips history entries into this computer's
    // file there, dated `now`, replacing it atomically (mode 0600); when the history cannot
    // be read, the file is left as it was. Then reads the first maxPeerFiles other
    // computers' files, in name order, and merges their clips into `store` by hash as of
    // `now`; a file over maxPeerFileBytes, of a newer version, unreadable or undecodable is
    // skipped but still counted. A file that `stamps` show unchanged since it was last read
    // in full is not read again; `stamps` is updated for the next pass. Failures are traced
    // and never stop a pass.
    static PassResult run(HistoryStore& store, const QString& folder, const QString& deviceId,
                          const QString& deviceName, bool write, const QDateTime& now,
                          PeerFileStamps& stamps);

    // The folder display for `path`: "No folder chosen" when empty, otherwise the path with
    // `homeFolder` abbreviated to "~".
    static QString folderDisplay(const QString& path, const QString& homeFolder);
    // The one-line status for the given state at `now`; `folderRefusal` is why the last
    // pass did not use the folder (empty when it did), in the user's language when it is
    // one of the pass's fixed reasons.
    static QString statusText(bool enabled, const QString& folderPath, const QString& folderRefusal,
                              int peerCount, const QDateTime& lastSync, const QDateTime& now);

    // The first folder of a file-syncing service found in `homeFolder`: "Sync" (Syncthing),
    // "Nextcloud", then "Dropbox"; none when none is a folder.
    static std::optional<QString> defaultFolderBase(const QString& homeFolder);
    // The folder passes use when none was chosen: "Brimwell" inside the default base.
    static std::optional<QString> defaultFolder(const QString& homeFolder);

    // Whether `id` may name a sync file: 1 to maxDeviceIdLength ASCII letters, digits, "-"
    // or "_" (so never a path, "." or "..").
    static bool isSafeDeviceId(QStringView id);
    // "brimwell-" + `deviceId` + ".json".
    static QString fileName(const QString& deviceId);
    // Whether `name` is a sync file's: "brimwell-" + a safe device id + ".json". Other names
    // (such as the "*.sync-conflict-*" copies Syncthing makes) are no computer's file.
    static bool isSyncFileName(QStringView name);

    // The computer's name: the pretty host name of `machineInfo` (the text of
    // /etc/machine-info), else `hostName`, else fallbackDeviceName.
    static QString deviceNameFrom(const QByteArray& machineInfo, const QString& hostName);
    // deviceNameFrom this system's /etc/machine-info and host name.
    static QString systemDeviceName();

signals:
    void enabledChanged();
    void folderPathChanged();
    void lastSyncChanged();
    void peerCountChanged();
    // statusText or statusSymbol may read differently.
    void statusChanged();

private:
    void finishPass(const PassResult& result);
    void storeSetting(const QString& key, const QVariant& value);

    HistoryStore& store_;
    AppSettings& settings_;
    Clock clock_;
    QString homeFolder_;
    QString deviceId_;
    QString deviceName_;
    bool enabled_ = false;
    QString folderPath_;
    QDateTime lastSync_;
    int peerCount_ = 0;
    bool localDirty_ = true;
    bool syncing_ = false;
    QString folderRefusal_;
    QTimer timer_;
    // Used by passes only, on the queue; destroyed after it, once every pass has run.
    PeerFileStamps peerStamps_;
    SerialQueue ioQueue_;
};
