#pragma once

#include "platform/x11/X11Property.h"

#include <xcb/xcb.h>
#include <QList>
#include <cstdint>
#include <optional>

// What the property replies of a selection owner amount to, apart from the X traffic that
// fetches them: a TARGETS list, a value that fits or not, the chunks of an INCR transfer.
// Pure functions; the replies are untrusted and any type, format and length is handled.
namespace X11Transfer {

// The atoms a TARGETS reply lists, in order, leaving out None: at most `maxTargets` of them,
// none when the reply is not in 32-bit units. Trailing bytes short of a unit are ignored.
QList<xcb_atom_t> targetAtoms(const X11Property& reply, qsizetype maxTargets);

// The length, in 32-bit units, to ask for when at most `room` bytes are wanted: one unit
// more than fits, so that a value too large shows as bytes left unread.
uint32_t unitsFor(qsizetype room);

enum class Answer {
    value,        // the data itself, within `room`
    incremental,  // an INCR header: the data follows in chunks
    refused,      // too large for `room`, or cut short
};

// How to take a property read with `unitsFor(room)` units as the answer to a request,
// where `incr` is the INCR atom.
Answer classify(const X11Property& reply, xcb_atom_t incr, qsizetype room);

// The size an INCR header announces (a lower bound on the whole transfer); none when the
// header announces none.
std::optional<uint32_t> announcedSize(const X11Property& header);

// Most bytes set aside for an INCR transfer before its chunks arrive, whatever size its
// owner announces.
inline constexpr qsizetype maxReservedBytes = qsizetype{1} << 20;

// The capacity set aside for an INCR transfer whose owner announced `announced` bytes
// when `room` bytes are left to the read.
qsizetype initialCapacity(uint32_t announced, qsizetype room);

enum class Chunk {
    more,        // the chunk was added; another follows
    done,        // the empty chunk that ends the transfer
    overBudget,  // the chunk was cut short or would take the value past `room`; not added
};

// Adds one INCR chunk, read with `unitsFor(room - value.bytes.size())` units, to `value`,
// which may reach `room` bytes in all. The type and format of the value are the chunk's.
Chunk append(X11Property& value, const X11Property& chunk, qsizetype room);

}  // namespace X11Transfer
