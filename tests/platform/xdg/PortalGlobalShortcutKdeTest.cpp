#include "platform/xdg/PortalGlobalShortcut.h"
#include "support/KdePortalStack.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

constexpr std::chrono::seconds kDeadline(60);
// Linux key codes.
constexpr quint32 kLeftCtrl = 29, kLeftShift = 42, kV = 47, kLeftAlt = 56, kB = 48, kLeftMeta = 125;
const QString kGroup = QString::fromLatin1(PortalGlobalShortcut::sessionToken);
const QString kOpenPanel = QString::fromLatin1(PortalGlobalShortcut::shortcutId);

// Plasma's real portal (xdg-desktop-portal 1.16 with Plasma 5.27's backend, KWin serving the
// shortcuts), headless on a private bus. The app runs outside a sandbox, so the portal knows
// no app id for it.
class PortalGlobalShortcutKdeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(stack_.isRunning()) << stack_.failure().toStdString(); }

    // A start of the app: a client on a connection of its own, with its shortcut set, once
    // the portal has answered.
    std::unique_ptr<PortalGlobalShortcut> start(const QKeySequence& keys) {
        static int starts = 0;
        auto shortcut = std::make_unique<PortalGlobalShortcut>(
            stack_.bus().connect(QStringLiteral("kde-portal-app-%1").arg(++starts)));
        EXPECT_TRUE(shortcut->setShortcut(keys));
        EXPECT_TRUE(
            waitUntil([&] { return !shortcut->sessionHandle().isEmpty() || !shortcut->canGrab(); },
                      kDeadline));
        return shortcut;
    }

    KdePortalStack stack_;
};

TEST_F(PortalGlobalShortcutKdeTest, PlasmaBindsOpenPanelAndItsKeysActivateIt) {
    const std::unique_ptr<PortalGlobalShortcut> shortcut =
        start(GlobalShortcut::defaultOpenPanel());
    ASSERT_TRUE(shortcut->canGrab());
    QList<bool> changes;
    QObject::connect(shortcut.get(), &GlobalShortcut::canGrabChanged,
                     [&](bool canGrab) { changes.append(canGrab); });
    int activations = 0;
    QObject::connect(shortcut.get(), &GlobalShortcut::activated, [&] { ++activations; });

    // Plasma keeps the shortcut in a group named after the session, with the preferred keys.
    const QList<int> keys{(Qt::META | Qt::SHIFT | Qt::Key_V).toCombined()};
    ASSERT_TRUE(
        waitUntil([&] { return stack_.shortcutKeys(kGroup, kOpenPanel) == keys; }, kDeadline))
        << "kglobalaccel holds no Meta+Shift+V for " << kGroup.toStdString();
    ASSERT_TRUE(stack_.pressKeys({kLeftMeta, kLeftShift, kV}));
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }, kDeadline));

    // Cleared and set again at once: the new session takes the token the closed one had.
    shortcut->clear();
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(waitUntil(
        [&] { return !shortcut->sessionHandle().isEmpty() || !shortcut->canGrab(); }, kDeadline));
    ASSERT_TRUE(stack_.pressKeys({kLeftMeta, kLeftShift, kV}));
    ASSERT_TRUE(waitUntil([&] { return activations == 2; }, kDeadline));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(shortcut->canGrab());
}

TEST_F(PortalGlobalShortcutKdeTest, KeysTheUserChoseOutliveTheAppsRestart) {
    start(GlobalShortcut::defaultOpenPanel()).reset();
    const QList<int> chosen{(Qt::CTRL | Qt::ALT | Qt::Key_B).toCombined()};
    ASSERT_TRUE(stack_.setShortcutKeys(kGroup, kOpenPanel, chosen));

    const std::unique_ptr<PortalGlobalShortcut> shortcut =
        start(GlobalShortcut::defaultOpenPanel());
    ASSERT_TRUE(shortcut->canGrab());
    int activations = 0;
    QObject::connect(shortcut.get(), &GlobalShortcut::activated, [&] { ++activations; });
    EXPECT_EQ(stack_.shortcutKeys(kGroup, kOpenPanel), chosen);
    ASSERT_TRUE(stack_.pressKeys({kLeftCtrl, kLeftAlt, kB}));
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }, kDeadline));
}

}  // namespace
