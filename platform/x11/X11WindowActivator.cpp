#include "platform/x11/X11WindowActivator.h"

#include "platform/x11/X11Connection.h"

#include <cstring>

namespace {

// _NET_ACTIVE_WINDOW's source indication for pagers and other tools acting for the user.
constexpr uint32_t kSourcePager = 2;

}  // namespace

Result<std::unique_ptr<X11WindowActivator>> X11WindowActivator::open(const QByteArray& display) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    const xcb_window_t clock = (*connection)->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (clock == XCB_WINDOW_NONE) {
        return std::unexpected(Error(QStringLiteral("x11: could not create a window")));
    }
    const int screen = (*connection)->screen();
    return std::unique_ptr<X11WindowActivator>(
        new X11WindowActivator(std::move(*connection), clock, screen));
}

X11WindowActivator::X11WindowActivator(std::unique_ptr<X11Connection> connection,
                                       xcb_window_t clock, int screen)
    : connection_(std::move(connection)), clock_(clock), screen_(screen) {}

X11WindowActivator::~X11WindowActivator() = default;

void X11WindowActivator::activate(uintptr_t window) {
    const auto target = static_cast<xcb_window_t>(window);
    const xcb_timestamp_t time = connection_->serverTime(clock_).value_or(XCB_CURRENT_TIME);
    xcb_connection_t* handle = connection_->handle();
    xcb_change_property(handle, XCB_PROP_MODE_REPLACE, target,
                        connection_->atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &time);
    if (hasWindowManager()) {
        sendActiveWindow(target, time);
    } else {
        xcb_set_input_focus(handle, XCB_INPUT_FOCUS_PARENT, target, time);
    }
    connection_->flush();
}

void X11WindowActivator::sendActiveWindow(xcb_window_t window, xcb_timestamp_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_->atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = kSourcePager;
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection_->handle(), 0, connection_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

bool X11WindowActivator::hasWindowManager() {
    const xcb_atom_t check = connection_->atom("_NET_SUPPORTING_WM_CHECK");
    const auto onRoot = connection_->property(connection_->root(), check, 1, false);
    if (!onRoot || onRoot->format != 32 || onRoot->bytes.size() < 4) {
        return false;
    }
    xcb_window_t child = 0;
    std::memcpy(&child, onRoot->bytes.constData(), sizeof child);
    const auto onChild = connection_->property(child, check, 1, false);
    return onChild && onChild->bytes == onRoot->bytes;
}

void X11WindowActivator::keepOnEveryDesktop(uintptr_t window) {
    const auto target = static_cast<xcb_window_t>(window);
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_connection_t* handle = connection_->handle();
    xcb_change_property(handle, XCB_PROP_MODE_REPLACE, target, connection_->atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const QList<xcb_atom_t> states =
        connection_->atoms({"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"});
    xcb_change_property(handle, XCB_PROP_MODE_REPLACE, target, connection_->atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.constData());
    connection_->flush();
}

bool X11WindowActivator::hasCompositor() {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen_);
    const auto owner = connection_->selectionOwner(connection_->atom(name));
    return owner && *owner != XCB_WINDOW_NONE;
}
