#pragma once

#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QList>

// A history entry together with its representations in stored order: what a sync payload
// is made from, and what a synced clip turns back into for the history's merge.
struct SyncEntry {
    ClipItem item;
    QList<ContentBlob> blobs;

    bool operator==(const SyncEntry&) const = default;
};
