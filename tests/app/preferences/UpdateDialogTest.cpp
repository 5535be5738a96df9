#include "app/preferences/FeedServer.h"
#include "app/preferences/FeedSigner.h"
#include "app/preferences/UpdateController.h"
#include "app/settings/AppSettings.h"
#include "app/support/ProbeOutput.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace {

// The lines of the update dialog's labels, as a screen reader reads them, for a check
// that failed with `error`.
QStringList dialogLabels(const QString& error) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return probeOutput(BRIMWELL_UPDATE_DIALOG_PROBE, {error}, environment);
}

// What a server says reaches the dialog as it was written: markup in it is neither drawn
// (no image fetched) nor turned into links.
TEST(UpdateDialogTest, ServerTextIsShownAsWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AppSettings settings(folder.filePath("settings"));
    FeedSigner signer;
    FeedServer server;
    QNetworkAccessManager network;
    const QByteArray reason =
        "<img src=\"https://example.org/track.png\"> <a href=\"https://example.org/get\">Get "
        "<b>Brimwell 9</b> here</a>";
    server.setStatus("503 " + reason);
    UpdateController::Config config;
    config.builtInFeed = server.url();
    config.publicKey = signer.publicKey();
    config.stateFolder = folder.filePath("state");
    config.currentVersion = "1.0.0";
    UpdateController controller(settings, network, config);
    std::optional<UpdateCheckResult> result;
    controller.checkNow([&](const UpdateCheckResult& outcome) { result = outcome; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->kind, UpdateCheckResult::Kind::failed);
    ASSERT_TRUE(result->error.contains(QString::fromUtf8(reason))) << result->error.toStdString();

    for (const QString& error :
         {result->error, QString("<img src=x><a href=https://example.org>link</a>\nnext line")}) {
        SCOPED_TRACE(error.toStdString());
        const QStringList labels = dialogLabels(error);
        EXPECT_TRUE(labels.contains("label Brimwell could not check for updates."))
            << labels.join('\n').toStdString();
        EXPECT_TRUE(labels.contains("label " + QString(error).replace('\n', "\\n")))
            << labels.join('\n').toStdString();
    }
}

}  // namespace
