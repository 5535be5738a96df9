/*
 * Decides whether a newer release exists. A check fetches the feed over HTTP(S) with fetch, and
 * evaluate verifies and parses it through UpdateFeed. It then refuses feeds that are stale or
 * older than the newest issue time remembered, and compares versions. finish logs the outcome,
 * updates availableVersion and, for background checks, may call onUpdateFound. Checks come from
 * the daily_ timer, from start or from checkNow, and each first passes readiness. The
 * automatic-check flag and the newest issue time persist in the state file through
 * read-merge-write cycles, and in-process overrides win over the file so a failed write does not
 * undo a change within the run.
 */
#include "app/preferences/UpdateController.h"

#include "app/common/CaptureLog.h"
#include "app/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <memory>

namespace {

// The state file holds two small members; a larger file is treated as absent rather than read.
constexpr qint64 kMaxStateBytes = 4096;
constexpr int kMaxRedirects = 5;
const QString kFeedSetting = QStringLiteral("updateFeedURL");
const QString kAutomaticKey = QStringLiteral("automaticChecks");
const QString kNewestIssuedKey = QStringLiteral("newestFeedIssued");

QString statePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("updater.json"));
}

// Fetches `url` into memory, at most UpdateFeed::kMaxBytes and within `timeout`; `done`
// runs on `owner`'s thread unless `owner` is gone first, which also cancels the transfer.
void fetch(QNetworkAccessManager& network, const QUrl& url, std::chrono::milliseconds timeout,
           QObject* owner, std::function<void(const Result<QByteArray>&)> done) {
    QNetworkRequest request(url);
    // Redirects may not go from https to http, and at most kMaxRedirects are followed;
    // AlwaysNetwork bypasses the cache so a check always asks the server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network.get(request);
    // Parenting the reply to owner destroys it, with its timer, when owner goes; the finished
    // handler is tied to owner as well, so done never runs afterwards.
    reply->setParent(owner);
    auto body = std::make_shared<QByteArray>();
    // The first reason recorded here is the one reported; the timeout and size-limit handlers set
    // it before aborting.
    auto failure = std::make_shared<QString>();
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, failure, timeout] {
        *failure = QStringLiteral("the update feed did not arrive within %1 s")
                       .arg(double(timeout.count()) / 1000.0);
        reply->abort();
    });
    deadline->start(timeout);
    auto take = [reply, body, failure] {
        // Reads only up to one byte past the limit, so an oversize body is detected without
        // buffering more: with 65,000 bytes held and a limit of 65,536, at most 537 more are read,
        // and reaching 65,537 fails.
        body->append(reply->read(UpdateFeed::kMaxBytes + 1 - body->size()));
        if (body->size() > UpdateFeed::kMaxBytes && failure->isEmpty()) {
            *failure = QStringLiteral("the update feed is larger than %1 bytes")
                           .arg(UpdateFeed::kMaxBytes);
            reply->abort();
        }
    };
    // Draining on each readyRead keeps the reply's own buffer from growing beyond the limit.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, owner,
                     [reply, body, failure, take, done = std::move(done)] {
                         // deleteLater rather than delete, because the reply is still inside its
                         // finished emission.
                         reply->deleteLater();
                         if (failure->isEmpty() && reply->error() == QNetworkReply::NoError) {
                             // A last read collects data that arrived without a further readyRead;
                             // skipped once the outcome is already a failure.
                             take();
                         }
                         // A recorded reason comes first: after an abort the reply's error is only
                         // a cancellation, which would hide the timeout or size reason.
                         if (!failure->isEmpty()) {
                             done(std::unexpected(Error(*failure)));
                         } else if (reply->error() != QNetworkReply::NoError) {
                             done(std::unexpected(Error(
                                 QStringLiteral("cannot read the update feed at %1: %2")
                                     .arg(reply->url().toDisplayString(), reply->errorString()))));
                         } else {
                             done(*body);
                         }
                     });
}

// The updater's state file as an object; empty when it is missing, too large or not JSON.
QJsonObject readState(const QString& path) {
    QFile file(path);
    // A missing, unreadable or oversized file gives an empty object, so every key falls back to
    // its default.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStateBytes) {
        return {};
    }
    // Text that is not a JSON object also yields an empty object.
    return QJsonDocument::fromJson(file.read(kMaxStateBytes)).object();
}

