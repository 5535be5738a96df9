/*
 * Provides the test client declared in X11TestApp.h over one xcb connection, opened in the
 * constructor and closed in the destructor; every method sends its requests on that connection.
 * Methods that change server state end with sync(), a round trip that returns only after the
 * server has handled them, so other clients such as the code under test or xdotool already see the
 * change. atom() interns names on demand, one round trip each, and setText() uses it to write
 * 8-bit properties. takeKeyEvents() syncs and then drains the event queue, so it returns the key
 * events caused by requests handled before the call.
 */
#include "X11TestApp.h"

#include "platform/x11/X11Reply.h"
#include "support/PeerProgram.h"

#include <cstring>

// root_ is read from the first screen in the connection setup. If the connection fails, root_
// stays XCB_WINDOW_NONE and isConnected() reports false.
X11TestApp::X11TestApp(const QString& display) : display_(display) {
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    connection_ = xcb_connect(name.constData(), &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error is checked before
    // the setup is read.
    if (xcb_connection_has_error(connection_) == 0) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
}

// xcb_disconnect also frees a connection that failed, so no check is needed here.
X11TestApp::~X11TestApp() {
    xcb_disconnect(connection_);
}

bool X11TestApp::isConnected() const {
    return xcb_connection_has_error(connection_) == 0;
}

// The window is 200 x 150 at (10, 10) on the root and selects only key press and release events,
// which takeKeyEvents() later reads. Each empty trait leaves its property unset, so tests can
// model windows that lack it.
xcb_window_t X11TestApp::createWindow(const WindowTraits& traits) {
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 10, 10, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    if (!traits.instanceName.isEmpty() || !traits.className.isEmpty()) {
        // WM_CLASS holds two NUL-terminated Latin-1 strings, instance first and class second. For
        // example, "gedit" and "Gedit" give the 12 bytes "gedit\0Gedit\0". If only one name is
        // set, the other is written as a lone "\0".
        const QByteArray wmClass =
            traits.instanceName.toLatin1() + '\0' + traits.className.toLatin1() + '\0';
        setText(window, "WM_CLASS", "STRING", wmClass);
    }
    if (!traits.gtkApplicationId.isEmpty()) {
        setText(window, "_GTK_APPLICATION_ID", "UTF8_STRING", traits.gtkApplicationId.toUtf8());
    }
    if (!traits.kdeDesktopFile.isEmpty()) {
        setText(window, "_KDE_NET_WM_DESKTOP_FILE", "UTF8_STRING", traits.kdeDesktopFile.toUtf8());
    }
    if (!traits.windowType.isEmpty()) {
        // The type name is interned and stored as a single 32-bit ATOM.
        const xcb_atom_t type = atom(traits.windowType.toLatin1().constData());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
    }
    // The pid is written as a single 32-bit CARDINAL, and only when one is given.
    if (traits.pid) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &*traits.pid);
    }
    // The window is mapped and then synced, so it is viewable to other clients by the time its id
    // is returned.
    xcb_map_window(connection_, window);
    sync();
    return window;
}

// The child is 50 x 50 at the parent's origin and selects no events of its own.
xcb_window_t X11TestApp::createChild(xcb_window_t parent) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, window);
    sync();
    return window;
}

void X11TestApp::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    sync();
}

// The old value is replaced with a 32-bit WINDOW array. An empty list leaves the property present
// but empty, which is not the same as removeRootProperty().
void X11TestApp::setRootWindows(const char* property, const QList<xcb_window_t>& windows) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom(property), XCB_ATOM_WINDOW,
                        32, windows.size(), windows.constData());
    sync();
}

void X11TestApp::removeRootProperty(const char* property) {
    xcb_delete_property(connection_, root_, atom(property));
    sync();
}

// If the focused window is later destroyed or unmapped, the focus reverts to PointerRoot.
void X11TestApp::setFocus(xcb_window_t window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

void X11TestApp::takeClipboard(xcb_window_t window) {
    xcb_set_selection_owner(connection_, window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
    sync();
}

// When the reply fails, the result is None. The server may also report PointerRoot rather than a
// window.
xcb_window_t X11TestApp::focus() {
    X11Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
}

// Any request with a reply works as a barrier, and GetInputFocus changes nothing. The server
// handles one client's requests in order, so its reply means every earlier request from this
// client has been processed. The reply itself is dropped.
void X11TestApp::sync() {
    X11Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

QList<X11TestApp::KeyEvent> X11TestApp::takeKeyEvents() {
    // Events the server sent before answering this request are read before its reply.
    sync();
    QList<KeyEvent> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit of response_type marks events that were delivered through SendEvent. Masking
        // it off counts those key events too.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Key release events have the same layout as key press events, so one cast reads both.
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            events.append({type == XCB_KEY_PRESS, key->detail, key->state, key->event});
        }
        // xcb allocates each polled event, so every event is freed here, including the ones that
        // are skipped.
        std::free(event);
    }
    return events;
}

// QueryPointer's mask also carries pointer-button bits above the low byte. Masking with 0xff keeps
// only the modifier and lock bits, so 0x0101 (Shift while Button1 is down) gives 0x01. A failed
// reply gives 0.
uint16_t X11TestApp::modifierState() {
    X11Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return reply ? reply->mask & 0xff : 0;
}

// The keymap holds one bit per keycode. For example, keycode 38 is bit 6 of byte 4.
bool X11TestApp::isKeyDown(xcb_keycode_t key) {
    X11Reply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    return reply && ((reply->keys[key / 8] >> (key % 8)) & 1);
}

// The checked request makes the server report a refused grab as an error (BadAccess when another
// client holds it), and xcb_request_check waits for that answer. On success the grab is released
// and synced at once, so this check never leaves a grab behind.
bool X11TestApp::canGrabKey(xcb_keycode_t key, uint16_t modifiers) {
    X11Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, key,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    if (error) {
        return false;
    }
    xcb_ungrab_key(connection_, key, root_, modifiers);
    sync();
    return true;
}

// Setting DISPLAY overrides any inherited value, so the peer program connects to this server.
testing::AssertionResult X11TestApp::run(const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    return PeerProgram::run(program, arguments, environment);
}

// only_if_exists is 0, so a name the server does not know yet is created. A failed reply gives
// None.
xcb_atom_t X11TestApp::atom(const char* name) {
    X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// With format 8 the length is counted in bytes, and the whole text replaces any old value.
void X11TestApp::setText(xcb_window_t window, const char* property, const char* type,
                         const QByteArray& text) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8,
                        text.size(), text.constData());
}
