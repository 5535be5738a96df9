#pragma once

#include "platform/PasteboardContents.h"
#include "platform/PasteboardItem.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

// How clipboard targets (X11's names for formats, and the MIME types a Wayland offer lists,
// which are the same names) and stored type identifiers correspond, both ways. Pure
// functions: the traffic with the owner is the caller's.
//
// Reading, per offered target:
//   UTF8_STRING, text/plain;charset=utf-8, text/plain, STRING  -> public.utf8-plain-text,
//       read from the first of these (in this order) that gives data; TEXT and
//       COMPOUND_TEXT are further names of the same text, never read or kept
//   text/html -> public.html;  text/rtf, application/rtf -> public.rtf (first that gives data)
//   image/png, image/jpeg, image/tiff, image/heic -> public.png, .jpeg, .tiff, .heic
//   any other image/* target but SVG, and Qt's application/x-qt-image, PIXMAP and BITMAP ->
//       nothing when one of those four is offered too (conversions of the same image, such
//       as image/bmp); kept raw otherwise
//   text/uri-list -> one item per URI: public.file-url for file: URIs, public.url otherwise
//   x-special/gnome-copied-files -> nothing when text/uri-list is offered too
//   x-kde-passwordManagerHint = "secret" -> org.nspasteboard.ConcealedType, declared only
//   TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS, DELETE, INCR -> never kept
//   anything else -> kept raw under its own name
// Writing serves each stored type under every target above that reads back as it.
namespace ClipboardTypeMapping {

// Fetches the bytes of one target from the owner; nothing when the owner refused it or
// did not answer.
using Fetch = std::function<std::optional<QByteArray>(const QByteArray& target)>;

// What a selection offering `targets` (in the owner's order) holds, reading what it needs
// through `fetch`. Every URI after the first becomes an item of its own; everything else
// belongs to the first item. A mapped type whose data cannot be fetched is still declared.
// The result's change count is left at 0.
PasteboardContents contentsFor(const QList<QByteArray>& targets, const Fetch& fetch);

// One target that an owner serves: its name, the type of the property that carries it,
// and its bytes.
struct ServedTarget {
    QByteArray name;
    QByteArray type;
    QByteArray data;

    bool operator==(const ServedTarget&) const = default;
};

// The targets under which `items` are served, in the order TARGETS lists them. Each
// single-valued type comes from the first item that has data for it; file and web URLs
// are gathered over all items. Types that are not written (the concealed marker) and
// names that would shadow a protocol target are left out.
QList<ServedTarget> servedTargetsFor(const QList<PasteboardItem>& items);

// Whether `target` is one of the protocol's own targets, which describe a selection
// rather than hold its data (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS, DELETE, INCR).
bool isMetaTarget(const QByteArray& target);

}  // namespace ClipboardTypeMapping
