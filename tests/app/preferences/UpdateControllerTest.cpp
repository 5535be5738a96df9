/*
 * Drives UpdateController against a local FeedServer whose bodies are built and signed by
 * FeedSigner. CountingNetwork counts the HTTP requests, and standard error is captured to read the
 * controller's trace. Each test uses a Config holding the built-in feed, the public key, a state
 * folder and current version 1.0.0, optionally overridden, together with an updateFeedURL setting
 * in AppSettings. Background checks run through start() and report through onUpdateFound and
 * availableVersionChanged. User checks run through checkNow with a callback taking
 * UpdateCheckResult. Replay and staleness tests inject a Clock and read the state file that
 * remembers the newest accepted issue time and the automatic-check flag.
 */
#include "app/common/CaptureLog.h"
#include "app/preferences/FeedServer.h"
#include "app/preferences/FeedSigner.h"
#include "app/preferences/UpdateController.h"
#include "app/settings/AppSettings.h"
#include "support/StandardError.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// Counts the requests it is asked to make, at the moment they are asked for, and knows
// when every one of them has been finished and let go by its owner.
class CountingNetwork : public QNetworkAccessManager {
public:
    // Counts every request ever created, finished ones included, so callers compare against a
    // count taken beforehand.
    int requests() const { return int(replies_.size()); }
    // A QPointer becomes null once its reply is deleted, so all-null means every reply has been
    // finished and freed by its owner. It also holds when no request was made.
    bool allSettled() const {
        return std::ranges::all_of(replies_, [](const auto& reply) { return reply.isNull(); });
    }

protected:
    // Records the reply as soon as the base class creates it, before any data is read, and returns
    // it unchanged.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        replies_.emplace_back(reply);
        return reply;
    }

private:
    // QPointer rather than a raw pointer, so a deleted reply is seen as null instead of dangling.
    std::vector<QPointer<QNetworkReply>> replies_;
};

class UpdateControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // CaptureLog is switched on for each test and off again in TearDown, so the setting does
        // not outlast the test.
        CaptureLog::setEnabled(true);
    }
    void TearDown() override { CaptureLog::setEnabled(false); }

    // The built-in feed points at the local server and the key is signer_'s public key, so a plain
    // config() gives a working updater. State lives under folder_, which is new for each test.
    UpdateController::Config config() const {
        UpdateController::Config config;
        config.builtInFeed = server_.url();
        config.publicKey = signer_.publicKey();
        config.stateFolder = folder_.filePath("state");
        config.currentVersion = "1.0.0";
        return config;
    }

    // config() with another built-in feed and key.
    UpdateController::Config configWith(const QUrl& feed, const QByteArray& key) const {
        UpdateController::Config config = this->config();
        config.builtInFeed = feed;
        config.publicKey = key;
        return config;
    }

    // Starts `controller` and runs the event loop until its first `checks` checks are done;
    // answers the trace written meanwhile.
    QString startAndSettle(UpdateController& controller, int checks = 1) {
        return QString::fromUtf8(StandardError::captured([&] {
            EXPECT_TRUE(controller.start());
            // Waiting for both conditions makes sure the last check's reply is not only sent but
            // finished and freed. Callers reusing network_ pass requests() + 1, because the count
            // includes earlier controllers' requests.
            EXPECT_TRUE(
                waitUntil([&] { return network_.requests() >= checks && network_.allSettled(); }));
        }));
    }

    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings")};
    FeedSigner signer_;
    FeedServer server_;
    // Shared by every controller created in a test, so its request count grows across loop cases.
    CountingNetwork network_;
};

TEST_F(UpdateControllerTest, BackgroundChecksReportANewerVersionOnce) {
    server_.setBody(signer_.feedForVersion("1.2.0"));
    UpdateController::Config daily = config();
    daily.interval = 20ms;
    // With a 20 ms interval, three checks all see 1.2.0, yet onUpdateFound and
    // availableVersionChanged each fire once, for the first discovery only.
    UpdateController controller(settings_, network_, daily);
    QStringList found;
    controller.onUpdateFound = [&](const QString& version) { found << version; };
    int changes = 0;
    QObject::connect(&controller, &UpdateController::availableVersionChanged, [&] { ++changes; });

    const QString trace = startAndSettle(controller, 3);

    EXPECT_EQ(controller.availableVersion(), "1.2.0");
    EXPECT_EQ(found, QStringList{"1.2.0"});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(trace.contains("background update check: Brimwell 1.2.0 is available"))
        << trace.toStdString();
}

