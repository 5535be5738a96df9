#pragma once

#include "core/ContentBlob.h"
#include "core/SkipReason.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

// Which clipboard changes may be recorded. A plain value, compared field by field.
struct CapturePolicy {
    // App ids whose copies are never recorded, compared exactly (case-sensitive).
    QSet<QString> excludedBundleIds;
    // The largest total data size, in bytes, of a copy that may be recorded.
    int64_t maxBytes;
    // Whether copies marked as concealed are refused too.
    bool ignoreConcealed;

    // 50 MiB, the cap of the default "maxItemMegabytes" setting.
    static constexpr int64_t defaultMaxBytes = 50 * 1'048'576;

    // Password managers and secret stores: the macOS bundle ids and, for this desktop, the
    // app ids, desktop-file names and window classes under which they appear. Built once.
    static const QSet<QString>& defaultExcludedBundleIds();

    CapturePolicy(QSet<QString> excludedBundleIds, int64_t maxBytes, bool ignoreConcealed)
        : excludedBundleIds(std::move(excludedBundleIds)),
          maxBytes(maxBytes),
          ignoreConcealed(ignoreConcealed) {}

    // Why the change may not be recorded, none when it may. Tested in this order: paused;
    // a private marker among `types` (all types the clipboard declared, read or not; the
    // concealed marker only when `ignoreConcealed`); an excluded source app (an unknown one
    // never is); no blobs or `isEffectivelyEmpty`; blobs' data totalling more than
    // `maxBytes`. `blobs` are the normalized representations that would be stored.
    std::optional<SkipReason> skipReason(const QSet<QString>& types,
                                         const QList<ContentBlob>& blobs,
                                         const std::optional<QString>& sourceBundleId,
                                         bool paused) const;

    // True for no blobs, or blobs that are all plain text whose first one, decoded as UTF-8
    // (undecodable data counts as empty), is only white space and newlines. Any other type
    // of representation is content.
    static bool isEffectivelyEmpty(const QList<ContentBlob>& blobs);

    bool operator==(const CapturePolicy&) const = default;
};
