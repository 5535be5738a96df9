#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "support/ProbeWindow.h"
#include "support/SwayServer.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using TestItems::item;

class WaylandKeySenderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sway_.isRunning())
            << "headless sway is needed: " << sway_.failure().toStdString();
        Result<DesktopSession> session = WaylandSession::open(sway_.socket().toLocal8Bit());
        ASSERT_TRUE(session) << session.error().message.toStdString();
        session_ = std::move(*session);
        ASSERT_TRUE(session_.keySender->isTrusted());
    }

    // Shows a probe window under `appId` and waits until it is the front app.
    std::unique_ptr<ProbeWindow> showProbe(const QString& appId) {
        QProcessEnvironment environment = sway_.environment();
        environment.insert("QT_QPA_PLATFORM", "wayland");
        auto probe = std::make_unique<ProbeWindow>(environment, appId);
        EXPECT_TRUE(waitUntil([&] {
            const auto front = session_.workspace->frontmostApplication();
            return front && front->appId == appId;
        })) << "the probe window never became the front app";
        return probe;
    }

    SwayServer sway_;
    DesktopSession session_;
};

TEST_F(WaylandKeySenderTest, PasteReachesTheFocusedWindowThroughTheVirtualKeyboard) {
    std::unique_ptr<ProbeWindow> probe = showProbe("org.brimwell.Probe");
    session_.pasteboard->write({item({{PasteboardTypes::plainText, "pasted words"}})});
    session_.keySender->rememberActiveWindow();
    session_.keySender->sendPaste();
    EXPECT_TRUE(probe->waitForLine("text pasted words")) << probe->output().toStdString();
    EXPECT_TRUE(probe->output().contains("key Ctrl+V"));
}

TEST_F(WaylandKeySenderTest, TerminalsGetControlShiftV) {
    std::unique_ptr<ProbeWindow> probe = showProbe("foot");
    session_.keySender->rememberActiveWindow();
    session_.keySender->sendPaste();
    EXPECT_TRUE(probe->waitForLine("key Ctrl+Shift+V")) << probe->output().toStdString();
}

}  // namespace
