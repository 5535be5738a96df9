/*
 * Builds this machine's outgoing sync payload from history entries, and turns a received clip back
 * into a history entry. makePayload filters each entry twice, first by clip kind and then by
 * representation type, drops any entry whose kept bytes exceed the per-item limit, and stops at
 * the item cap. clipItem reverses the mapping without filtering anything.
 */
#include "core/Sync.h"

#include "core/PasteboardTypes.h"

namespace Sync {

const QSet<ClipKind>& syncableKinds() {
    // Function-local statics are built once, on first call, and C++ makes that initialization
    // thread-safe.
    static const QSet<ClipKind> kinds{ClipKind::text, ClipKind::richText};
    return kinds;
}

const QSet<QString>& syncableTypes() {
    static const QSet<QString> types{PasteboardTypes::plainText, PasteboardTypes::rtf,
                                     PasteboardTypes::rtfd, PasteboardTypes::html,
                                     PasteboardTypes::url};
    return types;
}

bool isSyncable(ClipKind kind) {
    return syncableKinds().contains(kind);
}

namespace {

// The representations of `blobs` that travel: syncable types with data, in order.
QList<SyncBlob> syncableBlobs(const QList<ContentBlob>& blobs) {
    QList<SyncBlob> kept;
    for (const ContentBlob& blob : blobs) {
        if (syncableTypes().contains(blob.type) && !blob.data.isEmpty()) {
            kept.append(SyncBlob{blob.type, blob.itemIndex, blob.data});
        }
    }
    return kept;
}

int64_t totalBytes(const QList<SyncBlob>& blobs) {
    int64_t total = 0;
    for (const SyncBlob& blob : blobs) {
        total += blob.data.size();
    }
    return total;
}

}  // namespace

SyncPayload makePayload(const QString& device, const QString& deviceName, const QDateTime& now,
                        const QList<SyncEntry>& clips, int64_t maxItemBytes, int64_t maxItems) {
    SyncPayload payload;
    payload.version = SyncPayload::currentVersion;
    payload.device = device;
    payload.deviceName = deviceName;
    payload.updatedAt = now;
    for (const SyncEntry& entry : clips) {
        // The cap is checked before each entry, so a maxItems of 0 yields no clips. Skipped
        // entries never reach the append, so they don't count.
        if (payload.clips.size() >= maxItems) {
            break;
        }
        if (!isSyncable(entry.item.kind)) {
            continue;
        }
        QList<SyncBlob> blobs = syncableBlobs(entry.blobs);
        // The limit applies to the sum of the kept blobs. For example, blobs of 60 and 50 bytes
        // against a maxItemBytes of 100 total 110, so the whole entry is left out even though each
        // blob fits alone.
        if (blobs.isEmpty() || totalBytes(blobs) > maxItemBytes) {
            continue;
        }
        const ClipItem& item = entry.item;
        // The hash is copied as-is, even though blobs now hold only the syncable representations.
        payload.clips.append(SyncClip{item.hash, item.createdAt, ClipKinds::rawValue(item.kind),
                                      item.title, item.subtitle, item.text, item.pinned,
                                      item.sourceBundleId, std::move(blobs)});
    }
    return payload;
}

SyncEntry clipItem(const SyncClip& clip) {
    SyncEntry entry;
    ClipItem& item = entry.item;
    item.createdAt = clip.createdAt;
    item.lastUsedAt = clip.createdAt;
    item.title = clip.title;
    item.subtitle = clip.subtitle;
    // A kind name that names no known kind falls back to text.
    item.kind = ClipKinds::fromRawValue(clip.kind).value_or(ClipKind::text);
    item.text = clip.text;
    item.sourceBundleId = clip.sourceBundleId;
    item.pinned = clip.pinned;
    item.hash = clip.hash;
    item.fileCount = 0;
    for (const SyncBlob& blob : clip.blobs) {
        item.byteSize += blob.data.size();
        entry.blobs.append(ContentBlob(blob.type, blob.data, blob.itemIndex));
    }
    return entry;
}

}  // namespace Sync
