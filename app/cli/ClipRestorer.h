#pragma once

#include "core/ContentBlob.h"
#include "core/Error.h"

#include <QList>

// Where "brimwell --restore" hands a stored clip: something that puts it on the system
// clipboard through the pasteboard writer and keeps it there after the command has
// ended (the clipboard of a desktop lives only while its owner serves it).
class ClipRestorer {
public:
    virtual ~ClipRestorer() = default;

    // Puts `blobs` on the clipboard as PasteboardWriter::write does; returns once the
    // clipboard holds them, or the reason it could not be done.
    virtual Result<void> restore(const QList<ContentBlob>& blobs) = 0;
};
