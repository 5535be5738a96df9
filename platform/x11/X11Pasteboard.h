#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11SelectionReader.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class X11ClipboardManager;
class X11ClipboardWatcher;
class X11SelectionOwner;

// The CLIPBOARD selection of an X display as a Pasteboard. The change counter moves on
// every owner change that XFixes reports, and synchronously within `write` for our own
// writes (whose owner change is then not counted again). Each `read` runs on the calling
// thread over a connection that no other read uses at the same time (the last read's, kept
// for the next one, or a new one); each `write` serves the new contents from a thread of
// its own until another client takes the selection.
class X11Pasteboard final : public Pasteboard {
    Q_OBJECT

public:
    // Connects to `display` (empty: $DISPLAY) and starts counting changes. Fails when the
    // display cannot be reached or lacks XFixes.
    static Result<std::unique_ptr<X11Pasteboard>> create(
        const QByteArray& display = {}, const X11SelectionReader::Limits& limits = {});
    // Stops watching and serving; a selection we still own goes away with us.
    ~X11Pasteboard() override;

    int64_t changeCount() const override;
    // Fails with kOwnerTimedOut when the owner does not answer any of its requests in time,
    // with kOwnerChangedDuringRead when another copy landed while reading (or just before,
    // and was not counted yet; a read stops waiting for its owner the moment another copy
    // lands), and when the owner breaks off a transfer. Never reads more
    // than the limits' `maxTotalBytes`, however large `maxBytes` is.
    Result<PasteboardContents> read(qsizetype maxBytes) override;
    void write(const QList<PasteboardItem>& items) override;
    // Takes the CLIPBOARD_MANAGER selection unless another client holds it.
    bool acceptHandOvers() override;
    void finishHandOver(int64_t changeCount, bool kept) override;
    // Every owner change XFixes reports but our own writes, from the watcher's thread.
    bool reportsChanges() const override { return true; }

    // Blocks until the contents of our last write are no longer ours to serve (another
    // client took the selection); returns at once when we serve nothing. Lets a process
    // that only exists to hand over a clip stay until it is no longer needed.
    void waitUntilSelectionLost();

    // True while the clipboard holds the contents of one of our writes: its owner took the
    // selection and no other client has taken it since. False after a write that cleared
    // the clipboard or lost the race for it to another client; a write whose owner could
    // not be made at all (no connection) changes nothing.
    bool ownsSelection() const;

    // The window that owned the selection at change `changeCount`, as the server reported it
    // with that change (XCB_WINDOW_NONE once that owner went away); none when the clipboard
    // has moved past that change or no change was seen yet. Any thread; within `changed`,
    // the owner of the change reported.
    std::optional<xcb_window_t> ownerOfChange(int64_t changeCount) const;

private:
    X11Pasteboard(QByteArray display, const X11SelectionReader::Limits& limits);
    void ownerChanged(xcb_window_t owner, xcb_timestamp_t selectionTime, bool ownerGone);
    // The change count with the owner of the selection at that count, when known.
    std::pair<int64_t, std::optional<xcb_window_t>> countedChange() const;
    // A reader started with `limits`: the idle one restarted, else a new one.
    Result<std::unique_ptr<X11SelectionReader>> takeReader(
        const X11SelectionReader::Limits& limits);
    // Hands a finished reader back to be the idle one (deletes it when there is one already).
    struct ReaderReturn {
        X11Pasteboard* pasteboard;
        void operator()(X11SelectionReader* reader) const;
    };

    const QByteArray display_;
    const X11SelectionReader::Limits limits_;
    std::atomic<int64_t> changeCount_{0};
    mutable std::mutex mutex_;
    // Owner changes made by our writes and already counted, not yet seen from XFixes.
    QList<std::pair<xcb_window_t, xcb_timestamp_t>> ownChanges_;
    // The selection's owner as of the last change counted or made here; unknown until the
    // first one.
    std::optional<xcb_window_t> countedOwner_;
    std::shared_ptr<X11SelectionOwner> owner_;
    // The reader of the last read, kept so that the next one needs no new connection.
    std::mutex readerMutex_;
    std::unique_ptr<X11SelectionReader> idleReader_;
    std::unique_ptr<X11ClipboardWatcher> watcher_;
    std::unique_ptr<X11ClipboardManager> manager_;
};
