#pragma once

#include "platform/Pasteboard.h"
#include "platform/wayland/WaylandDataControl.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class WaylandConnection;

// The clipboard of a Wayland seat as a Pasteboard, through a data-control protocol on a
// connection and thread of its own, so that it sees every copy without a window or focus
// and nothing it does blocks the main thread. The change counter moves on every selection
// the compositor announces, and synchronously within `write` for our own writes (whose
// announcement, recognised by its place in the order and the types it lists, is then not
// counted again). The selection is the same MIME types as X11's
// targets, mapped to stored types by ClipboardTypeMapping. The primary selection is left
// alone.
class WaylandPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    // Connects to `socket` (empty: $WAYLAND_DISPLAY) and starts counting changes. Fails when
    // no compositor answers or it offers no data-control protocol.
    static Result<std::unique_ptr<WaylandPasteboard>> create(
        const QByteArray& socket = {}, const WaylandClipboardLimits& limits = {});
    // Stops watching and serving; a selection we still own goes away with us.
    ~WaylandPasteboard() override;

    int64_t changeCount() const override;
    // Reads the current selection's types through pipes from its owner. When the
    // password-manager hint is offered it is read first, and a hint that says "secret" or
    // cannot be read makes the contents the concealed marker alone: nothing else is read.
    // Takes in at most `maxBytes` (and the limits' own bound); past it the read stops and
    // says so. Fails with kOwnerTimedOut when the owner stops answering, with
    // kOwnerChangedDuringRead when another copy landed while reading, and when the
    // connection to the compositor is gone.
    // A read stops waiting for its owner the moment a newer selection is announced.
    Result<PasteboardContents> read(qsizetype maxBytes) override;
    // Serves `items` under every MIME type of their families from a source of our own.
    void write(const QList<PasteboardItem>& items) override;

    // Every selection the compositor announces but our own, from the connection's thread.
    bool reportsChanges() const override { return true; }

    // The data-control protocol in use ("ext-data-control-v1", ...).
    QString protocolName() const;

private:
    WaylandPasteboard(std::unique_ptr<WaylandConnection> connection,
                      const WaylandClipboardLimits& limits);
    void selectionAnnounced();

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<WaylandDataControl> control_;
    const WaylandClipboardLimits limits_;
    std::atomic<int64_t> changeCount_{0};
    // The types of our own selections whose announcements are still to come, oldest first;
    // the connection's thread only.
    QList<QList<QByteArray>> pendingOwnSelections_;
    // Whether the clipboard is empty once every announcement still to come has arrived.
    bool selectionEmpty_ = true;
    // The signals of the reads under way, told of every newer selection.
    std::mutex readsMutex_;
    QList<int> readSignals_;
};