TEST_F(UpdateControllerTest, AnOlderOrEqualVersionIsNoUpdate) {
    // None of these may count as newer than 1.0.0; in particular 1.0 must not be treated as above
    // 1.0.0.
    for (const QString version : {"0.9.9", "1.0.0", "1.0", "0.10.0"}) {
        SCOPED_TRACE(version.toStdString());
        server_.setBody(signer_.feedForVersion(version));
        UpdateController controller(settings_, network_, config());
        int found = 0;
        controller.onUpdateFound = [&](const QString&) { ++found; };

        // network_.requests() + 1 waits for this controller's own first request, since requests
        // from earlier cases are still counted.
        const QString trace = startAndSettle(controller, network_.requests() + 1);

        EXPECT_EQ(controller.availableVersion(), "");
        EXPECT_EQ(found, 0);
        EXPECT_TRUE(trace.contains("background update check: 1.0.0 is the newest version"))
            << trace.toStdString();
    }
}

TEST_F(UpdateControllerTest, AFeedThatFailsItsChecksIsIgnoredWithATrace) {
    FeedSigner stranger;
    const QByteArray payload = FeedSigner::payloadForVersion("9.0.0");
    // tampered differs from payload only in its version but is sent with payload's signature, so
    // only the signature check can catch the change.
    QByteArray tampered = FeedSigner::payloadForVersion("9.0.0");
    tampered.replace("9.0.0", "9.0.1");
    // Every bad body must leave availableVersion empty, skip onUpdateFound, and trace the generic
    // failure prefix plus its own reason. The oversize body is one byte over
    // UpdateFeed::kMaxBytes, and its trace names the 65536 limit.
    const struct {
        const char* name;
        QByteArray body;
        const char* traced;
    } cases[] = {
        {"signed by another key", stranger.feed(payload), "the signature does not verify"},
        {"payload changed after signing", FeedSigner::envelope(tampered, signer_.sign(payload)),
         "the signature does not verify"},
        {"no signature", FeedSigner::envelope(payload, QByteArray()),
         "the signature does not verify"},
        {"not JSON", "<html>maintenance</html>", "not a JSON object"},
        {"larger than the bound", QByteArray(UpdateFeed::kMaxBytes + 1, ' '),
         "larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.setBody(c.body);
        UpdateController controller(settings_, network_, config());
        int found = 0;
        controller.onUpdateFound = [&](const QString&) { ++found; };

        const QString trace = startAndSettle(controller, network_.requests() + 1);

        EXPECT_EQ(controller.availableVersion(), "");
        EXPECT_EQ(found, 0);
        EXPECT_TRUE(trace.contains("background update check failed: ")) << trace.toStdString();
        EXPECT_TRUE(trace.contains(c.traced)) << trace.toStdString();
    }
}

TEST_F(UpdateControllerTest, AnUnreachableOrSilentServerIsTraced) {
    QUrl closed;
    {
        // Listening on a free local port and then letting the server go out of scope leaves a port
        // with nothing behind it, so the request is refused.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closed = QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(gone.serverPort()));
    }
    UpdateController::Config unreachable = config();
    unreachable.builtInFeed = closed;
    // setSilent keeps the server from ever answering. With a 300 ms timeout, the trace reports 0.3
    // s.
    server_.setSilent(true);
    UpdateController::Config silent = config();
    silent.timeout = 300ms;

    for (const auto& [name, chosen, traced] :
         {std::tuple{"refused", unreachable, "cannot read the update feed at " + closed.toString()},
          std::tuple{"silent", silent, QString("the update feed did not arrive within 0.3 s")}}) {
        SCOPED_TRACE(name);
        UpdateController controller(settings_, network_, chosen);

        const QString trace = startAndSettle(controller, network_.requests() + 1);

        EXPECT_EQ(controller.availableVersion(), "");
        EXPECT_TRUE(trace.contains("background update check failed: " + traced))
            << trace.toStdString();
    }
}

TEST_F(UpdateControllerTest, AUserCheckReportsItsOutcomeWithoutOnUpdateFound) {
    server_.setBody(signer_.feedForVersion("2.0.1"));
    UpdateController::Config elsewhere = config();
    elsewhere.builtInFeed = QUrl("http://127.0.0.1:1/unused.json");
    ASSERT_TRUE(settings_.setValue("updateFeedURL", server_.url().toString()));
    // The updateFeedURL setting overrides the built-in feed, which points at port 1 and is not
    // expected to answer. checkNow reports through its callback and sets availableVersion, but
    // never calls onUpdateFound.
    UpdateController controller(settings_, network_, elsewhere);
    int found = 0;
    controller.onUpdateFound = [&](const QString&) { ++found; };
    std::optional<UpdateCheckResult> result;

    controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });

    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::available);
    EXPECT_EQ(result->version, "2.0.1");
    EXPECT_EQ(result->downloadPage, QUrl("https://example.org/brimwell/2.0.1"));
    EXPECT_EQ(controller.availableVersion(), "2.0.1");
    EXPECT_EQ(found, 0);

    // A second check that finds 1.0.0 reports upToDate and clears availableVersion, so a found
    // update does not stick once the feed stops offering it.
    server_.setBody(signer_.feedForVersion("1.0.0"));
    result.reset();
    controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::upToDate);
    EXPECT_EQ(result->version, "1.0.0");
    EXPECT_EQ(controller.availableVersion(), "");
}

