/*
 * Acts as a tray manager on an X server through xcb. It interns atoms on demand and creates a 1x1
 * input-only window to own _NET_SYSTEM_TRAY_S0. It reads the owner afresh for each colour change,
 * so the property lands on whichever window holds the selection at that moment.
 */
#include "support/TrayManagerClient.h"

#include <array>
#include <cstdlib>
#include <cstring>

TrayManagerClient::TrayManagerClient(const QString& display)
    : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
    if (isConnected()) {
        // The first screen's root becomes the selection window's parent; on a failed connection
        // root_ stays XCB_NONE.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
}

TrayManagerClient::~TrayManagerClient() {
    xcb_disconnect(connection_);
}

bool TrayManagerClient::isConnected() const {
    return xcb_connection_has_error(connection_) == 0;
}

xcb_atom_t TrayManagerClient::atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    // A failed request gives a null reply, and the atom is then XCB_NONE.
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

bool TrayManagerClient::takeSelection() {
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection_, window_, atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
    // The owner query flushes the earlier requests and waits for the server, so the result shows
    // whether the selection was granted.
    return owner() == window_;
}

void TrayManagerClient::quit() {
    xcb_destroy_window(connection_, window_);
    window_ = XCB_NONE;
    xcb_flush(connection_);
}

xcb_window_t TrayManagerClient::owner() {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
    const xcb_window_t owner = reply != nullptr ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

bool TrayManagerClient::setColors(const QList<QColor>& colors) {
    const xcb_window_t tray = owner();
    if (tray == XCB_NONE) {
        return false;
    }
    // Twelve cardinals, three per colour for four colours. They start at zero, so missing colours
    // are black, and colours past the fourth are ignored. For example, pure red as the first
    // colour gives 65535, 0, 0.
    std::array<uint32_t, 12> values{};
    for (qsizetype i = 0; i < colors.size() && i < 4; ++i) {
        const QRgba64 rgba = colors[i].rgba64();
        values[size_t(i) * 3] = rgba.red();
        values[size_t(i) * 3 + 1] = rgba.green();
        values[size_t(i) * 3 + 2] = rgba.blue();
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, tray, atom("_NET_SYSTEM_TRAY_COLORS"),
                        XCB_ATOM_CARDINAL, 32, uint32_t(values.size()), values.data());
    xcb_flush(connection_);
    return true;
}

bool TrayManagerClient::removeColors() {
    const xcb_window_t tray = owner();
    if (tray == XCB_NONE) {
        return false;
    }
    xcb_delete_property(connection_, tray, atom("_NET_SYSTEM_TRAY_COLORS"));
    xcb_flush(connection_);
    return true;
}
