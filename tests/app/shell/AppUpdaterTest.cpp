#include "app/shell/TrayDesktop.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

// The composition root gives the app its updater, started at launch: this build either
// checks its feed or says why it cannot.
TEST(AppUpdaterTest, TheUpdaterStartsWithTheApp) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    EXPECT_TRUE(waitUntil([&] {
        const QByteArray trace = desktop.appTrace();
        return trace.contains("updater did not start: ") ||
               trace.contains("background update check");
    })) << desktop.appTrace().toStdString();
}

}  // namespace
