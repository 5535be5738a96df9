#pragma once

#include "core/ContentBlob.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <optional>

// The bytes in which one process hands a clip's representations to another (a restore
// handed to the detached server or to the running app).
namespace ClipTransfer {

// The most representations one clip may hold: as many as one read of the clipboard takes in.
constexpr quint32 maxBlobs = 1024;

// `blobs` with their types, bytes and item numbers, in order.
QByteArray encode(const QList<ContentBlob>& blobs);

// The representations that `bytes` hold; none unless `bytes` is exactly one encoded clip of
// at most maxBlobs representations.
std::optional<QList<ContentBlob>> decode(const QByteArray& bytes);

}  // namespace ClipTransfer