TEST_F(UpdateControllerTest, WithAutomaticChecksOffStartDoesNotCheck) {
    server_.setBody(signer_.feedForVersion("1.2.0"));
    {
        // The first controller turns automatic checks off and is destroyed. The second reads the
        // flag back from the state folder, so start() succeeds without sending a request, while
        // checkNow still checks.
        UpdateController first(settings_, network_, config());
        EXPECT_TRUE(first.automaticChecks());
        ASSERT_TRUE(first.setAutomaticChecks(false));
    }
    UpdateController controller(settings_, network_, config());
    EXPECT_FALSE(controller.automaticChecks());

    EXPECT_TRUE(controller.start());

    EXPECT_EQ(network_.requests(), 0);
    std::optional<UpdateCheckResult> result;
    controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->kind, UpdateCheckResult::Kind::available);
    EXPECT_EQ(network_.requests(), 1);
}

TEST_F(UpdateControllerTest, WithoutAFeedOrKeyTheUpdaterDoesNotStart) {
    const struct {
        const char* name;
        QUrl feed;
        QByteArray key;
        QString setting;
        const char* reason;
    } cases[] = {
        {"nothing built in", QUrl(), QByteArray(), "", "no update signing key is built in"},
        {"no feed", QUrl(), signer_.publicKey(), "", "no update feed address is set or built in"},
        {"short key", server_.url(), QByteArray(16, 'k'), "",
         "the update signing key is not a 32-byte Ed25519 key"},
        {"feed setting not web", server_.url(), signer_.publicKey(), "file:///etc/passwd",
         "the setting updateFeedURL is not an http or https address"},
    };
    // Each case must fail start() with its exact reason and repeat it in the trace. The controller
    // must stay unstarted and send no request. With neither feed nor key, the missing key is the
    // reason reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is written in every case, so an earlier case's value never carries over.
        ASSERT_TRUE(settings_.setValue("updateFeedURL", c.setting));
        UpdateController controller(settings_, network_, configWith(c.feed, c.key));
        Result<void> started;

        const QString trace =
            QString::fromUtf8(StandardError::captured([&] { started = controller.start(); }));

        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().message, c.reason);
        EXPECT_TRUE(trace.contains(QString("updater did not start: ") + c.reason))
            << trace.toStdString();
        EXPECT_FALSE(controller.isStarted());
        EXPECT_EQ(network_.requests(), 0);
    }
}

TEST_F(UpdateControllerTest, AnEmptyFeedSettingMeansTheBuiltInFeed) {
    server_.setBody(signer_.feedForVersion("1.1.0"));
    ASSERT_TRUE(settings_.setValue("updateFeedURL", ""));
    UpdateController controller(settings_, network_, config());

    // An empty setting falls back to the built-in feed, which the server sees as exactly one
    // request.
    startAndSettle(controller);

    EXPECT_EQ(server_.requests(), 1);
    EXPECT_EQ(controller.availableVersion(), "1.1.0");
}

