#include "platform/x11/X11Transfer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace X11Transfer {

QList<xcb_atom_t> targetAtoms(const X11Property& reply, qsizetype maxTargets) {
    QList<xcb_atom_t> atoms;
    if (reply.format != 32) {
        return atoms;
    }
    const qsizetype count = std::min(reply.bytes.size() / 4, maxTargets);
    for (qsizetype i = 0; i < count; ++i) {
        // Byte copies: the reply's bytes need not be aligned for 32-bit reads.
        uint32_t atom = 0;
        std::memcpy(&atom, reply.bytes.constData() + 4 * i, sizeof atom);
        if (atom != XCB_ATOM_NONE) {
            atoms.append(atom);
        }
    }
    return atoms;
}

uint32_t unitsFor(qsizetype room) {
    constexpr qsizetype most = std::numeric_limits<uint32_t>::max() - 1;
    return static_cast<uint32_t>(std::clamp<qsizetype>(room, 0, 4 * most) / 4 + 1);
}

Answer classify(const X11Property& reply, xcb_atom_t incr, qsizetype room) {
    if (reply.bytesAfter > 0 || (reply.type != incr && reply.bytes.size() > room)) {
        return Answer::refused;
    }
    return reply.type == incr ? Answer::incremental : Answer::value;
}

std::optional<uint32_t> announcedSize(const X11Property& header) {
    if (header.format != 32 || header.bytes.size() < 4) {
        return std::nullopt;
    }
    uint32_t announced = 0;
    std::memcpy(&announced, header.bytes.constData(), sizeof announced);
    return announced;
}

qsizetype initialCapacity(uint32_t announced, qsizetype room) {
    return std::clamp<qsizetype>(std::min({qsizetype{announced}, room, maxReservedBytes}), 0,
                                 maxReservedBytes);
}

Chunk append(X11Property& value, const X11Property& chunk, qsizetype room) {
    if (chunk.bytesAfter > 0 || chunk.bytes.size() > room - value.bytes.size()) {
        // The owner is mid-transfer into the property; nothing more can be read cleanly.
        return Chunk::overBudget;
    }
    value.type = chunk.type;
    value.format = chunk.format;
    value.bytes.append(chunk.bytes);
    return chunk.bytes.isEmpty() ? Chunk::done : Chunk::more;
}

}  // namespace X11Transfer
