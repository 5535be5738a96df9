#pragma once

#include "core/ContentBlob.h"

#include <QList>

class Pasteboard;

// The only code that puts stored clips back on a pasteboard. Stateless.
namespace PasteboardWriter {

// Replaces the whole of `pasteboard` with `blobs` (an empty list leaves it cleared): one
// item per distinct itemIndex, in ascending index order; each item gets its blobs' bytes
// under their types in input order (for a repeated type the later bytes win). An item
// without "public.tiff" also gets TIFF bytes made from its first non-empty compressed
// image (PNG, JPEG, HEIC, HEIF) when that one decodes; no later image is tried. Every type
// goes back as it was stored; nothing is reported.
void write(const QList<ContentBlob>& blobs, Pasteboard& pasteboard);

// The representations of a plain-text paste: the plain-text blobs followed by the
// file-URL blobs, each in input order and keeping its itemIndex; the input unchanged when
// it has no plain text. Pure.
QList<ContentBlob> plainTextOnly(const QList<ContentBlob>& blobs);

}  // namespace PasteboardWriter
