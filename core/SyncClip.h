#pragma once

#include "core/SyncBlob.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One history entry as another machine sees it. `hash` is the sender's content hash over
// all of its representations, carried unchanged even though `blobs` holds only the
// syncable ones. `kind` is a kind name as read; it need not name a known kind. Equal when
// all fields are equal.
struct SyncClip {
    QString hash;                           // "hash"
    QDateTime createdAt;                    // "createdAt": seconds since 1970 in the file
    QString kind;                           // "kind": "text" or "richText" when written here
    QString title;                          // "title"
    QString subtitle;                       // "subtitle"
    std::optional<QString> text;            // "text": left out of the file when absent
    bool pinned = false;                    // "pinned"
    std::optional<QString> sourceBundleId;  // "sourceBundleId": left out when absent
    QList<SyncBlob> blobs;                  // "blobs": in stored order

    bool operator==(const SyncClip&) const = default;
};
