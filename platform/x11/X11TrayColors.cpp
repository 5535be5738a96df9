#include "platform/x11/X11TrayColors.h"

#include <xcb/xfixes.h>
#include <QSocketNotifier>
#include <array>
#include <cstring>

namespace {

// Normal, error, warning and success, each as red, green and blue.
constexpr uint32_t kColorUnits = 12;

}  // namespace

Result<std::unique_ptr<X11TrayColors>> X11TrayColors::open(const QByteArray& display,
                                                           QObject* parent) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<X11TrayColors> colors(new X11TrayColors(std::move(*connection), parent));
    if (!colors->watch()) {
        return std::unexpected(Error(QStringLiteral(
            "cannot follow the system tray: the X server lacks XFixes or refused a window")));
    }
    colors->refresh();
    return colors;
}

X11TrayColors::X11TrayColors(std::unique_ptr<X11Connection> connection, QObject* parent)
    : TrayColors(parent), connection_(std::move(connection)) {}

X11TrayColors::~X11TrayColors() = default;

bool X11TrayColors::watch() {
    if (!connection_->enableXFixes()) {
        return false;
    }
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(connection_->screen());
    const QList<xcb_atom_t> atoms = connection_->atoms({name, "_NET_SYSTEM_TRAY_COLORS"});
    selection_ = atoms.value(0);
    colorsAtom_ = atoms.value(1);
    const xcb_window_t window = connection_->createWindow(0);
    if (window == XCB_NONE || !connection_->watchOwnerChanges(window, selection_)) {
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->handle()),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11TrayColors::readEvents);
    return true;
}

void X11TrayColors::readEvents() {
    bool stale = false;
    while (X11Event event{xcb_poll_for_event(connection_->handle())}) {
        if (connection_->isOwnerChange(*event)) {
            stale = true;
        } else if (x11EventCode(*event) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            stale = stale || (notify->window == manager_ && notify->atom == colorsAtom_);
        }
    }
    if (stale) {
        refresh();
    }
}

void X11TrayColors::refresh() {
    xcb_connection_t* connection = connection_->handle();
    const xcb_window_t owner = connection_->selectionOwner(selection_).value_or(XCB_NONE);
    if (owner != manager_ && owner != XCB_NONE) {
        // Asked before the read, so a change right after the read is still announced. A
        // manager that is gone already fails the request, and its successor's owner change
        // follows.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &mask);
    }
    manager_ = owner;
    const std::optional<QColor> normal = readNormalColor();
    // The replies waited for may have brought events that the socket will not announce again.
    QMetaObject::invokeMethod(this, &X11TrayColors::readEvents, Qt::QueuedConnection);
    if (normal != normal_) {
        normal_ = normal;
        emit changed();
    }
}

std::optional<QColor> X11TrayColors::readNormalColor() {
    if (manager_ == XCB_NONE) {
        return std::nullopt;
    }
    const std::optional<X11Property> property =
        connection_->property(manager_, colorsAtom_, kColorUnits, false);
    if (!property || property->type != XCB_ATOM_CARDINAL || property->format != 32 ||
        property->bytes.size() < qsizetype(3 * sizeof(uint32_t))) {
        return std::nullopt;
    }
    std::array<uint32_t, 3> rgb{};
    std::memcpy(rgb.data(), property->bytes.constData(), sizeof rgb);
    return QColor::fromRgba64(uint16_t(rgb[0]), uint16_t(rgb[1]), uint16_t(rgb[2]));
}
