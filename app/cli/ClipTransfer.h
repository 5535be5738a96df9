#pragma once

#include "core/ContentBlob.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The bytes in which one process hands a clip's representations to another (a restore
// handed to the detached server or to the running app).
namespace ClipTransfer {

// `blobs` with their types, bytes and item numbers, in order.
QByteArray encode(const QList<ContentBlob>& blobs);

// The representations that `bytes` hold; none unless `bytes` is exactly one encoded clip.
std::optional<QList<ContentBlob>> decode(const QByteArray& bytes);

}  // namespace ClipTransfer
