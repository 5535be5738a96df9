/*
 * Packs a clip's representations into one QDataStream byte string and unpacks it again: a magic
 * number, a count, then each blob's type, bytes and item index as a 64-bit integer, all at one
 * fixed stream version so that both processes read the layout the same way.
 */
#include "app/cli/ClipTransfer.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kPayloadMagic = 0x42575243;  // "BWRC"
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

}  // namespace

namespace ClipTransfer {

QByteArray encode(const QList<ContentBlob>& blobs) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kPayloadMagic << quint32(blobs.size());
    for (const ContentBlob& blob : blobs) {
        out << blob.type << blob.data << qint64(blob.itemIndex);
    }
    return bytes;
}

std::optional<QList<ContentBlob>> decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 count = 0;
    in >> magic >> count;
    // The count is checked before any blob is read, so a foreign or corrupt header never starts a
    // long read loop.
    if (magic != kPayloadMagic || count > maxBlobs) {
        return std::nullopt;
    }
    QList<ContentBlob> blobs;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ContentBlob blob;
        qint64 itemIndex = 0;
        in >> blob.type >> blob.data >> itemIndex;
        blob.itemIndex = itemIndex;
        blobs.append(std::move(blob));
    }
    // A truncated blob sets the stream status, and bytes left after the last blob mean more than
    // one clip; either way nothing is returned.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        return std::nullopt;
    }
    return blobs;
}

}  // namespace ClipTransfer
