/*
 * Implements data-control clipboard access once as a template, instantiated for two protocols
 * whose traits structs map the same calls onto each protocol's generated functions. `bind` tries
 * ext first, falls back to wlr, and a round trip then delivers the current selection. Offers
 * arrive as a data_offer, then their types, then a selection event that moves the collected types
 * out of `pendingOffers_` into the base class and bumps the serial. Our own selection is a source
 * kept in `sources_` until cancelled, and each send request is written in chunks through a
 * connection watch within the `WaylandClipboardLimits`.
 */
#include "platform/wayland/WaylandDataControl.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <csignal>

namespace {

// The requests and listener types of one data-control protocol; both have the same shape.
struct ExtProtocol {
    using Manager = ext_data_control_manager_v1;
    using Device = ext_data_control_device_v1;
    using Offer = ext_data_control_offer_v1;
    using Source = ext_data_control_source_v1;
    using DeviceListener = ext_data_control_device_v1_listener;
    using OfferListener = ext_data_control_offer_v1_listener;
    using SourceListener = ext_data_control_source_v1_listener;
    static constexpr const char* kName = "ext-data-control-v1";
    // Highest version bound; `WaylandConnection::bind` lowers it to what the compositor announced.
    static constexpr uint32_t kMaxVersion = 1;
    static const wl_interface* managerInterface() { return &ext_data_control_manager_v1_interface; }
    static Device* getDevice(Manager* m, wl_seat* s) {
        return ext_data_control_manager_v1_get_data_device(m, s);
    }
    static Source* createSource(Manager* m) {
        return ext_data_control_manager_v1_create_data_source(m);
    }
    static void destroy(Manager* m) { ext_data_control_manager_v1_destroy(m); }
    static void destroy(Device* d) { ext_data_control_device_v1_destroy(d); }
    static void destroy(Offer* o) { ext_data_control_offer_v1_destroy(o); }
    static void destroy(Source* s) { ext_data_control_source_v1_destroy(s); }
    static void addListener(Device* d, const DeviceListener* l, void* data) {
        ext_data_control_device_v1_add_listener(d, l, data);
    }
    static void addListener(Offer* o, const OfferListener* l, void* data) {
        ext_data_control_offer_v1_add_listener(o, l, data);
    }
    static void addListener(Source* s, const SourceListener* l, void* data) {
        ext_data_control_source_v1_add_listener(s, l, data);
    }
    static void setSelection(Device* d, Source* s) {
        ext_data_control_device_v1_set_selection(d, s);
    }
    // `mime` must be NUL-terminated; the callers pass a QByteArray's constData, which is.
    static void offer(Source* s, const char* mime) { ext_data_control_source_v1_offer(s, mime); }
    static void receive(Offer* o, const char* mime, int fd) {
        ext_data_control_offer_v1_receive(o, mime, fd);
    }
};

// Same members as `ExtProtocol`, so `DataControl` compiles unchanged for the wlroots protocol.
struct WlrProtocol {
    using Manager = zwlr_data_control_manager_v1;
    using Device = zwlr_data_control_device_v1;
    using Offer = zwlr_data_control_offer_v1;
    using Source = zwlr_data_control_source_v1;
    using DeviceListener = zwlr_data_control_device_v1_listener;
    using OfferListener = zwlr_data_control_offer_v1_listener;
    using SourceListener = zwlr_data_control_source_v1_listener;
    static constexpr const char* kName = "wlr-data-control-unstable-v1";
    static constexpr uint32_t kMaxVersion = 2;
    static const wl_interface* managerInterface() {
        return &zwlr_data_control_manager_v1_interface;
    }
    static Device* getDevice(Manager* m, wl_seat* s) {
        return zwlr_data_control_manager_v1_get_data_device(m, s);
    }
    static Source* createSource(Manager* m) {
        return zwlr_data_control_manager_v1_create_data_source(m);
    }
    static void destroy(Manager* m) { zwlr_data_control_manager_v1_destroy(m); }
    static void destroy(Device* d) { zwlr_data_control_device_v1_destroy(d); }
    static void destroy(Offer* o) { zwlr_data_control_offer_v1_destroy(o); }
    static void destroy(Source* s) { zwlr_data_control_source_v1_destroy(s); }
    static void addListener(Device* d, const DeviceListener* l, void* data) {
        zwlr_data_control_device_v1_add_listener(d, l, data);
    }
    static void addListener(Offer* o, const OfferListener* l, void* data) {
        zwlr_data_control_offer_v1_add_listener(o, l, data);
    }
    static void addListener(Source* s, const SourceListener* l, void* data) {
        zwlr_data_control_source_v1_add_listener(s, l, data);
    }
    static void setSelection(Device* d, Source* s) {
        zwlr_data_control_device_v1_set_selection(d, s);
    }
    static void offer(Source* s, const char* mime) { zwlr_data_control_source_v1_offer(s, mime); }
    static void receive(Offer* o, const char* mime, int fd) {
        zwlr_data_control_offer_v1_receive(o, mime, fd);
    }
};

using Targets = QList<ClipboardTypeMapping::ServedTarget>;

template <typename P>
class DataControl final : public WaylandDataControl {
public:
    // The device is requested here; its first events, including the current selection, only arrive
    // in the round trip that `WaylandDataControl::bind` makes after construction.
    DataControl(WaylandConnection& connection, SelectionHandler onSelection,
                const WaylandClipboardLimits& limits, typename P::Manager* manager, wl_seat* seat)
        : WaylandDataControl(connection, std::move(onSelection), limits),
          manager_(manager),
          seat_(seat),
          device_(P::getDevice(manager, seat)) {
        // One static listener table for all instances; each device reaches its own object through
        // the data pointer.
        static const typename P::DeviceListener listener = {
            .data_offer = &DataControl::onDataOffer,
            .selection = &DataControl::onSelection,
            .finished = &DataControl::onFinished,
            .primary_selection = &DataControl::onPrimarySelection,
        };
        P::addListener(device_, &listener, this);
    }

