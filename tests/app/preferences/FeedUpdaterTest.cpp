/*
 * Drives FeedUpdater against a local FeedServer whose feeds are signed by a FeedSigner. The
 * signer's public key is the one built into the controller's config. The fixture gives each test
 * its own temporary folder for settings and updater state. It also sets a 20 ms check interval, so
 * automatic checks repeat within one waitUntil. One test follows background finds and a check the
 * user asks for; the other follows an updater that cannot start.
 */
#include "app/common/CaptureLog.h"
#include "app/preferences/FeedServer.h"
#include "app/preferences/FeedSigner.h"
#include "app/preferences/FeedUpdater.h"
#include "app/preferences/UpdateController.h"
#include "app/settings/AppSettings.h"
#include "support/StandardError.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

class FeedUpdaterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    UpdateController::Config config() const {
        UpdateController::Config config;
        config.builtInFeed = server_.url();
        config.publicKey = signer_.publicKey();
        config.stateFolder = folder_.filePath("state");
        config.currentVersion = "1.0.0";
        // 20 ms lets three automatic requests reach the server quickly, which the first test waits
        // for.
        config.interval = 20ms;
        return config;
    }

    QTemporaryDir folder_;
    // settings_ is built from folder_, so folder_ must stay declared above it.
    AppSettings settings_{folder_.filePath("settings")};
    FeedSigner signer_;
    FeedServer server_;
    QNetworkAccessManager network_;
};

// What the app sees through its updater: background finds reach the handler once however
// often the daily check repeats; a check the user asked for is shown, never handed to it.
TEST_F(FeedUpdaterTest, BackgroundFindsReachTheHandlerOnceAndUserChecksOnlyTheDialog) {
    server_.setBody(signer_.feedForVersion("1.3.0"));
    UpdateController controller(settings_, network_, config());
    QList<UpdateCheckResult> shown;
    FeedUpdater updater(controller, [&](const UpdateCheckResult& result) { shown << result; });
    QStringList found;
    updater.setOnUpdateFound([&](const QString& version) { found << version; });

    updater.start();

    // Three requests with the same feed show the check repeated while found still holds a single
    // entry.
    ASSERT_TRUE(waitUntil([&] { return server_.requests() >= 3; }));
    EXPECT_EQ(found, QStringList{"1.3.0"});
    EXPECT_TRUE(shown.isEmpty());

    // With automatic checks off, only checkNow can fetch 1.4.0, so found staying unchanged shows a
    // user check never reaches the found handler.
    ASSERT_TRUE(controller.setAutomaticChecks(false));
    server_.setBody(signer_.feedForVersion("1.4.0"));
    updater.checkNow();

    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, UpdateCheckResult::Kind::available);
    EXPECT_EQ(shown[0].version, "1.4.0");
    // The controller records what the user's check found, even though the handler was not called.
    EXPECT_EQ(controller.availableVersion(), "1.4.0");
    EXPECT_EQ(found, QStringList{"1.3.0"});
}

// An updater that cannot start still answers the user, with why it cannot check.
TEST_F(FeedUpdaterTest, WithoutAKeyTheStartIsTracedAndTheUserSeesWhy) {
    UpdateController::Config keyless = config();
    keyless.publicKey.clear();
    UpdateController controller(settings_, network_, keyless);
    QList<UpdateCheckResult> shown;
    FeedUpdater updater(controller, [&](const UpdateCheckResult& result) { shown << result; });
    // Log capture is on only around start and checkNow, so the trace holds the reason start gave
    // up.
    CaptureLog::setEnabled(true);

    const QString trace = QString::fromUtf8(StandardError::captured([&] { updater.start(); }));
    updater.checkNow();
    CaptureLog::setEnabled(false);

    EXPECT_TRUE(trace.contains("updater did not start: no update signing key is built in"))
        << trace.toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, UpdateCheckResult::Kind::failed);
    EXPECT_EQ(shown[0].error, "no update signing key is built in");
    // No request reached the server, so the keyless controller answered the user without fetching.
    EXPECT_EQ(server_.requests(), 0);
}

}  // namespace
