#pragma once

#include "app/common/Clock.h"
#include "app/preferences/UpdateCheckResult.h"
#include "app/preferences/UpdateFeed.h"
#include "core/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>

class AppSettings;
class QNetworkAccessManager;
class QNetworkReply;

// Tells the user when a newer Brimwell is published. It reads the signed update feed (see
// UpdateFeed) over HTTP(S), believes it only once the signature verifies against the
// built-in public key, and compares the announced version with this build's. It never
// downloads or installs anything: the caller shows the download page.
//
// A feed is also refused when it was issued more than kMaxFeedAge ago by the clock, or
// before the newest feed already believed: a replayed old feed cannot hide a release or
// bring back an older one. The newest issue time believed is remembered across runs.
//
// Once started, and while automatic checks are on, it checks at once and then once a day
// in the background. The automatic-check flag and the newest issue time belong to the
// updater and are kept in its own small file, "updater.json", in the configuration folder.
// Main thread only.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availableVersionChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY
                   automaticChecksChanged)

public:
    static constexpr int kMaxFeedAgeDays = 30;

    struct Config {
        // Where the feed is when the setting "updateFeedURL" holds no address; empty when
        // this build has none.
        QUrl builtInFeed;
        // The raw 32-byte Ed25519 key that signs feeds; empty when this build has none.
        QByteArray publicKey;
        // The folder of "updater.json".
        QString stateFolder;
        // This build's version, numeric and dotted.
        QString currentVersion;
        // A check that has not finished by then fails.
        std::chrono::milliseconds timeout = std::chrono::seconds(30);
        // The time between background checks.
        std::chrono::milliseconds interval = std::chrono::hours(24);
    };

    // The values this build was made with (BRIMWELL_UPDATE_FEED_URL,
    // BRIMWELL_UPDATE_PUBLIC_KEY, the project version) and the settings folder.
    static Config builtInConfig(const QString& stateFolder);

    // Reads "updateFeedURL" from `settings` at each check and fetches through `network`;
    // both must outlive the controller. `clock` dates the feeds. Does not start checking
    // (see start).
    UpdateController(const AppSettings& settings, QNetworkAccessManager& network, Config config,
                     Clock clock = Clock(), QObject* parent = nullptr);
    ~UpdateController() override;

    // Starts the updater: when automatic checks are on, checks in the background at once
    // and then every `interval`. Fails, with the trace line "updater did not start: " and
    // the reason, when no feed address is set or built in, or there is no valid public key.
    // Calls after a successful start do nothing.
    Result<void> start();
    bool isStarted() const { return started_; }

    // Whether this build is made to look for updates: a signing key is built in and a feed
    // address is built in or set. A build without both leaves updating to the distribution
    // and offers no update commands.
    bool offersUpdates() const;

    // The newest version that a check found newer than this build; empty when none is
    // known. A later check that finds none clears it; a failed check leaves it.
    QString availableVersion() const { return availableVersion_; }

    // Whether the updater checks by itself; on unless turned off. Reads the state file.
    bool automaticChecks() const;
    // Stores the flag (the change is kept even when the file cannot be written, for the
    // life of the process) and starts or stops the daily checks of a started updater.
    Result<void> setAutomaticChecks(bool on);

    // Checks now, for the user: `done` gets the outcome, including why it failed (also
    // when the updater could not start). Never calls onUpdateFound.
    void checkNow(std::function<void(const UpdateCheckResult&)> done);

    // Called with the version when a background check finds a version newer than this
    // build, once per version for the life of the process. Not called for checks the
    // user started.
    std::function<void(const QString&)> onUpdateFound;

signals:
    void availableVersionChanged();
    void automaticChecksChanged();

private:
    enum class Origin { background, user };

    Result<QUrl> feedAddress() const;
    Result<void> readiness() const;
    void checkInBackground();
    void check(Origin origin, std::function<void(const UpdateCheckResult&)> done);
    UpdateCheckResult evaluate(const Result<QByteArray>& document);
    Result<void> checkFreshness(const UpdateFeed& feed,
                                const std::optional<QDateTime>& newest) const;
    std::optional<QDateTime> newestIssued() const;
    void rememberIssued(const QDateTime& issued);
    Result<void> storeState(const QString& key, const QJsonValue& value) const;
    void finish(Origin origin, const UpdateCheckResult& result);
    void setAvailableVersion(const QString& version);
    void updateSchedule();

    const AppSettings& settings_;
    QNetworkAccessManager& network_;
    Config config_;
    Clock clock_;
    QTimer daily_;
    bool started_ = false;
    std::optional<bool> automaticOverride_;
    // The newest issue time believed in this run, kept even when it could not be stored.
    std::optional<QDateTime> issuedOverride_;
    QString availableVersion_;
    QString reportedVersion_;
};
