#pragma once

#include "platform/PasteboardItem.h"

#include <QList>
#include <QStringList>
#include <cstdint>

// What one read of the pasteboard saw: the change count it belongs to, the types the
// pasteboard declares as a whole (its own list), and its items in order. Type identifiers
// are the stored ones ("public.utf8-plain-text", ...), never a platform's own names, except
// for app-private types, which keep their platform name.
struct PasteboardContents {
    int64_t changeCount = 0;
    QStringList types;
    QList<PasteboardItem> items;
    // The owner offered more data than the read's byte budget; what lay past it was not
    // read, so the items hold only part of the copy.
    bool exceedsByteBudget = false;
};
