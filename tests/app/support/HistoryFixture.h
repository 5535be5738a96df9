#pragma once

#include "app/settings/AppSettings.h"
#include "core/HistoryStore.h"

#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <chrono>
#include <memory>

// A fixture for tests of what turns copies into history and back: a temporary folder that
// holds the settings (defaults registered) and an open history database. Its members
// outlive those of the fixtures built on it, which may hold references to them.
class HistoryFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        settings_.registerDefaults();
        Result<std::unique_ptr<HistoryStore>> opened =
            HistoryStore::open(databasePath(), kBusyWait);
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        store_ = std::move(*opened);
    }

    // Short, so that a write meeting a lock a test holds gives up soon.
    static constexpr std::chrono::milliseconds kBusyWait{200};

    QString databasePath() const { return folder_.filePath(QStringLiteral("history.sqlite")); }

    void set(const QString& key, const QVariant& value) {
        ASSERT_TRUE(settings_.setValue(key, value));
    }

    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath(QStringLiteral("settings"))};
    std::unique_ptr<HistoryStore> store_;
};
