#pragma once

#include "app/common/CaptureLog.h"
#include "app/settings/AppSettings.h"
#include "app/sync/PeerFileStamps.h"
#include "app/sync/SyncController.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "core/Sync.h"
#include "support/StandardError.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

// Helpers shared by the sync controller's tests: clips made as the clip builder makes them,
// peer files, passes run to the end, and the trace caught.
namespace SyncControllerTesting {

// 2024-05-01 12:00:00.000 UTC plus `seconds`.
inline QDateTime at(int64_t seconds) {
    static const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    return base.addSecs(seconds);
}

// A plain-text copy of `text` made at `createdAt`, as the clip builder makes it.
inline SyncEntry textCopy(const QString& text, const QDateTime& createdAt) {
    const QList<ContentBlob> blobs{ContentBlob(PasteboardTypes::plainText, text.toUtf8())};
    return SyncEntry{
        ClipBuilder::makeItem(blobs, QStringLiteral("org.example.editor"), std::nullopt, createdAt),
        blobs};
}

// Records `entry` in `store` and returns the stored entry.
inline ClipItem recorded(HistoryStore& store, const SyncEntry& entry) {
    auto stored = store.record(entry.item, entry.blobs);
    EXPECT_TRUE(stored) << (stored ? "" : stored.error().message.toStdString());
    return stored.value_or(ClipItem());
}

// The file a peer with `entries` writes.
inline QByteArray peerFile(const QList<SyncEntry>& entries, const QString& device = "PEER") {
    return Sync::encode(Sync::makePayload(device, "Peer", at(0), entries,
                                          SyncController::maxItemBytes, 1000000))
        .value();
}

// A sync folder as the user's own, whatever the umask: sync refuses one others can write to.
inline void makePrivateFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry of `store` with `hash`, if any.
inline std::optional<ClipItem> findByHash(HistoryStore& store, const QString& hash) {
    for (const ClipItem& item : store.allItems().value_or(QList<ClipItem>())) {
        if (item.hash == hash) {
            return item;
        }
    }
    return std::nullopt;
}

// Lets the passes already started end, and delivers their results on this (the main)
// thread, with every other queued call.
inline void finishPasses(SyncController& controller) {
    controller.waitForPasses();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_FALSE(controller.syncing());
}

// The trace written while `body` runs.
inline QString traced(const std::function<void()>& body) {
    CaptureLog::setEnabled(true);
    const QByteArray written = StandardError::captured(body);
    CaptureLog::setEnabled(false);
    return QString::fromUtf8(written);
}

// Counts the emissions of one signal for as long as it lives.
class SignalCounter {
public:
    template <typename Sender, typename Signal>
    SignalCounter(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &context_, [this] { ++count_; });
    }
    int count() const { return count_; }

private:
    QObject context_;
    int count_ = 0;
};

// A private home folder, settings folder and history for one computer.
class Computer {
public:
    Computer() {
        makePrivateFolder(home());
        settings_.registerDefaults();
    }

    QString home() const { return dir_.path() + "/home"; }
    AppSettings& settings() { return settings_; }
    HistoryStore& store() { return *store_; }
    QString ownFileIn(const QString& folder) {
        return folder + u'/' + SyncController::fileName(settings_.syncDeviceId());
    }

private:
    QTemporaryDir dir_;
    AppSettings settings_{dir_.path() + "/config"};
    std::unique_ptr<HistoryStore> store_ = HistoryStore::inMemory().value();
};

}  // namespace SyncControllerTesting
