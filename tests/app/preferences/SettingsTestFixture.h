/*
 * Builds, for each test, the collaborators a settings window controller needs, inside one
 * temporary folder that holds the settings folder, the history database, a home folder, a private
 * XDG data folder and an autostart folder. Members are constructed in declaration order, so the
 * folder and the environment overrides exist before the settings and desktop entries are built.
 * SetUp then opens the history store and builds the sync, exclusions and theme controllers on top
 * of them. Tests call collaborators() after SetUp to hand everything to a controller, and call
 * install() to add applications.
 */
#pragma once

#include "app/capture/ExclusionsModel.h"
#include "app/preferences/SettingsWindowController.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "app/sync/SyncController.h"
#include "core/HistoryStore.h"
#include "platform/fake/FakeGlobalShortcut.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/xdg/DesktopEntries.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <memory>

// The settings window's collaborators, real where a user meets them (settings file, history
// database, sync controller, desktop entries in a private data folder) and fakes for the
// desktop seams. Applications are installed by writing their desktop entries.
class SettingsTestFixture : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp early and gtest skips the test body, so store_ and the
        // controllers are never used while null.
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir().mkpath(applicationsFolder()));
        ASSERT_TRUE(QDir().mkpath(homeFolder()));
        // Defaults are registered before any controller that takes settings_ is built.
        settings_.registerDefaults();
        Result<std::unique_ptr<HistoryStore>> opened =
            HistoryStore::open(folder_.filePath(QStringLiteral("history.sqlite")));
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        store_ = std::move(*opened);
        // sync_ holds *store_, and because sync_ is declared after store_ it is destroyed first.
        sync_ = std::make_unique<SyncController>(*store_, settings_, Clock(),
                                                 QStringLiteral("Test"), homeFolder());
        exclusions_ = std::make_unique<ExclusionsModel>(settings_, workspace_, keySender_);
        theme_ = std::make_unique<ThemeController>(settings_);
    }

    QString applicationsFolder() const {
        return folder_.filePath(QStringLiteral("data/applications"));
    }
    QString homeFolder() const { return folder_.filePath(QStringLiteral("home")); }

    // Writes data/applications/<id>.desktop with the given name and the id as its icon. WriteOnly
    // truncates, so installing the same id again replaces the entry, and the file is flushed and
    // closed when entry goes out of scope.
    void install(const QString& id, const QString& name) {
        QFile entry(QDir(applicationsFolder()).filePath(id + QStringLiteral(".desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                    "\nExec=true\nIcon=" + id.toUtf8() + "\n");
    }

    // The result refers to the fixture's members, so call it only after SetUp has filled the
    // unique_ptrs. The lambdas capture this and read the fields each time they are called, so a
    // test can change reduceMotion_ or chosenFolder_ after the controller exists.
    SettingsWindowController::Collaborators collaborators() {
        return SettingsWindowController::Collaborators{
            .engine = engine_,
            .settings = settings_,
            .exclusions = *exclusions_,
            .sync = *sync_,
            .theme = *theme_,
            .keySender = keySender_,
            .shortcut = shortcut_,
            .desktopEntries = entries_,
            .loginItem = LoginItem(folder_.filePath(QStringLiteral("autostart")),
                                   QStringLiteral("/usr/bin/brimwell")),
            .clearHistory = [this] { ++clearRequests_; },
            .chooseFolder = [this](const QString&) { return chosenFolder_; },
            .reduceMotion = [this] { return reduceMotion_; },
        };
    }

    QTemporaryDir folder_;
    EnvironmentGuard dataHome_{"XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8()};
    // XDG_DATA_DIRS points at a folder the fixture never creates, which leaves the private data
    // folder as the only place where entries are installed.
    EnvironmentGuard dataDirs_{"XDG_DATA_DIRS", folder_.filePath(QStringLiteral("none")).toUtf8()};
    AppSettings settings_{folder_.filePath(QStringLiteral("settings"))};
    std::unique_ptr<HistoryStore> store_;
    FakeWorkspace workspace_;
    FakeKeySender keySender_;
    FakeGlobalShortcut shortcut_;
    DesktopEntries entries_;
    QQmlEngine engine_;
    std::unique_ptr<SyncController> sync_;
    std::unique_ptr<ExclusionsModel> exclusions_;
    std::unique_ptr<ThemeController> theme_;
    // Counts the clearHistory calls made through collaborators().
    int clearRequests_ = 0;
    QString chosenFolder_;
    bool reduceMotion_ = false;
};
