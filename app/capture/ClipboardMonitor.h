#pragma once

#include "app/common/Clock.h"
#include "app/common/SerialQueue.h"
#include "app/ocr/ImageOCR.h"
#include "core/ContentBlob.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class HistoryStore;
class Pasteboard;
class Workspace;
struct PasteboardContents;

// The capture engine. It notes every change of the clipboard the moment it learns of it:
// where the clipboard reports its changes, on the clipboard's own thread as each change is
// reported (so no view or busy main thread can make it miss one), elsewhere by looking at
// the change counter every `pollInterval` on the main thread. Noting a change takes its
// count, its source (the workspace's `clipboardSource`: the app that owns the clipboard where
// the desktop tells, else the front app) and the pause flag, and queues its read, in one step.
// The exclusions apply to that source; a copy whose source the desktop could not tell while
// a password manager the exclusions name was running counts as that password manager's.
// For every change noted it reads the clipboard on its read queue; then, on its record
// queue and in the same order, it asks the capture policy of that moment whether the copy
// may be kept, records it (a repeated copy moves to the top), applies retention and announces
// historyDidChange; a new image clip then goes on to text recognition on the recognition queue.
// A change is read only while it is the clipboard's newest, and what a read returns is kept
// only when it belongs to that change: the source noted for a change never names another
// copy (a password manager's copy landing while an earlier read waits is never recorded
// under the app of the earlier change).
// Every decision is traced (CaptureLog); skips and failures also go to the system log
// (brimwell.monitor). Nothing is reported to the caller: a copy that cannot be read or recorded is
// dropped and the next one is handled normally.
//
// The collaborators must outlive the monitor; the workspace must answer `clipboardSource`
// (and, when that is unknown, `runningApplications`) on any thread. Its own state (the pause flag,
// the last change count) may be read and set from any thread; the queued work never touches it.
class ClipboardMonitor : public QObject {
    Q_OBJECT

public:
    // Recognises the text in a new image clip's representations; none when there is none.
    using TextRecognizer = std::function<std::optional<QString>(const QList<ContentBlob>&)>;

    // How often the change counter is looked at when the clipboard says nothing.
    static constexpr std::chrono::milliseconds pollInterval{500};
    // How many reads one change gets when other copies keep landing while it is read.
    static constexpr int maxReadAttempts = 3;
    // How much more than the size cap one read takes in before it stops: room for the
    // targets that are read but not kept, so that a copy at the cap is still read whole.
    static constexpr qsizetype readByteSlack = qsizetype{64} << 10;

    // Creates the queues and takes the clipboard's current change count as seen, so that
    // what is on the clipboard at creation is never recorded. Starts nothing.
    ClipboardMonitor(HistoryStore& store, Pasteboard& pasteboard, Workspace& workspace,
                     AppSettings& settings,
                     TextRecognizer recognizeText = &ImageOCR::recognizedText,
                     Clock clock = Clock(), QObject* parent = nullptr);
    // Stops both queues: work already queued is dropped, work under way finishes first.
    ~ClipboardMonitor() override;

    // Starts watching: through the clipboard's own reports where it makes them (no timer
    // then, nothing wakes up while the clipboard is idle), else a poll every `pollInterval`.
    // Looks once at once, for a change made since creation. A second call does nothing;
    // nothing stops it. Main thread.
    void start();

    // One look at the change counter. When it moved, the change is noted as every change
    // is: consumed (also when it turns out not to be recorded), its source taken, and the read and
    // record queued with the pause flag of this moment. Any thread.
    void poll();

    // The clipboard that is watched; the paster writes to it.
    Pasteboard& pasteboard() const { return pasteboard_; }

    // The change count last noted. The paster sets it right after its own write, so that
    // its write is not recorded as a copy where the clipboard cannot tell our writes from
    // other programs' changes; it never moves back, so a copy noted meanwhile stays noted.
    int64_t lastChangeCount() const;
    void setLastChangeCount(int64_t count);

    // While paused every change is still consumed and traced, but skipped; resuming never
    // records a change made while paused. Every monitor starts unpaused.
    bool isPaused() const;
    void setPaused(bool paused);

    // Blocks until every read and recognition queued so far has finished. For tests and
    // tools; main thread.
    void waitUntilIdle();

    // The representations of `contents`: every type with data (empty data counts) of every
    // item, in item order and then in the item's own order, each with its item's number.
    static QList<ContentBlob> readBlobs(const PasteboardContents& contents);

signals:
    // Change `changeCount` was dealt with: recorded as the clip `clipId` (a repeated copy
    // too, moved to the top), or not recorded at all when `clipId` is 0 (paused, skipped,
    // unreadable, failed). Main thread, in the order of the changes; a change that a later
    // poll passed over before it was seen gets none.
    void changeHandled(qint64 changeCount, qint64 clipId);

private:
    struct Change;
    struct Worker;

    Pasteboard& pasteboard_;
    bool started_ = false;
    // The noting of changes and what the queued work uses, shared with the clipboard's
    // thread and the queues, so that neither ever reaches a monitor that is gone.
    std::shared_ptr<Worker> worker_;
    // Declared in this order so that the read queue stops first, then the record queue: a
    // read under way while the monitor goes may still queue its record, and a record its
    // recognition, which are then dropped.
    SerialQueue ocrQueue_;
    SerialQueue recordQueue_;
    SerialQueue readQueue_;
};
