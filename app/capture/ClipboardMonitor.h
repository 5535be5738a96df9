#pragma once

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
class QTimer;
class Workspace;
struct PasteboardContents;

// The capture engine. It watches the clipboard's change counter on the main thread, and
// for every change it notices it reads the clipboard on its read queue; then, on its record
// queue and in the same order, it asks the capture policy of that moment whether the copy
// may be kept, records it (a repeated copy moves to the top), applies retention and announces
// historyDidChange; a new image clip then goes on to text recognition on the recognition queue.
// Every decision is traced (CaptureLog); skips and failures also go to the system log
// (brimwell.monitor). Nothing is reported to the caller: a copy that cannot be read or recorded is
// dropped and the next one is handled normally.
//
// The collaborators must outlive the monitor. Its own state (the pause flag, the last
// change count) belongs to the main thread; the queued work never touches it.
class ClipboardMonitor : public QObject {
    Q_OBJECT

public:
    // Recognises the text in a new image clip's representations; none when there is none.
    using TextRecognizer = std::function<std::optional<QString>(const QList<ContentBlob>&)>;

    // How often the change counter is looked at when the clipboard says nothing.
    static constexpr std::chrono::milliseconds pollInterval{500};
    // How many reads one change gets when other copies keep landing while it is read.
    static constexpr int maxReadAttempts = 3;

    // Creates the queues and takes the clipboard's current change count as seen, so that
    // what is on the clipboard at creation is never recorded. Starts nothing.
    ClipboardMonitor(HistoryStore& store, Pasteboard& pasteboard, Workspace& workspace,
                     AppSettings& settings,
                     TextRecognizer recognizeText = &ImageOCR::recognizedText,
                     QObject* parent = nullptr);
    // Stops both queues: work already queued is dropped, work under way finishes first.
    ~ClipboardMonitor() override;

    // Starts watching: a poll every `pollInterval`, and one at once whenever the clipboard
    // reports a change. A second call does nothing; nothing stops it.
    void start();

    // One look at the change counter. When it moved, the change is consumed (also when it
    // turns out not to be recorded), the front app is noted as its source, and the read
    // and record is queued with the pause flag of this moment. Main thread.
    void poll();

    // The clipboard that is watched; the paster writes to it.
    Pasteboard& pasteboard() const { return pasteboard_; }

    // The change count last seen. The paster sets it right after its own write, in the
    // same main-thread step, so that its write is not recorded as a copy.
    int64_t lastChangeCount() const { return lastChangeCount_; }
    void setLastChangeCount(int64_t count) { lastChangeCount_ = count; }

    // While paused every change is still consumed and traced, but skipped; resuming never
    // records a change made while paused. Every monitor starts unpaused.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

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
    Workspace& workspace_;
    QTimer* timer_ = nullptr;
    int64_t lastChangeCount_ = 0;
    bool paused_ = false;
    // What the queued work uses, shared with it; it holds no state of the monitor's.
    std::shared_ptr<Worker> worker_;
    // Declared in this order so that the read queue stops first, then the record queue: a
    // read under way while the monitor goes may still queue its record, and a record its
    // recognition, which are then dropped.
    SerialQueue ocrQueue_;
    SerialQueue recordQueue_;
    SerialQueue readQueue_;
};
