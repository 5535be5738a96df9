#include "core/Sync.h"
#include "core/SyncJsonReader.h"

#include <array>
#include <cmath>
#include <functional>
#include <span>

// Files are read with a pull reader over the text rather than QJsonDocument, so that every
// failure names the offending key's path, integers are exact to 64 bits, nesting is bounded
// by our own limit, and a large file is not first copied into a document tree.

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

// An optional value: null reads as absent.
template <typename T>
Result<void> assignOptional(SyncJsonReader& reader, std::optional<T>& target,
                            Result<T> (SyncJsonReader::*read)(), const QString& path) {
    auto kind = reader.peek();
    if (!kind) {
        return std::unexpected(located(path, kind.error()));
    }
    if (*kind == SyncJsonReader::Kind::null) {
        target.reset();
        auto null = reader.readNull();
        return null ? null : std::unexpected(located(path, null.error()));
    }
    T value;
    if (auto assigned = assign(value, (reader.*read)(), path); !assigned) {
        return assigned;
    }
    target = std::move(value);
    return {};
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

Result<QByteArray> readBase64(SyncJsonReader& reader) {
    auto text = reader.readUtf8String();
    if (!text) {
        return std::unexpected(text.error());
    }
    if (auto bytes = fromBase64(*text)) {
        return std::move(*bytes);
    }
    return std::unexpected(Error(QStringLiteral("invalid Base64")));
}

Result<SyncBlob> readBlob(SyncJsonReader& reader, const QString& path) {
    SyncBlob blob;
    const Member members[] = {
        {"data", true,
         [&](SyncJsonReader& r, const QString& p) { return assign(blob.data, readBase64(r), p); }},
        {"itemIndex", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(blob.itemIndex, r.readInteger(), p);
         }},
        {"type", true,
         [&](SyncJsonReader& r, const QString& p) { return assign(blob.type, r.readString(), p); }},
    };
    if (auto read = readObject(reader, path, members); !read) {
        return std::unexpected(read.error());
    }
    return blob;
}

Result<SyncClip> readClip(SyncJsonReader& reader, const QString& path) {
    SyncClip clip;
    const auto string = [](QString& target) {
        return [&target](SyncJsonReader& r, const QString& p) {
            return assign(target, r.readString(), p);
        };
    };
    const auto optionalString = [](std::optional<QString>& target) {
        return [&target](SyncJsonReader& r, const QString& p) {
            return assignOptional(r, target, &SyncJsonReader::readString, p);
        };
    };
    const Member members[] = {
        {"blobs", true,
         [&](SyncJsonReader& r, const QString& p) {
             clip.blobs.clear();
             return readArray(r, p, [&](const QString& elementPath) -> Result<void> {
                 auto blob = readBlob(r, elementPath);
                 if (!blob) {
                     return std::unexpected(blob.error());
                 }
                 clip.blobs.append(std::move(*blob));
                 return {};
             });
         }},
        {"createdAt", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(clip.createdAt, readDate(r), p);
         }},
        {"hash", true, string(clip.hash)},
        {"kind", true, string(clip.kind)},
        {"pinned", true,
         [&](SyncJsonReader& r, const QString& p) { return assign(clip.pinned, r.readBool(), p); }},
        {"sourceBundleId", false, optionalString(clip.sourceBundleId)},
        {"subtitle", true, string(clip.subtitle)},
        {"text", false, optionalString(clip.text)},
        {"title", true, string(clip.title)},
    };
    if (auto read = readObject(reader, path, members); !read) {
        return std::unexpected(read.error());
    }
    return clip;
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
             return readArray(r, p, [&](const QString& elementPath) -> Result<void> {
                 auto clip = readClip(r, elementPath);
                 if (!clip) {
                     return std::unexpected(clip.error());
                 }
                 payload.clips.append(std::move(*clip));
                 return {};
             });
         }},
        {"device", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.device, r.readString(), p);
         }},
        {"deviceName", true,
         [&](SyncJsonReader& r, const QString& p) {
             return assign(payload.deviceName, r.readString(), p);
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
