/*
 * Decides whether one clipboard change may be recorded. `skipReason` runs its checks in a fixed
 * order and returns the first reason that applies, so a paused change is never inspected further.
 * `isEffectivelyEmpty` is the single content check, and it is static so it can be used without a
 * policy.
 */
#include "core/CapturePolicy.h"

#include "core/PasswordManagers.h"
#include "core/PasteboardTypes.h"
#include "core/Utf8.h"

#include <algorithm>

const QSet<QString>& CapturePolicy::defaultExcludedBundleIds() {
    return PasswordManagers::ids();
}

std::optional<SkipReason> CapturePolicy::skipReason(const QSet<QString>& types,
                                                    const QList<ContentBlob>& blobs,
                                                    const std::optional<QString>& sourceBundleId,
                                                    bool paused) const {
    if (paused) {
        return SkipReason::paused;
    }
    // The markers are held in a local copy, so removing the concealed marker here affects only
    // this call.
    QSet<QString> markers = PasteboardTypes::privateMarkers();
    if (!ignoreConcealed) {
        markers.remove(PasteboardTypes::concealed);
    }
    if (types.intersects(markers)) {
        return SkipReason::privateMarker;
    }
    if (sourceBundleId && excludedBundleIds.contains(*sourceBundleId)) {
        return SkipReason::excludedApp;
    }
    if (isEffectivelyEmpty(blobs)) {
        return SkipReason::empty;
    }
    // Sizes are summed as 64-bit values. The test is strictly greater, so a copy of exactly
    // `maxBytes` (52,428,800 with the default) is still recorded.
    int64_t total = 0;
    for (const ContentBlob& blob : blobs) {
        total += blob.data.size();
    }
    if (total > maxBytes) {
        return SkipReason::tooLarge;
    }
    return std::nullopt;
}

bool CapturePolicy::isEffectivelyEmpty(const QList<ContentBlob>& blobs) {
    // `all_of` is true for an empty list, so no blobs falls through to the empty check below and
    // counts as empty.
    const bool onlyPlainText = std::all_of(blobs.begin(), blobs.end(), [](const auto& blob) {
        return blob.type == PasteboardTypes::plainText;
    });
    if (!onlyPlainText) {
        return false;
    }
    if (blobs.isEmpty()) {
        return true;
    }
    // Only the first plain-text blob is looked at: a blank first blob makes the copy empty even
    // when a later one has text. Strict decoding that fails yields an empty string.
    return Utf8::decodeStrictly(blobs.front().data).value_or(QString()).trimmed().isEmpty();
}
