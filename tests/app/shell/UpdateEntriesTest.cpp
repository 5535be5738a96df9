/*
 * Checks that the gear menu and the tray menu show an update entry only when the app offers
 * updates. gearMenuEntries loads the gear menu's QML with the offer given as a panel property,
 * opens the menu in a window, and lists its visible entry titles. The tray test starts the real
 * app in a desktop without an update feed. It walks the tray menu by keyboard to the entry above
 * Quit and confirms it. Then it checks that the history empties and that no update check ran.
 */
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "app/shell/TrayDesktop.h"
#include "app/support/StoredClips.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"

#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// The titles of the gear menu's visible entries, the menu open, where the app says
// whether it offers updates.
QStringList gearMenuEntries(bool updatesOffered) {
    QTemporaryDir folder;
    // Settings live in a temporary folder that is removed when the function returns.
    AppSettings settings(folder.filePath("settings"));
    ThemeController theme(settings);
    QQmlEngine engine;
    QQmlComponent panelComponent(&engine);
    // An inline QML object with only the updatesOffered property, handed to the gear menu as its
    // panel.
    panelComponent.setData("import QtQml\nQtObject { property bool updatesOffered }", QUrl());
    const std::unique_ptr<QObject> panel(
        panelComponent.createWithInitialProperties({{"updatesOffered", updatesOffered}}));
    QQmlComponent component(&engine, QUrl("qrc:/Brimwell/GearMenu.qml"));
    const std::unique_ptr<QObject> gear(component.createWithInitialProperties(
        {{"panel", QVariant::fromValue(panel.get())}, {"theme", QVariant::fromValue(&theme)}}));
    if (!gear) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    QQuickWindow window;
    // The gear needs a parent in a shown window's scene before its menu can open.
    qobject_cast<QQuickItem*>(gear.get())->setParentItem(window.contentItem());
    window.show();
    QObject* menu = nullptr;
    for (QObject* child : gear->findChildren<QObject*>()) {
        if (child->inherits("QQuickMenu")) {
            menu = child;
        }
    }
    // The open request is followed by a wait on the opened property, which turns true only after
    // the menu has finished opening.
    if (menu == nullptr || !QMetaObject::invokeMethod(menu, "open") ||
        !waitUntil([&] { return menu->property("opened").toBool(); })) {
        ADD_FAILURE() << "the gear menu did not open";
        return {};
    }
    QStringList entries;
    for (QQuickItem* item : gear->findChildren<QQuickItem*>()) {
        // Entries that are hidden, or collapsed to zero height, are left out of the list.
        if (item->inherits("QQuickMenuItem") && item->isVisible() && item->height() > 0) {
            entries.append(item->property("text").toString());
        }
    }
    return entries;
}

TEST(UpdateEntriesTest, TheGearMenuHasAnUpdateEntryOnlyWhenTheAppOffersUpdates) {
    EXPECT_TRUE(gearMenuEntries(true).contains("Check for Updates…"));
    const QStringList without = gearMenuEntries(false);
    EXPECT_FALSE(without.contains("Check for Updates…")) << without.join(", ").toStdString();
    // Quit is expected as well, which shows the menu was read and the update entry is not missing
    // only because the list is empty.
    EXPECT_TRUE(without.contains("Quit Brimwell")) << without.join(", ").toStdString();
}

// The test build has no update feed: the tray menu has no update entry, so the entry
// above "Quit Brimwell" is "Clear History…", and choosing it clears the history.
TEST(UpdateEntriesTest, WithoutAFeedTheTrayMenuHasNoUpdateEntry) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    EXPECT_TRUE(desktop.waitForTrace("no update feed in this build: no update commands"));
    // A copy gives the history one clip, so clearing it has something to remove.
    ASSERT_TRUE(Xclip(desktop.server()).copy({}, "cleared from the tray"));
    ASSERT_TRUE(desktop.waitForTrace("title=\"cleared from the tray\""));
    QRect icon;
    ASSERT_TRUE(waitUntil([&] {
        icon = desktop.trayIcon();
        return !icon.isEmpty();
    })) << "the tray icon never showed";

    const QStringList named = {"--onlyvisible", "--name", "^Brimwell$"};
    // The windows named Brimwell before the menu opens, so any window new afterwards is taken as
    // the confirmation.
    const QStringList before = desktop.search(named);
    ASSERT_TRUE(desktop.xdotool({"mousemove", "--sync", QString::number(icon.center().x()),
                                 QString::number(icon.center().y()), "click", "3"}));
    ASSERT_TRUE(waitUntil([&] { return desktop.menuVisible(); }));
    // Up from no entry picks the last one, "Quit Brimwell"; Up again the one above it.
    ASSERT_TRUE(desktop.xdotool({"key", "--delay", "100", "Up", "Up", "Return"}));
    QString confirmation;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& window : desktop.search(named)) {
            if (!before.contains(window)) {
                confirmation = window;
            }
        }
        return !confirmation.isEmpty();
    })) << "no confirmation came up";
    // "Clear", the confirmation's default button.
    ASSERT_TRUE(desktop.xdotool({"windowfocus", "--sync", confirmation, "key", "Return"}));

    EXPECT_TRUE(waitUntil([&] { return storedTitles(desktop.home()).isEmpty(); }))
        << storedTitles(desktop.home()).join(", ").toStdString();
    // The trace must show that no update check ran.
    EXPECT_FALSE(desktop.appTrace().contains("update check")) << desktop.appTrace().toStdString();
}

}  // namespace