Result<void> writeState(const QString& folder, const QJsonObject& state) {
    // The folder may not exist yet; mkpath also succeeds when it already does.
    if (!QDir().mkpath(folder)) {
        return std::unexpected(Error(QStringLiteral("cannot create the folder %1").arg(folder)));
    }
    // QSaveFile writes a temporary file and replaces updater.json only on commit, so a failed
    // write leaves the previous state intact.
    QSaveFile file(statePath(folder));
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(Error(file.errorString()));
    }
    // Only the owner may read or write the state.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(state).toJson());
    if (!file.commit()) {
        return std::unexpected(Error(file.errorString()));
    }
    return {};
}

Error rejected(const QString& why) {
    return Error(QStringLiteral("the update feed was rejected: %1").arg(why));
}

}  // namespace

UpdateController::Config UpdateController::builtInConfig(const QString& stateFolder) {
    Config config;
    config.builtInFeed = QUrl(QStringLiteral(BRIMWELL_UPDATE_FEED_URL));
    // The key arrives base64-encoded and is decoded to the raw bytes that UpdateFeed::parse
    // expects.
    config.publicKey = QByteArray::fromBase64(QByteArrayLiteral(BRIMWELL_UPDATE_PUBLIC_KEY));
    config.stateFolder = stateFolder;
    config.currentVersion = QStringLiteral(BRIMWELL_VERSION);
    return config;
}

UpdateController::UpdateController(const AppSettings& settings, QNetworkAccessManager& network,
                                   Config config, Clock clock, QObject* parent)
    : QObject(parent),
      settings_(settings),
      network_(network),
      config_(std::move(config)),
      clock_(std::move(clock)) {
    // The timer is configured but not started; updateSchedule starts it once start has succeeded.
    daily_.setInterval(config_.interval);
    connect(&daily_, &QTimer::timeout, this, &UpdateController::checkInBackground);
}

UpdateController::~UpdateController() = default;

Result<QUrl> UpdateController::feedAddress() const {
    // A non-empty setting wins over the built-in address; it is read on every call, so a change
    // applies to the next check.
    const QString chosen = settings_.stringValue(kFeedSetting).value_or(QString());
    if (chosen.isEmpty()) {
        if (config_.builtInFeed.isEmpty()) {
            return std::unexpected(
                Error(QStringLiteral("no update feed address is set or built in")));
        }
        return config_.builtInFeed;
    }
    // StrictMode refuses malformed text instead of repairing it; an address with no host or with a
    // scheme other than http or https is refused.
    const QUrl url(chosen, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        return std::unexpected(Error(
            QStringLiteral("the setting %1 is not an http or https address").arg(kFeedSetting)));
    }
    return url;
}

Result<void> UpdateController::readiness() const {
    // The checks run in order and only the first failure is reported: the key, then this build's
    // version, then the feed address.
    if (config_.publicKey.size() != UpdateFeed::kPublicKeyBytes) {
        return std::unexpected(Error(config_.publicKey.isEmpty()
                                         ? QStringLiteral("no update signing key is built in")
                                         : QStringLiteral("the update signing key is not a "
                                                          "32-byte Ed25519 key")));
    }
    if (!UpdateFeed::parseVersion(config_.currentVersion)) {
        return std::unexpected(Error(QStringLiteral("this build's version \"%1\" is not numeric")
                                         .arg(config_.currentVersion)));
    }
    if (Result<QUrl> address = feedAddress(); !address) {
        return std::unexpected(address.error());
    }
    return {};
}

bool UpdateController::offersUpdates() const {
    // Looks only at whether a key and an address are present, not whether they are valid, so a
    // build may offer updates whose check then fails with readiness's reason.
    return !config_.publicKey.isEmpty() &&
           (!config_.builtInFeed.isEmpty() ||
            !settings_.stringValue(kFeedSetting).value_or(QString()).isEmpty());
}