    ~DataControl() override {
        // Offers never followed by a selection event are still live protocol objects and are
        // destroyed here; like the rest, this runs on the connection thread or after `stop`.
        for (auto it = pendingOffers_.begin(); it != pendingOffers_.end(); ++it) {
            P::destroy(it.key());
        }
        if (selection_) {
            P::destroy(selection_);
        }
        for (auto it = sources_.begin(); it != sources_.end(); ++it) {
            P::destroy(it.key());
        }
        if (device_) {
            P::destroy(device_);
        }
        // The manager and seat were bound in `bindProtocol` and belong to this object.
        P::destroy(manager_);
        wl_seat_destroy(seat_);
    }

    const char* protocolName() const override { return P::kName; }

    bool receive(uint64_t serial, const QByteArray& mimeType, int fd) override {
        // A differing serial means a newer selection replaced the one the caller saw; a cleared
        // selection (null offer) is refused as well.
        if (serial != selectionSerial() || !selection_) {
            return false;
        }
        P::receive(selection_, mimeType.constData(), fd);
        // Flushed at once so the owner gets the request before the caller starts reading `fd`.
        wl_display_flush(connection_.display());
        return true;
    }

    void setSelection(const Targets& targets) override {
        // After `finished` there is no device, and setting the selection does nothing.
        if (!device_) {
            return;
        }
        if (targets.isEmpty()) {
            P::setSelection(device_, nullptr);
            return;
        }
        typename P::Source* source = P::createSource(manager_);
        static const typename P::SourceListener listener = {
            .send = &DataControl::onSend,
            .cancelled = &DataControl::onCancelled,
        };
        P::addListener(source, &listener, this);
        // All types are offered before the source becomes the selection.
        for (const ClipboardTypeMapping::ServedTarget& target : targets) {
            P::offer(source, target.name.constData());
        }
        // The targets are shared with every transfer `serve` starts, so a transfer keeps its data
        // after the source is cancelled and removed.
        sources_.insert(source, std::make_shared<const Targets>(targets));
        // The compositor announces this source back through `onSelection`, which bumps the serial
        // like any other copy.
        P::setSelection(device_, source);
    }

private:
    static DataControl* self(void* data) { return static_cast<DataControl*>(data); }

