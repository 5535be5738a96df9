/*
 * Checks that ClipTransfer::encode and decode round-trip a clip of up to maxBlobs representations,
 * and that decode refuses truncated, extended, re-headed or over-counted input; clipOf(n) builds n
 * blobs numbered 0 to n-1.
 */
#include "app/cli/ClipTransfer.h"

#include <gtest/gtest.h>
#include <QDataStream>
#include <QIODevice>

namespace {

QList<ContentBlob> clipOf(quint32 count) {
    QList<ContentBlob> blobs;
    for (quint32 i = 0; i < count; ++i) {
        blobs.append({"type/" + QString::number(i), QByteArray::number(i), qsizetype(i)});
    }
    return blobs;
}

TEST(ClipTransferTest, AClipTravelsWholeUpToTheMostRepresentationsAClipMayHold) {
    for (const quint32 count : {0u, 1u, ClipTransfer::maxBlobs}) {
        const QList<ContentBlob> clip = clipOf(count);
        EXPECT_EQ(ClipTransfer::decode(ClipTransfer::encode(clip)), clip) << count;
    }
    const QByteArray clip = ClipTransfer::encode(clipOf(2));
    for (const QByteArray& damaged : {clip.chopped(1), clip + "x", "XXXX" + clip.mid(4)}) {
        EXPECT_FALSE(ClipTransfer::decode(damaged).has_value());
    }
}

TEST(ClipTransferTest, ACountOverTheBoundIsRefusedBeforeAnyRepresentationIsRead) {
    EXPECT_FALSE(
        ClipTransfer::decode(ClipTransfer::encode(clipOf(ClipTransfer::maxBlobs + 1))).has_value());
    // A count of four billion in front of one representation.
    QByteArray bytes = ClipTransfer::encode(clipOf(1));
    // This writes in place over the four bytes that follow the first four, in QDataStream's
    // default big-endian order, so one real blob follows a count the decoder must refuse.
    QDataStream count(&bytes, QIODevice::ReadWrite);
    count.skipRawData(4);
    count << quint32(0xffffffff);
    EXPECT_FALSE(ClipTransfer::decode(bytes).has_value());
}

}  // namespace
