#pragma once

#include "core/SyncClip.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

// The whole content of one machine's sync file. `device`, `deviceName` and `updatedAt`
// are informational: readers neither identify nor order files by them. Equal when all
// fields are equal.
struct SyncPayload {
    // The format version writers put; readers merge files up to this version.
    static constexpr int64_t currentVersion = 1;

    int64_t version = currentVersion;  // "version"
    QString device;                    // "device": the writer's sync device identifier
    QString deviceName;                // "deviceName": the writer's human-readable name
    QDateTime updatedAt;               // "updatedAt": when the writer built this content
    QList<SyncClip> clips;             // "clips": newest first as the writer supplied them

    bool operator==(const SyncPayload&) const = default;
};
