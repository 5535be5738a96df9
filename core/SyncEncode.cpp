#include "core/Sync.h"

#include "core/JsonString.h"

#include <cstdint>

// The file text is written by hand rather than through QJsonDocument. The same payload
// must always give the same bytes, and QJsonDocument promises neither its number text (its
// formatting is an internal choice that switches to exponent form for large values and
// may change between Qt versions) nor byte order of keys (it sorts by its own string
// comparison); it would also build a second copy of a file that may be a hundred MiB.
// Here members are written in ascending byte order of their keys, dates as the exact
// decimal of their millisecond count and integers in full.

namespace Sync {
namespace {

// A JSON string: the solidus and all non-ASCII characters as themselves.
void appendString(QByteArray& out, const QString& text) {
    JsonString::append(out, text, JsonString::Solidus::plain);
}

void appendKey(QByteArray& out, const char* key) {
    out.append('"').append(key).append("\":");
}

// Seconds since 1970 as the exact decimal of the millisecond count ("1700000000.25",
// "-0.5", "12"). This is also the shortest text of the double ms / 1000 for any date
// within about 70,000 years of 1970, so every double-reading peer reads that double and
// every reader that rounds to the millisecond gets the same count back.
void appendSeconds(QByteArray& out, qint64 msecs) {
    const uint64_t magnitude = msecs < 0 ? 0 - static_cast<uint64_t>(msecs) : msecs;
    if (msecs < 0) {
        out.append('-');
    }
    out.append(QByteArray::number(static_cast<qulonglong>(magnitude / 1000)));
    const auto fraction = static_cast<int>(magnitude % 1000);
    if (fraction == 0) {
        return;
    }
    char digits[] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                     char('0' + fraction % 10)};
    qsizetype length = sizeof digits;
    while (digits[length - 1] == '0') {
        --length;
    }
    out.append(digits, length);
}

Result<void> appendDate(QByteArray& out, const QDateTime& date, const QString& path) {
    if (!date.isValid()) {
        return std::unexpected(Error(path + QStringLiteral(": invalid date")));
    }
    appendSeconds(out, date.toMSecsSinceEpoch());
    return {};
}

void appendBlob(QByteArray& out, const SyncBlob& blob) {
    out.append('{');
    appendKey(out, "data");
    out.append('"').append(blob.data.toBase64()).append('"');
    out.append(',');
    appendKey(out, "itemIndex");
    out.append(QByteArray::number(static_cast<qlonglong>(blob.itemIndex)));
    out.append(',');
    appendKey(out, "type");
    appendString(out, blob.type);
    out.append('}');
}

Result<void> appendClip(QByteArray& out, const SyncClip& clip, const QString& path) {
    out.append('{');
    appendKey(out, "blobs");
    out.append('[');
    for (qsizetype i = 0; i < clip.blobs.size(); ++i) {
        if (i > 0) {
            out.append(',');
        }
        appendBlob(out, clip.blobs[i]);
    }
    out.append("],");
    appendKey(out, "createdAt");
    if (auto written = appendDate(out, clip.createdAt, path + QStringLiteral(".createdAt"));
        !written) {
        return written;
    }
    out.append(',');
    appendKey(out, "hash");
    appendString(out, clip.hash);
    out.append(',');
    appendKey(out, "kind");
    appendString(out, clip.kind);
    out.append(',');
    appendKey(out, "pinned");
    out.append(clip.pinned ? "true" : "false");
    if (clip.sourceBundleId) {
        out.append(',');
        appendKey(out, "sourceBundleId");
        appendString(out, *clip.sourceBundleId);
    }
    out.append(',');
    appendKey(out, "subtitle");
    appendString(out, clip.subtitle);
    if (clip.text) {
        out.append(',');
        appendKey(out, "text");
        appendString(out, *clip.text);
    }
    out.append(',');
    appendKey(out, "title");
    appendString(out, clip.title);
    out.append('}');
    return {};
}

// A generous guess at the encoded size, so that a large payload is not copied while the
// output grows.
qsizetype estimatedSize(const SyncPayload& payload) {
    qsizetype size = 256;
    for (const SyncClip& clip : payload.clips) {
        size += 256 + 3 * (clip.title.size() + clip.subtitle.size() +
                           clip.text.value_or(QString()).size());
        for (const SyncBlob& blob : clip.blobs) {
            size += 64 + blob.data.size() / 3 * 4 + 4;
        }
    }
    return size;
}

}  // namespace

Result<QByteArray> encode(const SyncPayload& payload) {
    QByteArray out;
    out.reserve(estimatedSize(payload));
    out.append('{');
    appendKey(out, "clips");
    out.append('[');
    for (qsizetype i = 0; i < payload.clips.size(); ++i) {
        if (i > 0) {
            out.append(',');
        }
        if (auto written = appendClip(out, payload.clips[i], QStringLiteral("clips[%1]").arg(i));
            !written) {
            return std::unexpected(written.error());
        }
    }
    out.append("],");
    appendKey(out, "device");
    appendString(out, payload.device);
    out.append(',');
    appendKey(out, "deviceName");
    appendString(out, payload.deviceName);
    out.append(',');
    appendKey(out, "updatedAt");
    if (auto written = appendDate(out, payload.updatedAt, QStringLiteral("updatedAt")); !written) {
        return std::unexpected(written.error());
    }
    out.append(',');
    appendKey(out, "version");
    out.append(QByteArray::number(static_cast<qlonglong>(payload.version)));
    out.append('}');
    return out;
}

}  // namespace Sync
