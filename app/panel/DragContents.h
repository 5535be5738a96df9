#pragma once

#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QList>
#include <memory>

class QMimeData;

// What dragging a clip hands over to the drop target.
namespace DragContents {

// The drag data of `item`, whose stored representations are `blobs`, in the order receivers
// should prefer: a file clip whose first file still exists gives that file as text/uri-list;
// otherwise each representation goes under its MIME types, images first (PNG before JPEG,
// HEIC, TIFF), then rich text, HTML and plain text, then the rest in stored order; nothing
// dynamic ("dyn.") or empty, and each type once. An image clip stored without PNG also
// offers a PNG made from its image when that decodes.
std::unique_ptr<QMimeData> mimeData(const ClipItem& item, QList<ContentBlob> blobs);

}  // namespace DragContents
