#pragma once

#include <QtGlobal>
#include <chrono>

// How long and how much the Wayland clipboard waits for and takes from other programs, and
// gives to them.
struct WaylandClipboardLimits {
    // Reading an offer.
    // Longest wait for the next bytes of one type from the owner; an owner that keeps its
    // pipe silent that long is given up for the rest of the read.
    std::chrono::milliseconds answerTimeout{1000};
    // Longest a whole read may take, however the owner paces its bytes.
    std::chrono::milliseconds totalTimeout{10000};
    // Most bytes one read accepts over all its types; a type that would go past it is dropped.
    qsizetype maxTotalBytes = qsizetype{512} << 20;
    // Most offered types considered; the rest of the owner's list is ignored.
    qsizetype maxTargets = 1024;

    // Serving our own selection.
    // Longest one transfer of our data to a reader may take; a reader that stops draining
    // its pipe is cut off then.
    std::chrono::milliseconds transferTimeout{30000};
    // Most transfers served at once; further requests are refused (their pipe closed).
    qsizetype maxTransfers = 64;
    // Bytes written per wake-up of a transfer, so that no reader holds up the others.
    qsizetype chunkBytes = 64 * 1024;
};