Result<void> UpdateController::start() {
    // A failed start leaves started_ false, so a later call tries again.
    if (started_) {
        return {};
    }
    if (Result<void> ready = readiness(); !ready) {
        CaptureLog::debug(
            [&] { return QStringLiteral("updater did not start: ") + ready.error().message; });
        return ready;
    }
    // started_ must be set before updateSchedule, which only runs the timer for a started updater.
    started_ = true;
    updateSchedule();
    if (automaticChecks()) {
        checkInBackground();
    }
    return {};
}

bool UpdateController::automaticChecks() const {
    // A value set in this process wins over the file, so a flag that could not be written still
    // holds for the run.
    if (automaticOverride_) {
        return *automaticOverride_;
    }
    const QJsonValue flag = readState(statePath(config_.stateFolder)).value(kAutomaticKey);
    // A missing or non-boolean flag means on.
    return flag.isBool() ? flag.toBool() : true;
}

Result<void> UpdateController::setAutomaticChecks(bool on) {
    // Compared before the override is set, since automaticChecks reads the override first.
    const bool changed = on != automaticChecks();
    automaticOverride_ = on;
    const Result<void> written = storeState(kAutomaticKey, on);
    updateSchedule();
    if (changed) {
        emit automaticChecksChanged();
    }
    // The write result is returned, but the new flag is in force either way.
    return written;
}

void UpdateController::updateSchedule() {
    if (started_ && automaticChecks()) {
        // Restarting an active timer would push the next check a full interval away; calling this
        // again while on leaves the running timer as it is.
        if (!daily_.isActive()) {
            daily_.start();
        }
    } else {
        daily_.stop();
    }
}

void UpdateController::checkInBackground() {
    check(Origin::background, nullptr);
}

void UpdateController::checkNow(std::function<void(const UpdateCheckResult&)> done) {
    check(Origin::user, std::move(done));
}

void UpdateController::check(Origin origin, std::function<void(const UpdateCheckResult&)> done) {
    // Readiness is rechecked at every check, because the feed-address setting can change while the
    // program runs.
    const Result<void> ready = readiness();
    if (!ready) {
        const UpdateCheckResult failed = UpdateCheckResult::failure(ready.error().message);
        // The failure reaches both finish, for the log, and done, so the user sees why.
        finish(origin, failed);
        if (done) {
            done(failed);
        }
        return;
    }
    // feedAddress cannot fail here because readiness has just checked it. The callback is bound to
    // this as owner, so it never runs after the controller is gone.
    fetch(network_, *feedAddress(), config_.timeout, this,
          [this, origin, done = std::move(done)](const Result<QByteArray>& document) {
              const UpdateCheckResult result = evaluate(document);
              finish(origin, result);
              if (done) {
                  done(result);
              }
          });
}

// Nothing from the feed is used before parse has verified its signature, and the remembered issue
// time is raised only after the feed passes the freshness rules.
UpdateCheckResult UpdateController::evaluate(const Result<QByteArray>& document) {
    if (!document) {
        return UpdateCheckResult::failure(document.error().message);
    }
    const Result<UpdateFeed> feed = UpdateFeed::parse(*document, config_.publicKey);
    if (!feed) {
        return UpdateCheckResult::failure(feed.error().message);
    }
    const std::optional<QDateTime> newest = newestIssued();
    if (const Result<void> fresh = checkFreshness(*feed, newest); !fresh) {
        return UpdateCheckResult::failure(fresh.error().message);
    }
    // The stored time only moves forward; an equal time, such as the same feed fetched again,
    // changes nothing.
    if (!newest || feed->issued > *newest) {
        rememberIssued(feed->issued);
    }
    // readiness required currentVersion to parse before the fetch, so the dereference holds.
    // QVersionNumber compares part by part: 1.4.10 is newer than 1.4.9, while an equal or older
    // feed version counts as up to date.
    if (feed->version > *UpdateFeed::parseVersion(config_.currentVersion)) {
        return UpdateCheckResult::update(feed->versionText, feed->downloadPage);
    }
    return UpdateCheckResult::newest(config_.currentVersion);
}

