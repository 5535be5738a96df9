#include "core/Sync.h"
#include "core/SyncJsonReader.h"

#include <array>
#include <cmath>
#include <functional>
#include <span>

// Files are read with a pull reader over the text rather than QJsonDocument: every failure
// names the offending key's path, integers are exact to 64 bits, and the bounds hold while
// reading, so a hostile file never becomes a document tree. Measured (bench_sync, CPU time
// and peak memory added by one decode, the same checks done after QJsonDocument::fromJson):
// a 300-clip history of 3.3 MiB, 7.6 ms and 3.5 MiB here against 19 ms and 11 MiB; the
// largest file a writer makes (300 clips of 256 KiB, 171 MiB), 1.7 s and 204 MiB against
// 3.3 s and 555 MiB. Qt's parser is more than twice as costly in three of the four.

namespace Sync {
namespace {

// One member of an object being read: its key, whether the object needs it, and what reads
// its value (given the member's path for error messages).
struct Member {
    const char* key;
    bool required;
    std::function<Result<void>(SyncJsonReader&, const QString&)> read;
};

Error located(const QString& path, const Error& error) {
    return path.isEmpty() ? error : Error(path + QStringLiteral(": ") + error.message);
}

template <typename T>
Result<void> assign(T& target, Result<T> value, const QString& path) {
    if (!value) {
        return std::unexpected(located(path, value.error()));
    }
    target = std::move(*value);
    return {};
}

// Reads an object member by member into `members`; other keys are skipped, a repeated key
// is read again (the last one counts), and a missing required key fails.
Result<void> readObject(SyncJsonReader& reader, const QString& path,
                        std::span<const Member> members) {
    if (auto begun = reader.beginObject(); !begun) {
        return std::unexpected(located(path, begun.error()));
    }
    QList<bool> seen(members.size(), false);
    for (bool first = true;; first = false) {
        auto key = reader.nextKey(first);
        if (!key) {
            return std::unexpected(located(path, key.error()));
        }
        if (!*key) {
            break;
        }
        const auto member = std::ranges::find_if(
            members, [&](const Member& m) { return **key == QByteArrayView(m.key); });
        if (member == members.end()) {
            if (auto skipped = reader.skipValue(); !skipped) {
                return std::unexpected(located(path, skipped.error()));
            }
            continue;
        }
        const QString memberPath = path.isEmpty()
                                       ? QString::fromLatin1(member->key)
                                       : path + QLatin1Char('.') + QLatin1StringView(member->key);
        if (auto read = member->read(reader, memberPath); !read) {
            return read;
        }
        seen[member - members.begin()] = true;
    }
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].required && !seen[i]) {
            return std::unexpected(
                located(path, Error(QStringLiteral("missing key \"%1\"").arg(members[i].key))));
        }
    }
    return {};
}

// Reads an array, handing each element and its path ("blobs[3]") to `readElement`.
Result<void> readArray(SyncJsonReader& reader, const QString& path,
                       const std::function<Result<void>(const QString&)>& readElement) {
    if (auto begun = reader.beginArray(); !begun) {
        return std::unexpected(located(path, begun.error()));
    }
    for (qsizetype index = 0;; ++index) {
        auto more = reader.nextElement(index == 0);
        if (!more) {
            return std::unexpected(located(path, more.error()));
        }
        if (!*more) {
            return {};
        }
        if (auto read = readElement(path + QStringLiteral("[%1]").arg(index)); !read) {
            return read;
        }
    }
}

// Seconds since 1970, rounded to the millisecond.
Result<QDateTime> readDate(SyncJsonReader& reader) {
    auto seconds = reader.readDouble();
    if (!seconds) {
        return std::unexpected(seconds.error());
    }
    const double msecs = std::round(*seconds * 1000.0);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(msecs) || msecs < -kLimit || msecs >= kLimit) {
        return std::unexpected(Error(QStringLiteral("date out of range")));
    }
    QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
    if (!date.isValid()) {
        return std::unexpected(Error(QStringLiteral("date out of range")));
    }
    return date;
}

// The 6-bit value of each Base64 alphabet character; -1 for every other byte.
constexpr std::array<int8_t, 256> kBase64Values = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return values;
}();

