#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// One pasteboard representation as a sync file carries it: the type identifier, the
// pasteboard item it belonged to (from 0) and its bytes, never empty in files this system
// writes. Equal when all three fields are equal.
struct SyncBlob {
    QString type;           // "type"
    int64_t itemIndex = 0;  // "itemIndex"
    QByteArray data;        // "data": standard Base64 in the file

    bool operator==(const SyncBlob&) const = default;
};
