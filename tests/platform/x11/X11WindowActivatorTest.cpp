/*
 * Tests X11WindowActivator on Xvfb, using a second X11Connection as an independent client. One
 * test has that client take _NET_WM_CM_S0 and expects hasCompositor() to follow. The other checks
 * the properties that keepOnEveryDesktop() and activate() leave on a window that client created.
 */
#include "platform/x11/X11WindowActivator.h"

#include "platform/x11/X11Connection.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

// A 32-bit property of `window` as the server holds it; none when unset.
std::optional<uint32_t> cardinal(X11Connection& connection, xcb_window_t window,
                                 const QByteArray& name) {
    const auto value = connection.property(window, connection.atom(name), 1, false);
    // A missing property, a format other than 32, or fewer than four bytes gives none.
    if (!value || value->format != 32 || value->bytes.size() < 4) {
        return std::nullopt;
    }
    uint32_t result = 0;
    // memcpy reads the value without relying on the alignment of the byte buffer.
    std::memcpy(&result, value->bytes.constData(), sizeof result);
    return result;
}

TEST(X11WindowActivatorTest, SeesACompositorByItsSelectionOwner) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    auto activator = X11WindowActivator::open(server.display().toLocal8Bit());
    ASSERT_TRUE(activator) << activator.error().message.toStdString();
    EXPECT_FALSE((*activator)->hasCompositor());

    auto compositor = X11Connection::open(server.display().toLocal8Bit());
    ASSERT_TRUE(compositor);
    const xcb_window_t second = (*compositor)->createWindow(0);
    // Under EWMH, a compositing manager announces itself by owning this screen-0 selection.
    xcb_set_selection_owner((*compositor)->handle(), second, (*compositor)->atom("_NET_WM_CM_S0"),
                            XCB_CURRENT_TIME);
    // The owner query is a round trip, so the ownership has reached the server before the
    // activator asks.
    ASSERT_TRUE((*compositor)->selectionOwner((*compositor)->atom("_NET_WM_CM_S0")));
    EXPECT_TRUE((*activator)->hasCompositor());
}

TEST(X11WindowActivatorTest, MarksTheWindowForEveryDesktopAndStampsTheUserTime) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    auto activator = X11WindowActivator::open(server.display().toLocal8Bit());
    ASSERT_TRUE(activator);
    auto client = X11Connection::open(server.display().toLocal8Bit());
    ASSERT_TRUE(client);
    const xcb_window_t window = (*client)->createWindow(0);

    (*activator)->keepOnEveryDesktop(window);
    // Under EWMH, 0xFFFFFFFF as _NET_WM_DESKTOP means every desktop.
    EXPECT_EQ(cardinal(**client, window, "_NET_WM_DESKTOP"), 0xFFFFFFFFu);
    const auto states = (*client)->property(window, (*client)->atom("_NET_WM_STATE"), 16, false);
    ASSERT_TRUE(states);
    // Four 32-bit atoms, four bytes each, are expected; which states they are is not checked here.
    EXPECT_EQ(states->bytes.size(), 4 * 4);

    (*activator)->activate(window);
    const std::optional<uint32_t> time = cardinal(**client, window, "_NET_WM_USER_TIME");
    ASSERT_TRUE(time);
    // CurrentTime is 0, so a nonzero value shows a real server timestamp was written.
    EXPECT_NE(*time, 0u) << "the server's time, not CurrentTime";
}

}  // namespace
