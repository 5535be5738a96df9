#pragma once

#include "core/ClipKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// One history entry. Fields are in their stored column order; timestamps are kept to the
// millisecond. Equal when all seventeen fields are equal; identified by `id`.
struct ClipItem {
    std::optional<int64_t> id;              // "id": none until inserted
    QDateTime createdAt;                    // "created_at": when last copied
    QDateTime lastUsedAt;                   // "last_used_at"
    QString title;                          // "title"
    QString subtitle;                       // "subtitle"
    ClipKind kind = ClipKind::other;        // "kind"
    std::optional<QString> text;            // "text"
    std::optional<QString> ocrText;         // "ocr_text"
    std::optional<QString> sourceBundleId;  // "source_bundle_id"
    bool pinned = false;                    // "pinned"
    std::optional<int64_t> pinOrder;        // "pin_order": 1 and up among pinned entries
    QString hash;                           // "hash": unique content hash
    int64_t byteSize = 0;                   // "byte_size"
    std::optional<QByteArray> thumbnail;    // "thumbnail"
    std::optional<int64_t> pixelWidth;      // "pixel_width"
    std::optional<int64_t> pixelHeight;     // "pixel_height"
    int64_t fileCount = 0;                  // "file_count"

    bool operator==(const ClipItem&) const = default;
};