// Standard Base64 with its padding: any other character (line breaks included), a length
// that is not a multiple of four, or padding anywhere but in the last two places fails.
std::optional<QByteArray> fromBase64(QByteArrayView text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    if (text.endsWith("==")) {
        padding = 2;
    } else if (text.endsWith('=')) {
        padding = 1;
    }
    QByteArray bytes(text.size() / 4 * 3 - padding, Qt::Uninitialized);
    char* out = bytes.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype quads = text.size() / 4;
    for (qsizetype q = 0; q < quads; ++q, in += 4) {
        const bool last = q == quads - 1;
        int32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const bool padded = last && k >= 4 - padding;
            const int8_t digit = padded ? 0 : kBase64Values[in[k]];
            if (digit < 0) {
                return std::nullopt;
            }
            value = (value << 6) | digit;
        }
        const int produced = last ? 3 - static_cast<int>(padding) : 3;
        for (int k = 0; k < produced; ++k) {
            *out++ = static_cast<char>(value >> (16 - 8 * k));
        }
    }
    return bytes;
}

// A string of at most `maxBytes` bytes of UTF-8; a longer one is consumed and gives none,
// without being turned into text.
Result<std::optional<QString>> readBoundedString(SyncJsonReader& reader, qsizetype maxBytes) {
    auto bytes = reader.readUtf8String();
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    if (bytes->size() > maxBytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

// Base64 data of at most `maxBytes` decoded bytes; more is consumed and gives none, without
// being decoded.
Result<std::optional<QByteArray>> readBase64(SyncJsonReader& reader, qsizetype maxBytes) {
    auto text = reader.readUtf8String();
    if (!text) {
        return std::unexpected(text.error());
    }
    // Four characters carry three bytes, less up to two of padding.
    if (text->size() / 4 * 3 - 2 > maxBytes) {
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = fromBase64(*text);
    if (!bytes) {
        return std::unexpected(Error(QStringLiteral("invalid Base64")));
    }
    if (bytes->size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

// A clip being read, and whether it went past a bound and is left out of the payload.
struct ClipInProgress {
    SyncClip clip;
    bool dropped = false;
    qsizetype dataBytes = 0;
};

// Reads a bounded string into `target`, or marks the clip dropped when it is too long.
Result<void> readField(SyncJsonReader& reader, const QString& path, ClipInProgress& progress,
                       std::optional<QString>& target, qsizetype maxBytes) {
    auto value = readBoundedString(reader, maxBytes);
    if (!value) {
        return std::unexpected(located(path, value.error()));
    }
    if (!*value) {
        progress.dropped = true;
        return {};
    }
    target = std::move(**value);
    return {};
}

Result<void> readField(SyncJsonReader& reader, const QString& path, ClipInProgress& progress,
                       QString& target, qsizetype maxBytes) {
    std::optional<QString> value;
    if (auto read = readField(reader, path, progress, value, maxBytes); !read) {
        return read;
    }
    target = value.value_or(QString());
    return {};
}

// Like `readField`, where null reads as absent.
Result<void> readOptionalField(SyncJsonReader& reader, const QString& path,
                               ClipInProgress& progress, std::optional<QString>& target,
                               qsizetype maxBytes) {
    auto kind = reader.peek();
    if (!kind) {
        return std::unexpected(located(path, kind.error()));
    }
    if (*kind == SyncJsonReader::Kind::null) {
        target.reset();
        auto null = reader.readNull();
        return null ? null : std::unexpected(located(path, null.error()));
    }
    return readField(reader, path, progress, target, maxBytes);
}

// Reads one blob into the clip, or marks the clip dropped when the blob goes past a bound.
Result<void> readBlob(SyncJsonReader& reader, const QString& path, ClipInProgress& progress) {
    SyncBlob blob;
    const Member members[] = {
        {"data", true,
         [&](SyncJsonReader& r, const QString& p) -> Result<void> {
             auto data = readBase64(r, maxClipDataBytes - progress.dataBytes);
             if (!data) {
                 return std::unexpected(located(p, data.error()));
             }
             progress.dropped = progress.dropped || !*data;
             blob.data = data->value_or(QByteArray());
             return {};
         }},
        {"itemIndex", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(blob.itemIndex, r.readInteger(), p);
         }},
        {"type", true,
         [&](SyncJsonReader& r, const QString& p) {
             return readField(r, p, progress, blob.type, maxFieldBytes);
         }},
    };
    if (auto read = readObject(reader, path, members); !read) {
        return read;
    }
    progress.dataBytes += blob.data.size();
    progress.clip.blobs.append(std::move(blob));
    return {};
}

Result<void> readBlobs(SyncJsonReader& reader, const QString& path, ClipInProgress& progress) {
    progress.clip.blobs.clear();
    progress.dataBytes = 0;
    return readArray(reader, path, [&](const QString& elementPath) -> Result<void> {
        if (progress.clip.blobs.size() >= maxBlobsPerClip) {
            progress.dropped = true;
        }
        if (progress.dropped) {
            auto skipped = reader.skipValue();
            return skipped ? skipped : std::unexpected(located(elementPath, skipped.error()));
        }
        return readBlob(reader, elementPath, progress);
    });
}

// A clip, or none when it goes past a bound. Once past one, the rest of the clip is only
// checked for syntax and required keys, not built.
Result<std::optional<SyncClip>> readClip(SyncJsonReader& reader, const QString& path) {
    ClipInProgress progress;
    SyncClip& clip = progress.clip;
    // Reads a member's value with `read` while the clip is kept, else only skips it.
    const auto unlessDropped = [&](auto read) {
        return [&progress, read](SyncJsonReader& r, const QString& p) -> Result<void> {
            if (!progress.dropped) {
                return read(r, p);
            }
            auto skipped = r.skipValue();
            return skipped ? skipped : std::unexpected(located(p, skipped.error()));
        };
    };
    const auto field = [&](QString& target, qsizetype maxBytes) {
        return unlessDropped([&progress, &target, maxBytes](SyncJsonReader& r, const QString& p) {
            return readField(r, p, progress, target, maxBytes);
        });
    };
    const auto optionalField = [&](std::optional<QString>& target, qsizetype maxBytes) {
        return unlessDropped([&progress, &target, maxBytes](SyncJsonReader& r, const QString& p) {
            return readOptionalField(r, p, progress, target, maxBytes);
        });
    };
    const Member members[] = {
        {"blobs", true, unlessDropped([&](SyncJsonReader& r, const QString& p) {
             return readBlobs(r, p, progress);
         })},
        {"createdAt", true, unlessDropped([&](SyncJsonReader& r, const QString& p) {
             return assign(clip.createdAt, readDate(r), p);
         })},
        {"hash", true, field(clip.hash, maxFieldBytes)},
        {"kind", true, field(clip.kind, maxFieldBytes)},
        {"pinned", true, unlessDropped([&](SyncJsonReader& r, const QString& p) {
             return assign(clip.pinned, r.readBool(), p);
         })},
        {"sourceBundleId", false, optionalField(clip.sourceBundleId, maxFieldBytes)},
        {"subtitle", true, field(clip.subtitle, maxFieldBytes)},
        {"text", false, optionalField(clip.text, maxTextBytes)},
        {"title", true, field(clip.title, maxFieldBytes)},
    };
    if (auto read = readObject(reader, path, members); !read) {
        return std::unexpected(read.error());
    }
    if (progress.dropped) {
        return std::nullopt;
    }
    return std::move(clip);
}

// A payload-level string: informational, but bounded like every other.
Result<QString> readPayloadField(SyncJsonReader& reader) {
    auto value = readBoundedString(reader, maxFieldBytes);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!*value) {
        return std::unexpected(Error(QStringLiteral("longer than %1 bytes").arg(maxFieldBytes)));
    }
    return std::move(**value);
}

}  // namespace

Result<SyncPayload> decode(QByteArrayView json) {
    if (auto valid = SyncJsonReader::checkUtf8(json); !valid) {
        return std::unexpected(valid.error());
    }
    // A byte order mark is not JSON, but some editors save one; it carries no meaning.
    if (json.startsWith("\xEF\xBB\xBF")) {
        json = json.sliced(3);
    }
    SyncJsonReader reader(json, maxNestingDepth);
    SyncPayload payload;
    const Member members[] = {
        {"clips", true,
         [&](SyncJsonReader& r, const QString& p) {
             payload.clips.clear();
             qsizetype index = 0;
             return readArray(r, p, [&](const QString& elementPath) -> Result<void> {
                 if (index++ >= maxClipsPerFile) {
                     auto skipped = r.skipValue();
                     return skipped ? skipped
                                    : std::unexpected(located(elementPath, skipped.error()));
                 }
                 auto clip = readClip(r, elementPath);
                 if (!clip) {
                     return std::unexpected(clip.error());
                 }
                 if (*clip) {
                     payload.clips.append(std::move(**clip));
                 }
                 return {};
             });
         }},
        {"device", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.device, readPayloadField(r), p);
         }},
        {"deviceName", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.deviceName, readPayloadField(r), p);
         }},
        {"updatedAt", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.updatedAt, readDate(r), p);
         }},
        {"version", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.version, r.readInteger(), p);
         }},
    };
    if (auto read = readObject(reader, QString(), members); !read) {
        return std::unexpected(read.error());
    }
    if (auto finished = reader.finish(); !finished) {
        return std::unexpected(finished.error());
    }
    return payload;
}

}  // namespace Sync
