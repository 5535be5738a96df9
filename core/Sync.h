#pragma once

#include "core/ClipKind.h"
#include "core/Error.h"
#include "core/SyncClip.h"
#include "core/SyncEntry.h"
#include "core/SyncPayload.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>

// The sync file format and the two conversions around it. Pure functions: no I/O, no
// state; safe to call from any thread.
//
// A sync file is one JSON object in UTF-8. Keys are in ascending byte order at every
// level, the text is compact (no whitespace), dates are seconds since 1970 as a number
// with its fraction, bytes are standard Base64 with padding, and an absent optional is
// left out rather than written as null.
namespace Sync {

// Deepest nesting of arrays and objects a file may have. Bounds the reader's stack use
// on hostile input; files this system writes nest five levels deep.
inline constexpr int maxNestingDepth = 512;

// Bounds on what one file can make a reader build; no writer goes past them. Clips after
// the first maxClipsPerFile are skipped unread. A clip past any other bound is left out
// while it is read: more than maxBlobsPerClip representations, more than maxClipDataBytes
// of representation data in all, a text longer than maxTextBytes or any other string
// longer than maxFieldBytes (as UTF-8).
inline constexpr qsizetype maxClipsPerFile = 300;
inline constexpr qsizetype maxClipDataBytes = 262144;
inline constexpr qsizetype maxBlobsPerClip = 256;
inline constexpr qsizetype maxTextBytes = 1024 * 1024;
inline constexpr qsizetype maxFieldBytes = 16 * 1024;

// The clip kinds that sync: text and rich text.
const QSet<ClipKind>& syncableKinds();

// The representation types that sync: plain text, RTF, flat RTFD, HTML and URL.
const QSet<QString>& syncableTypes();

// True exactly for the members of `syncableKinds()`.
bool isSyncable(ClipKind kind);

// The file content for `payload`. The same payload always gives the same bytes. Dates
// are written exactly to the millisecond, and read back exactly for any date within about
// 70,000 years of 1970. Fails only when a date is invalid; the error names it.
Result<QByteArray> encode(const SyncPayload& payload);

// Reads a file. Accepts any valid JSON of the payload's shape: any key order,
// whitespace and escaping; unknown keys are ignored and an optional key holding null
// reads as absent. Integers are read exactly in any form ("2e0" is 2); dates are rounded
// to the millisecond, and one too small for a double is 1970 itself. Fails as a whole,
// with an error naming the offending key's path (such as "clips[2].blobs[0].data"), when
// the text is not UTF-8 JSON, nests deeper than `maxNestingDepth`, misses a required key,
// holds a value of the wrong JSON type, an integer with a fraction, a number out of range
// (an integer beyond 64 bits, a date beyond the millisecond range), invalid Base64, or a
// device or device name longer than maxFieldBytes. Clips are bounded as above.
Result<SyncPayload> decode(QByteArrayView json);

// The payload for this machine's file. Takes `clips` in order and stops once
// `maxItems` clips are out. Of each syncable-kind entry it keeps the syncable
// representations with data, in order; an entry with none left, or whose kept data total
// more than `maxItemBytes`, is left out whole and does not count toward `maxItems`.
// Hashes and the other entry fields are carried unchanged.
SyncPayload makePayload(const QString& device, const QString& deviceName, const QDateTime& now,
                        const QList<SyncEntry>& clips, int64_t maxItemBytes, int64_t maxItems);

// The history entry and representations for a synced clip, ready for the history's merge:
// no id, last used when created, the hash as carried, byte size the sum of the blobs'
// sizes, no pin order, recognised text, thumbnail or pixel size, no files. A kind name that
// names no kind gives a text entry. Blobs are kept in file order, unfiltered.
SyncEntry clipItem(const SyncClip& clip);

}  // namespace Sync
