#pragma once

#include <QList>
#include <QObject>
#include <cstdint>
#include <optional>

class ClipboardMonitor;
class HistoryStore;
class Pasteboard;

// Keeps the clipboard alive when the program that owned it goes away (on X11 the clipboard
// lives only as long as its owner): when the vanished contents are exactly what the newest
// clip was recorded from, it puts that clip back on the clipboard as it was stored, taking
// the write's change as seen so that the monitor does not record it again. A copy that was
// not recorded (concealed, from an excluded app, paused, too large) is never served, even
// when an older clip is the newest. It also answers owners that hand their clipboard over
// before exiting: yes once their copy is recorded, no when it is not.
//
// Main thread; the collaborators must outlive the keeper.
class ClipboardKeeper : public QObject {
    Q_OBJECT

public:
    // Hand-over requests waiting for their change to be dealt with; more are refused.
    static constexpr int maxWaitingHandOvers = 16;

    ClipboardKeeper(Pasteboard& pasteboard, HistoryStore& store, ClipboardMonitor& monitor,
                    QObject* parent = nullptr);

    // Starts listening and takes on the answering of hand-over requests where the desktop
    // lets us. A second call does nothing.
    void start();

signals:
    // The clip `clipId` was put back on the clipboard after its owner went away.
    void kept(qint64 clipId);

private:
    struct Handled {
        int64_t changeCount = 0;
        int64_t clipId = 0;  // 0: not recorded
    };

    void ownerVanished(qint64 changeCount);
    void handOverRequested(qint64 changeCount);
    void changeHandled(qint64 changeCount, qint64 clipId);
    // The clip change `changeCount` was recorded as, when the monitor has dealt with it;
    // 0 when it was not recorded or a later change was dealt with instead.
    std::optional<int64_t> recordedClip(int64_t changeCount) const;
    void serve(int64_t changeCount, int64_t clipId);

    Pasteboard& pasteboard_;
    HistoryStore& store_;
    ClipboardMonitor& monitor_;
    bool started_ = false;
    std::optional<Handled> lastHandled_;
    // A vanished change the monitor had not dealt with yet.
    std::optional<int64_t> vanished_;
    // The changes of hand-over requests the monitor had not dealt with yet, oldest first.
    QList<int64_t> waitingHandOvers_;
};
