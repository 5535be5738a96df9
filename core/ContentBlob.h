#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <functional>

// One representation of a copy: a type identifier with its bytes exactly as the
// pasteboard gave them, and the pasteboard item (from 0) it belongs to. Two blobs are
// equal, and hash alike, only when all three fields are equal.
struct ContentBlob {
    QString type;
    QByteArray data;
    int64_t itemIndex = 0;

    ContentBlob() = default;
    ContentBlob(QString type, QByteArray data, int64_t itemIndex = 0)
        : type(std::move(type)), data(std::move(data)), itemIndex(itemIndex) {}

    bool operator==(const ContentBlob&) const = default;
};

inline size_t qHash(const ContentBlob& blob, size_t seed = 0) {
    return qHashMulti(seed, blob.type, blob.data, static_cast<qint64>(blob.itemIndex));
}

namespace std {

template <>
struct hash<ContentBlob> {
    size_t operator()(const ContentBlob& blob) const noexcept { return qHash(blob); }
};

}  // namespace std
