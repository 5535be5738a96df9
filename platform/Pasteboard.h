#pragma once

#include "core/Error.h"
#include "platform/PasteboardContents.h"
#include "platform/PasteboardItem.h"

#include <QList>
#include <QObject>
#include <cstdint>

// The system clipboard as the app sees it: a change counter, readable contents, and a
// clear-and-write of items. Implementations are thread-safe: `changeCount` and `read` may
// be called from any thread, `write` from the main thread.
class Pasteboard : public QObject {
    Q_OBJECT

public:
    // The code of the error `read` reports when the clipboard changed owner while it was
    // being read: nothing of the older copy is returned, and the caller reads again.
    static constexpr int kOwnerChangedDuringRead = 1;
    // The code of the error `read` reports when the owner did not answer in time.
    static constexpr int kOwnerTimedOut = 2;

    // Those two errors, as every implementation reports them.
    static Error ownerChangedDuringRead() {
        return Error(QStringLiteral("the clipboard changed while it was read"),
                     ErrorDomain::pasteboard, kOwnerChangedDuringRead);
    }
    static Error ownerTimedOut() {
        return Error(QStringLiteral("the clipboard owner did not answer in time"),
                     ErrorDomain::pasteboard, kOwnerTimedOut);
    }

    using QObject::QObject;
    ~Pasteboard() override = default;

    // Increments on every change of the clipboard's contents, including our own writes
    // (once per write, synchronously within `write`).
    virtual int64_t changeCount() const = 0;

    // Reads every declared type and every readable representation of every item, taking in
    // at most `maxBytes` of data: when the owner offers more, the read stops there and the
    // contents say so (`exceedsByteBudget`); nothing is allocated for bytes an owner only
    // announces. Runs on the calling thread and may take as long as the owner takes to
    // answer, within a bound; an owner that does not answer in time fails the whole read.
    // The contents' change count is the change they belong to.
    virtual Result<PasteboardContents> read(qsizetype maxBytes) = 0;

    // Replaces the clipboard's contents with `items`, in order (an empty list clears it).
    // Returns once the clipboard is ours and `changeCount` has moved.
    virtual void write(const QList<PasteboardItem>& items) = 0;

    // Starts answering the requests of clipboard owners that hand their clipboard over before
    // they exit (`handOverRequested`); false where the desktop has no such convention or
    // another program already answers them. On X11: the CLIPBOARD_MANAGER selection and its
    // SAVE_TARGETS requests. Main thread.
    virtual bool acceptHandOvers() { return false; }

    // Answers the hand-over requests made while the clipboard held change `changeCount`:
    // `kept` tells the owner that its contents are safe with us and it may exit. Any thread.
    virtual void finishHandOver(int64_t changeCount, bool kept) {
        Q_UNUSED(changeCount);
        Q_UNUSED(kept);
    }

    // Whether `changed` reports every change made by another program. Where it does not,
    // the only way to notice a change is to look at `changeCount` now and then.
    virtual bool reportsChanges() const { return false; }

signals:
    // `changeCount` moved to `changeCount` for a change made by another program (never for
    // our own writes). Emitted on the pasteboard's own thread the moment the change is
    // known, before any later change is counted, once per change and in order: a receiver
    // connects directly, must be thread-safe, and must return quickly, since the next
    // change waits for it. Only where `reportsChanges`.
    void changed(qint64 changeCount);

    // The program that owned the clipboard went away (exited, or closed the window that
    // owned it) while the clipboard held the contents of change `changeCount`: the
    // clipboard is empty now. Its emptying is not a change of its own: `changeCount` stays
    // until the next copy or write. Emitted on the main thread. A backend whose clipboard
    // outlives its owner never emits it; on Wayland, the destroyed selection source of the
    // current selection.
    void ownerVanished(qint64 changeCount);

    // After `acceptHandOvers`: the clipboard's owner, about to exit, asks that the contents
    // of change `changeCount` be kept. Every request is answered with `finishHandOver`;
    // unanswered ones are refused after a few seconds. Emitted on the main thread.
    void handOverRequested(qint64 changeCount);
};