Result<void> UpdateController::checkFreshness(const UpdateFeed& feed,
                                              const std::optional<QDateTime>& newest) const {
    const QString issued = UpdateFeed::issueTimeText(feed.issued);
    // A feed issued exactly kMaxFeedAgeDays ago still passes; one issued a second earlier is
    // refused.
    if (feed.issued.addDays(kMaxFeedAgeDays) < clock_.now()) {
        return std::unexpected(rejected(QStringLiteral("it was issued at %1, more than %2 days ago")
                                            .arg(issued)
                                            .arg(kMaxFeedAgeDays)));
    }
    // Strictly earlier: a feed with the same issue time as the newest accepted one passes, so
    // refetching the current feed is not treated as a replay.
    if (newest && feed.issued < *newest) {
        return std::unexpected(
            rejected(QStringLiteral("it was issued at %1, before the feed of %2 already accepted")
                         .arg(issued, UpdateFeed::issueTimeText(*newest))));
    }
    return {};
}

// An unreadable stored time, or one later than now, would refuse every feed from then
// on; it counts as none.
std::optional<QDateTime> UpdateController::newestIssued() const {
    // The time believed in this run wins over the file.
    if (issuedOverride_) {
        return issuedOverride_;
    }
    const QJsonValue stored = readState(statePath(config_.stateFolder)).value(kNewestIssuedKey);
    // With no stored time there is no lower bound, so any feed fresh enough is accepted.
    if (stored.isUndefined()) {
        return std::nullopt;
    }
    // A non-string value reads as empty text and fails to parse, which lands in the case below.
    const std::optional<QDateTime> issued = UpdateFeed::parseIssueTime(stored.toString());
    if (!issued || *issued > clock_.now()) {
        CaptureLog::debug([&] {
            return QStringLiteral("updater state: %1 is not a past time; taken as none")
                .arg(QString::fromUtf8(QJsonDocument(QJsonObject{{kNewestIssuedKey, stored}})
                                           .toJson(QJsonDocument::Compact)));
        });
        return std::nullopt;
    }
    return issued;
}

void UpdateController::rememberIssued(const QDateTime& issued) {
    // Set before the write, so later checks in this run use it even when storing fails; that
    // failure is only logged.
    issuedOverride_ = issued;
    const Result<void> stored = storeState(kNewestIssuedKey, UpdateFeed::issueTimeText(issued));
    if (!stored) {
        CaptureLog::debug(
            [&] { return QStringLiteral("updater state not saved: ") + stored.error().message; });
    }
}

Result<void> UpdateController::storeState(const QString& key, const QJsonValue& value) const {
    // Reads the whole file and writes it back with one key replaced, so the other key is carried
    // along.
    QJsonObject state = readState(statePath(config_.stateFolder));
    state.insert(key, value);
    return writeState(config_.stateFolder, state);
}

void UpdateController::finish(Origin origin, const UpdateCheckResult& result) {
    const QString who =
        origin == Origin::user ? QStringLiteral("user") : QStringLiteral("background");
    // A failed check leaves availableVersion as it was.
    switch (result.kind) {
        case UpdateCheckResult::Kind::failed:
            CaptureLog::debug([&] {
                return QStringLiteral("%1 update check failed: %2").arg(who, result.error);
            });
            return;
        case UpdateCheckResult::Kind::upToDate:
            CaptureLog::debug([&] {
                return QStringLiteral("%1 update check: %2 is the newest version")
                    .arg(who, result.version);
            });
            // Up to date clears any version an earlier check found.
            setAvailableVersion(QString());
            return;
        case UpdateCheckResult::Kind::available:
            CaptureLog::debug([&] {
                return QStringLiteral("%1 update check: Brimwell %2 is available")
                    .arg(who, result.version);
            });
            setAvailableVersion(result.version);
            // Only background checks notify, and only for a version not notified before: finding
            // 1.5 twice notifies once, then 1.6 notifies again. User checks never touch
            // reportedVersion_.
            if (origin == Origin::background && reportedVersion_ != result.version) {
                reportedVersion_ = result.version;
                if (onUpdateFound) {
                    onUpdateFound(result.version);
                }
            }
            return;
    }
}

void UpdateController::setAvailableVersion(const QString& version) {
    // Emitting only on a change keeps repeated checks with the same result from signalling.
    if (availableVersion_ != version) {
        availableVersion_ = version;
        emit availableVersionChanged();
    }
}
