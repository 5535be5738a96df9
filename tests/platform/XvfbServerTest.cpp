#include "support/XvfbServer.h"

#include "support/PeerProgram.h"

#include <gtest/gtest.h>
#include <QProcess>

TEST(XvfbServerTest, StartsAServerThatRealClientsReach) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(PeerProgram::isInstalled("xclip"));
    QProcess xclip;
    xclip.setProcessEnvironment(server.environment());
    xclip.start("xclip", {"-selection", "clipboard", "-o"});
    ASSERT_TRUE(xclip.waitForFinished(5000));
    // An empty clipboard: xclip reports that it has nothing, but it did reach the server.
    EXPECT_FALSE(xclip.readAllStandardError().contains("Can't open display"));
}
