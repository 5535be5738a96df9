#pragma once

#include "platform/ClipboardTypeMapping.h"
#include "platform/wayland/WaylandClipboardLimits.h"
#include "platform/wayland/WaylandConnection.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

// A seat's clipboard through a data-control protocol: ext-data-control-v1 where the
// compositor offers it, else wlroots' zwlr_data_control_manager_v1 (version 2 at most). It
// sees every new selection without a window or focus, reads an offer's data through pipes
// and sets the selection from a source of its own. The primary selection is never touched.
// Everything but `bind` runs on the connection's thread.
class WaylandDataControl {
public:
    // Called on the connection's thread for every selection that the compositor announces
    // after `bind`, ours included, in order.
    using SelectionHandler = std::function<void()>;

    // Binds the data-control manager and the first seat of `connection` (before its thread
    // starts) and learns the selection as it is now. Null when the compositor offers neither
    // protocol or no seat.
    static std::unique_ptr<WaylandDataControl> bind(WaylandConnection& connection,
                                                    SelectionHandler onSelection,
                                                    const WaylandClipboardLimits& limits = {});
    virtual ~WaylandDataControl() = default;

    // "ext-data-control-v1" or "wlr-data-control-unstable-v1".
    virtual const char* protocolName() const = 0;

    // Increments with every selection announced; names the offer a read works on.
    uint64_t selectionSerial() const { return serial_; }

    // The MIME types of the current selection, in the owner's order; empty when the
    // clipboard is empty.
    QList<QByteArray> selectionTypes() const { return types_; }

    // Asks the owner of selection `serial` to write `mimeType` into `fd`, which the caller
    // then closes. False when another selection replaced it since.
    virtual bool receive(uint64_t serial, const QByteArray& mimeType, int fd) = 0;

    // Makes a source serving `targets` the selection (an empty list clears the clipboard).
    // The compositor announces it back as a new selection.
    virtual void setSelection(const QList<ClipboardTypeMapping::ServedTarget>& targets) = 0;

protected:
    WaylandDataControl(WaylandConnection& connection, SelectionHandler onSelection,
                       const WaylandClipboardLimits& limits)
        : connection_(connection), onSelection_(std::move(onSelection)), limits_(limits) {}

    // Records a new selection listing `types`, and tells the handler.
    void selectionAnnounced(QList<QByteArray> types);
    // Writes the data served as `mimeType` into `fd` without blocking, in chunks, then closes
    // `fd`; closes it at once when nothing is served under that type.
    void serve(const std::shared_ptr<const QList<ClipboardTypeMapping::ServedTarget>>& targets,
               const QByteArray& mimeType, int fd);

    WaylandConnection& connection_;

private:
    SelectionHandler onSelection_;
    WaylandClipboardLimits limits_;
    uint64_t serial_ = 0;
    QList<QByteArray> types_;
    qsizetype activeTransfers_ = 0;
};
