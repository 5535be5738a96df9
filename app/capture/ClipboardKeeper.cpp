/*
 * Links the pasteboard's ownerVanished and handOverRequested signals to the monitor's
 * changeHandled reports through recordedClip, which compares a change count with the last change
 * the monitor handled. A request for a change the monitor has not reached yet is parked, either as
 * the one pending vanished change or in a bounded list of hand-overs. It is settled when a
 * changeHandled arrives with an equal or higher count. Nothing happens until start connects the
 * signals and calls acceptHandOvers. serve rewrites the clipboard from the store only while the
 * count still matches and the clip is the newest.
 */
#include "app/capture/ClipboardKeeper.h"

#include "app/capture/ClipboardMonitor.h"
#include "app/common/CaptureLog.h"
#include "app/paste/PasteboardWriter.h"
#include "core/HistoryStore.h"
#include "platform/Pasteboard.h"

ClipboardKeeper::ClipboardKeeper(Pasteboard& pasteboard, HistoryStore& store,
                                 ClipboardMonitor& monitor, QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), store_(store), monitor_(monitor) {}

void ClipboardKeeper::start() {
    if (started_) {
        return;
    }
    started_ = true;
    connect(&monitor_, &ClipboardMonitor::changeHandled, this, &ClipboardKeeper::changeHandled);
    connect(&pasteboard_, &Pasteboard::ownerVanished, this, &ClipboardKeeper::ownerVanished);
    connect(&pasteboard_, &Pasteboard::handOverRequested, this,
            &ClipboardKeeper::handOverRequested);
    pasteboard_.acceptHandOvers();
}

// Example: change 7 was last handled as clip 42. Asking for 7 gives 42. Asking for 5 gives 0,
// because a later change was handled and 5 was passed over. Asking for 9 gives none, meaning the
// caller must wait.
std::optional<int64_t> ClipboardKeeper::recordedClip(int64_t changeCount) const {
    if (!lastHandled_ || lastHandled_->changeCount < changeCount) {
        return std::nullopt;
    }
    return lastHandled_->changeCount == changeCount ? lastHandled_->clipId : 0;
}

void ClipboardKeeper::ownerVanished(qint64 changeCount) {
    if (const std::optional<int64_t> clipId = recordedClip(changeCount)) {
        serve(changeCount, *clipId);
        return;
    }
    // The copy may still be on its way into the history.
    vanished_ = changeCount;
}

void ClipboardKeeper::handOverRequested(qint64 changeCount) {
    if (const std::optional<int64_t> clipId = recordedClip(changeCount)) {
        pasteboard_.finishHandOver(changeCount, *clipId != 0);
        return;
    }
    // When the list is full, the oldest waiting request is answered no to make room.
    if (waitingHandOvers_.size() == maxWaitingHandOvers) {
        pasteboard_.finishHandOver(waitingHandOvers_.takeFirst(), false);
    }
    waitingHandOvers_.append(changeCount);
    // The owner waits for the answer: look at the clipboard now, not at the next poll.
    monitor_.poll();
}

void ClipboardKeeper::changeHandled(qint64 changeCount, qint64 clipId) {
    lastHandled_ = Handled{changeCount, clipId};
    while (!waitingHandOvers_.isEmpty() && waitingHandOvers_.first() <= changeCount) {
        const int64_t waiting = waitingHandOvers_.takeFirst();
        // The dereference holds a value because waiting <= changeCount and lastHandled_ was just
        // set.
        pasteboard_.finishHandOver(waiting, *recordedClip(waiting) != 0);
    }
    if (vanished_ && *vanished_ <= changeCount) {
        const int64_t vanished = *std::exchange(vanished_, std::nullopt);
        serve(vanished, *recordedClip(vanished));
    }
}

void ClipboardKeeper::serve(int64_t changeCount, int64_t clipId) {
    if (clipId == 0) {
        CaptureLog::debug([&] {
            return QStringLiteral("change %1 owner gone; it was not recorded, nothing kept")
                .arg(changeCount);
        });
        return;
    }
    // Only the clipboard of that change, still empty, and only while its clip is the newest.
    if (pasteboard_.changeCount() != changeCount) {
        return;
    }
    const Result<QList<ClipItem>> newest = store_.recent(1);
    if (!newest || newest->isEmpty() || newest->first().id != clipId) {
        return;
    }
    const Result<QList<ContentBlob>> contents = store_.contents(clipId);
    if (!contents || contents->isEmpty()) {
        return;
    }
    PasteboardWriter::write(*contents, pasteboard_);
    monitor_.setLastChangeCount(pasteboard_.changeCount());
    CaptureLog::debug([&] {
        return QStringLiteral("change %1 owner gone; clip id=%2 kept on the clipboard")
            .arg(changeCount)
            .arg(clipId);
    });
    emit kept(clipId);
}
