#pragma once

#include "core/ContentBlob.h"

// The stored form of one representation: a row of the table "contents". Rows are only
// inserted, never updated, and come back in insertion order.
struct ClipContentRow {
    int64_t itemId = 0;
    int64_t itemIndex = 0;
    QString type;
    QByteArray data;

    ClipContentRow() = default;
    ClipContentRow(int64_t itemId, int64_t itemIndex, QString type, QByteArray data)
        : itemId(itemId), itemIndex(itemIndex), type(std::move(type)), data(std::move(data)) {}

    // The row that stores `blob` for the entry `itemId`.
    ClipContentRow(int64_t itemId, const ContentBlob& blob)
        : ClipContentRow(itemId, blob.itemIndex, blob.type, blob.data) {}

    // The representation this row stores, without its owner.
    ContentBlob blob() const { return ContentBlob(type, data, itemIndex); }

    bool operator==(const ClipContentRow&) const = default;
};
