/*
 * Drives FreedesktopNotifier against a fake notification server on a private session bus. It
 * checks the fields of each Notify call and how the replaces id passes from one confirmation to
 * the next. The first test lets the server's answer arrive before the second notify, so that call
 * can carry the returned id. The second creates the notifier before any server exists and checks
 * that those calls leave nothing behind.
 */
#include "platform/xdg/FreedesktopNotifier.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class FreedesktopNotifierTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus_.isRunning()) << bus_.failure().toStdString(); }

    PrivateSessionBus bus_;
};

TEST_F(FreedesktopNotifierTest, EachConfirmationReplacesTheLastAndStaysOutOfTheHistory) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.serve(bus_.connect("server")));
    FreedesktopNotifier notifier(bus_.connect("app"), "Brimwell", "com.quenmarsh.brimwell");

    notifier.notify("Pasted", "object-select-symbolic", 1220ms);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    // The answer carries the id the next notification replaces.
    waitUntil([] { return false; }, 100ms);
    notifier.notify("Copied", "edit-copy", 1220ms);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));

    const FakeNotificationServer::Notification& first = server.received[0];
    EXPECT_EQ(first.appName, "Brimwell");
    // A first notification has nothing to replace, so it sends 0; the second must send 1, the id
    // the server answered the first with.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.icon, "object-select-symbolic");
    EXPECT_EQ(first.summary, "Pasted");
    EXPECT_EQ(first.body, "");
    EXPECT_EQ(first.timeout, 1220);
    EXPECT_EQ(first.hints.value("transient").toBool(), true);
    EXPECT_EQ(first.hints.value("urgency").toInt(), 0);
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "com.quenmarsh.brimwell");
    EXPECT_EQ(server.received[1].replacesId, 1u);
    EXPECT_EQ(server.received[1].summary, "Copied");
}

TEST_F(FreedesktopNotifierTest, WithoutAServiceConfirmationsAreDroppedQuietly) {
    FreedesktopNotifier notifier(bus_.connect("app"), "Brimwell", "com.quenmarsh.brimwell");
    notifier.notify("Pasted", "object-select-symbolic", 1s);
    notifier.notify("Copied", "edit-copy", 1s);
    // Nothing waits for the missing service; a later one that appears is used.
    FakeNotificationServer server;
    // A condition that never holds makes waitUntil just run events for 200 ms, so the unanswered
    // calls can fail before the server appears.
    waitUntil([] { return false; }, 200ms);
    ASSERT_TRUE(server.serve(bus_.connect("server")));
    notifier.notify("Pasted", "object-select-symbolic", 1s);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    // Replaces id 0 shows no id was kept from the calls that had no service to answer them.
    EXPECT_EQ(server.received[0].replacesId, 0u);
}

}  // namespace