    static void onDataOffer(void* data, typename P::Device*, typename P::Offer* offer) {
        // The listener is attached before the offer is recorded; its type events come before the
        // selection event that names this offer.
        static const typename P::OfferListener listener = {.offer = &DataControl::onOfferType};
        P::addListener(offer, &listener, data);
        self(data)->pendingOffers_.insert(offer, {});
    }

    // An owner listing more types, longer names or the same name again gets them ignored;
    // a repeated name costs one lookup, however many times it comes.
    static void onOfferType(void* data, typename P::Offer* offer, const char* mimeType) {
        // Type events for an offer no longer pending, already taken by a selection, are ignored.
        auto it = self(data)->pendingOffers_.find(offer);
        // Reads at most one byte past the limit, so a name longer than the limit measures limit +
        // 1 and is rejected below without scanning the rest.
        const QByteArray type(mimeType,
                              qstrnlen(mimeType, ClipboardTypeMapping::maxTargetNameBytes + 1));
        if (it == self(data)->pendingOffers_.end() ||
            it->types.size() >= ClipboardTypeMapping::maxTargets ||
            type.size() > ClipboardTypeMapping::maxTargetNameBytes || it->seen.contains(type)) {
            return;
        }
        it->seen.insert(type);
        it->types.append(type);
    }

    static void onSelection(void* data, typename P::Device*, typename P::Offer* offer) {
        DataControl* control = self(data);
        // Only one offer is kept; later `receive` calls for the old serial are refused by the
        // serial check.
        if (control->selection_) {
            P::destroy(control->selection_);
        }
        control->selection_ = offer;
        // `take` removes the offer from the pending map; a null offer means an empty clipboard and
        // announces no types.
        control->selectionAnnounced(offer ? control->pendingOffers_.take(offer).types
                                          : QList<QByteArray>{});
    }

    static void onPrimarySelection(void* data, typename P::Device*, typename P::Offer* offer) {
        if (offer) {
            // Primary-selection offers are destroyed as soon as they are named, never read.
            self(data)->pendingOffers_.remove(offer);
            P::destroy(offer);
        }
    }

    static void onFinished(void* data, typename P::Device* device) {
        // Nulling `device_` makes `setSelection` and the destructor skip the destroyed device.
        P::destroy(device);
        self(data)->device_ = nullptr;
    }

    static void onSend(void* data, typename P::Source* source, const char* mimeType, int fd) {
        DataControl* control = self(data);
        const auto targets = control->sources_.value(source);
        // An unknown source yields a null pointer; closing the fd gives the reader end of data at
        // once.
        if (!targets) {
            close(fd);
            return;
        }
        control->serve(targets, QByteArray(mimeType), fd);
    }

    static void onCancelled(void* data, typename P::Source* source) {
        // Cancelled when another selection replaced ours; transfers already running keep their
        // shared targets.
        self(data)->sources_.remove(source);
        P::destroy(source);
    }

    typename P::Manager* manager_;
    wl_seat* seat_;
    typename P::Device* device_;
    typename P::Offer* selection_ = nullptr;
    // The types one offer lists, in order, each once.
    struct OfferedTypes {
        QList<QByteArray> types;
        // Makes each duplicate check a hash lookup instead of a scan of `types`.
        QSet<QByteArray> seen;
    };
    // Offers announced whose selection event has not come yet, with the types they list.
    QHash<typename P::Offer*, OfferedTypes> pendingOffers_;
    // Our sources that still hold a selection, with what they serve.
    QHash<typename P::Source*, std::shared_ptr<const Targets>> sources_;
};

template <typename P>
std::unique_ptr<WaylandDataControl> bindProtocol(WaylandConnection& connection,
                                                 WaylandDataControl::SelectionHandler onSelection,
                                                 const WaylandClipboardLimits& limits) {
    auto* manager =
        static_cast<typename P::Manager*>(connection.bind(P::managerInterface(), P::kMaxVersion));
    if (!manager) {
        return nullptr;
    }
    // Version 1 suffices: the seat is only passed to get_data_device. Without a seat the manager
    // is released so it does not leak.
    auto* seat = static_cast<wl_seat*>(connection.bind(&wl_seat_interface, 1));
    if (!seat) {
        P::destroy(manager);
        return nullptr;
    }
    return std::make_unique<DataControl<P>>(connection, std::move(onSelection), limits, manager,
                                            seat);
}

}  // namespace