// A feed is dated by its signed issue time: one older than a feed already accepted (a
// replay that would hide a release or bring back an older one) or older than 30 days (a
// frozen mirror) is refused with why, also after a restart.
TEST_F(UpdateControllerTest, AReplayedOrStaleFeedIsRefused) {
    // A fixed clock makes feed ages exact: 30 days old is still accepted, and 31 days old is
    // refused.
    const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const Clock clock([&] { return now; });
    // Each check builds a new controller on the same state folder, so the remembered issue time
    // persists as across a restart. A missing answer counts as a failure.
    const auto check = [&](const QByteArray& feed) {
        server_.setBody(feed);
        UpdateController controller(settings_, network_, config(), clock);
        std::optional<UpdateCheckResult> result;
        controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(UpdateCheckResult::failure("no answer"));
    };
    // Steps run in order and build on each other. The two-days-old feed becomes the remembered
    // time, and the same issue time is accepted again. A three-days-old one is refused. A feed
    // issued one minute ago moves the mark forward, after which the two-days-old feed is refused
    // as well.
    const struct {
        const char* name;
        QString version;
        QDateTime issued;
        const char* error;  // none: accepted
    } steps[] = {
        {"exactly 30 days old", "1.1.0", now.addDays(-30), nullptr},
        {"31 days old", "1.2.0", now.addDays(-31),
         "the update feed was rejected: it was issued at 2026-10-31T12:00:00Z, more than 30 "
         "days ago"},
        {"two days old", "1.2.0", now.addDays(-2), nullptr},
        {"the same feed again", "1.2.0", now.addDays(-2), nullptr},
        {"replayed, older than the one accepted", "1.3.0", now.addDays(-3),
         "the update feed was rejected: it was issued at 2026-11-28T12:00:00Z, before the feed "
         "of 2026-11-29T12:00:00Z already accepted"},
        {"newer", "1.2.1", now.addSecs(-60), nullptr},
        {"replayed after that", "1.2.0", now.addDays(-2),
         "before the feed of 2026-12-01T11:59:00Z"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const UpdateCheckResult result = check(signer_.feedForVersion(step.version, step.issued));
        if (step.error == nullptr) {
            EXPECT_EQ(result.kind, UpdateCheckResult::Kind::available)
                << result.error.toStdString();
            EXPECT_EQ(result.version, step.version);
        } else {
            EXPECT_EQ(result.kind, UpdateCheckResult::Kind::failed);
            EXPECT_TRUE(result.error.contains(step.error)) << result.error.toStdString();
        }
    }
}

// The remembered time guards against replays but must never refuse every feed for good:
// a stored value that is not a time, or lies in the future, counts as none and is traced;
// the next accepted feed replaces it and the automatic-check flag beside it is kept.
TEST_F(UpdateControllerTest, AnUnusableRememberedTimeCountsAsNone) {
    const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    const QString state = folder_.filePath("state/updater.json");
    ASSERT_TRUE(QDir().mkpath(folder_.filePath("state")));
    // Three unusable stored values: text that is not a time, a number, and a time after the fixed
    // clock's now.
    for (const QJsonValue stored :
         {QJsonValue("yesterday"), QJsonValue(42), QJsonValue("2099-01-01T00:00:00Z")}) {
        // text is the compact form the trace is expected to quote. The file itself is written
        // indented, with the automatic-check flag added.
        const QByteArray text =
            QJsonDocument(QJsonObject{{"newestFeedIssued", stored}}).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(text.toStdString());
        QFile file(state);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{"automaticChecks", false}, {"newestFeedIssued", stored}})
                .toJson());
        file.close();
        // The feed is issued one day before now, so a future remembered time would refuse it if it
        // were honoured.
        server_.setBody(signer_.feedForVersion("1.1.0", now.addDays(-1)));
        UpdateController controller(settings_, network_, config(), Clock([&] { return now; }));
        std::optional<UpdateCheckResult> result;

        const QString trace = QString::fromUtf8(StandardError::captured([&] {
            controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });
            EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        }));

        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, UpdateCheckResult::Kind::available) << result->error.toStdString();
        EXPECT_TRUE(trace.contains("updater state: " + text + " is not a past time; taken as none"))
            << trace.toStdString();
        // After acceptance the file holds the new feed's issue time, one day before now, and still
        // keeps the false automatic-check flag.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        EXPECT_EQ(kept.value("newestFeedIssued").toString(), "2026-11-30T12:00:00Z");
        EXPECT_EQ(kept.value("automaticChecks"), QJsonValue(false));
    }
}

// Only a build made to check a feed offers updates: one with a signing key and a feed
// address, built in or set.
TEST_F(UpdateControllerTest, OnlyABuildWithAKeyAndAFeedOffersUpdates) {
    // offersUpdates needs both a key and a feed, the feed either built in or set. A set feed
    // without a key is not enough.
    const struct {
        const char* name;
        QUrl feed;
        QByteArray key;
        QString setting;
        bool offered;
    } cases[] = {
        {"nothing built in", QUrl(), QByteArray(), "", false},
        {"a key without a feed", QUrl(), signer_.publicKey(), "", false},
        {"a feed without a key", server_.url(), QByteArray(), "", false},
        {"a feed set, no key", QUrl(), QByteArray(), server_.url().toString(), false},
        {"a key and a built-in feed", server_.url(), signer_.publicKey(), "", true},
        {"a key and a feed set", QUrl(), signer_.publicKey(), server_.url().toString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settings_.setValue("updateFeedURL", c.setting));
        UpdateController controller(settings_, network_, configWith(c.feed, c.key));
        EXPECT_EQ(controller.offersUpdates(), c.offered);
    }
}

}  // namespace