std::unique_ptr<WaylandDataControl> WaylandDataControl::bind(WaylandConnection& connection,
                                                             SelectionHandler onSelection,
                                                             const WaylandClipboardLimits& limits) {
    std::unique_ptr<WaylandDataControl> control =
        bindProtocol<ExtProtocol>(connection, onSelection, limits);
    if (!control) {
        control = bindProtocol<WlrProtocol>(connection, onSelection, limits);
    }
    // The round trip delivers the device's first events, including the current selection, before
    // the thread starts; a failure drops the control.
    if (control && !connection.roundTrip()) {
        return nullptr;
    }
    return control;
}

void WaylandDataControl::selectionAnnounced(QList<QByteArray> types) {
    // Bumped before the handler runs, so the handler sees the new serial together with the new
    // types.
    ++serial_;
    types_ = std::move(types);
    if (onSelection_) {
        onSelection_();
    }
}

void WaylandDataControl::serve(const std::shared_ptr<const Targets>& targets,
                               const QByteArray& mimeType, int fd) {
    // Matches the requested type by exact name; the first entry with that name is served.
    qsizetype index = -1;
    for (qsizetype i = 0; i < targets->size(); ++i) {
        if (targets->at(i).name == mimeType) {
            index = i;
            break;
        }
    }
    // A refusal closes the reader's pipe at once, which it sees as end of data: for an unknown
    // type, when `maxTransfers` are already running, or when the fd cannot be made non-blocking.
    if (index < 0 || activeTransfers_ >= limits_.maxTransfers ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return;
    }
    ++activeTransfers_;
    // Lives outside the lambda's own copy so each wake-up of this watch continues where the last
    // write stopped.
    auto offset = std::make_shared<qsizetype>(0);
    const qsizetype chunk = limits_.chunkBytes;
    connection_.watch(fd, POLLOUT, WaylandConnection::Clock::now() + limits_.transferTimeout,
                      [this, targets, index, fd, offset, chunk](short revents) {
                          const QByteArray& bytes = targets->at(index).data;
                          // A deadline call (0) or an error event without POLLOUT ends the
                          // transfer.
                          bool more = (revents & POLLOUT) && *offset < bytes.size();
                          if (more) {
                              // At most `chunkBytes` per wake-up: e.g. 200 KiB with 64 KiB chunks
                              // takes four wake-ups of 64, 64, 64 and 8 KiB.
                              const ssize_t written =
                                  write(fd, bytes.constData() + *offset,
                                        size_t(qMin(chunk, bytes.size() - *offset)));
                              if (written > 0) {
                                  *offset += written;
                              } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                                  more = false;
                              }
                              // Stops after the last byte; the close then gives the reader end of
                              // data.
                              more = more && *offset < bytes.size();
                          }
                          if (!more) {
                              close(fd);
                              // Decremented on every ending path, the deadline included, so the
                              // count matches the transfers still open.
                              --activeTransfers_;
                              // A reader that went away leaves a SIGPIPE pending on this thread,
                              // where it is blocked; take it so that it is never delivered.
                              sigset_t pipeSignal;
                              sigemptyset(&pipeSignal);
                              sigaddset(&pipeSignal, SIGPIPE);
                              const timespec now{0, 0};
                              sigtimedwait(&pipeSignal, nullptr, &now);
                          }
                          return more;
                      });
}
