/*
 * Reads what an EWMH window manager publishes about the desktop over one owned X11Connection, and
 * falls back to the window tree and input focus where nothing is published. `open` interns every
 * atom in `kAtomNames` with one round trip and checks X-Resource support once. After that, each
 * public query sends its own requests and waits for the replies. The shared helper `property`
 * checks the type and format of each reply, and `windowProperty` and `textProperty` reduce its
 * bytes to one window or to a string. Atoms are looked up by `Atom` enum index, so `kAtomNames`
 * and `atoms_` must stay in the enum's order.
 */
#include "platform/x11/X11Desktop.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <xcb/res.h>
#include <cstring>

namespace {

// Longest text property read (app ids, WM_CLASS, host names).
constexpr uint32_t kMaxTextBytes = 4096;
// Longest window or atom list read (_NET_CLIENT_LIST, _NET_WM_WINDOW_TYPE): 16384 entries.
constexpr uint32_t kMaxListBytes = 65536;
// Deepest window nesting followed when walking up from a window to the root.
constexpr int kMaxDepth = 64;

// Listed in the order of `X11Desktop::Atom`: entry i is interned into `atoms_[i]`.
constexpr const char* kAtomNames[] = {
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_PID",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
    "UTF8_STRING",
};
// Compilation fails when a name is added to or removed from the table without the matching enum
// entry.
static_assert(std::size(kAtomNames) == static_cast<std::size_t>(X11Desktop::Atom::Count));

// Integer division drops trailing bytes that do not fill a whole value: 10 bytes give 2 values,
// and 3 bytes give an empty list.
QList<uint32_t> toLongs(const QByteArray& bytes) {
    QList<uint32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.constData(), values.size() * 4);
    return values;
}

// "org.kde.konsole", "org.kde.konsole.desktop" and "/usr/share/applications/org.kde.konsole.
// desktop" all name the desktop entry "org.kde.konsole".
QString desktopFileId(QString value) {
    // `lastIndexOf` returns -1 when there is no slash, so `mid(0)` keeps the whole value.
    value = value.mid(value.lastIndexOf('/') + 1);
    if (value.endsWith(QLatin1String(".desktop"))) {
        value.chop(8);
    }
    return value;
}

}  // namespace

// Fails when the server cannot be reached or refuses any atom. The atoms are interned before the
// object exists, so a partly filled `atoms_` is never returned.
Result<std::unique_ptr<X11Desktop>> X11Desktop::open(const QString& display) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display.toLocal8Bit());
    if (!connection) {
        return std::unexpected(connection.error());
    }
    QList<QByteArray> names;
    for (const char* name : kAtomNames) {
        names.append(QByteArray(name));
    }
    const QList<xcb_atom_t> atoms = (*connection)->atoms(names);
    // The connection moves into the desktop before the atom check, so an early error return
    // destroys the desktop and closes the connection with it.
    std::unique_ptr<X11Desktop> desktop(new X11Desktop(std::move(*connection)));
    for (std::size_t i = 0; i < desktop->atoms_.size(); ++i) {
        if (atoms[i] == XCB_ATOM_NONE) {
            return std::unexpected(Error(
                QStringLiteral("the X server %1 refused the atom %2").arg(display, kAtomNames[i])));
        }
        desktop->atoms_[i] = atoms[i];
    }
    // Decided once here because `clientPids` relies on it for every later call.
    desktop->knowsClientProcesses_ = desktop->queryClientProcesses();
    return desktop;
}

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection)
    : owner_(std::move(connection)), connection_(owner_->handle()), root_(owner_->root()) {}

X11Desktop::~X11Desktop() = default;

// The optional comparison holds only when both reads succeed and the child window names itself. A
// stale root property that points at a destroyed window fails the second read.
bool X11Desktop::hasWindowManager() const {
    const auto check = windowProperty(root_, Atom::NetSupportingWmCheck);
    return check && *check != XCB_WINDOW_NONE &&
           windowProperty(*check, Atom::NetSupportingWmCheck) == check;
}

xcb_window_t X11Desktop::activeWindow() const {
    // A present property wins even when its value is 0, which means no active window. The input
    // focus is used only when the root has no such property.
    if (const auto active = windowProperty(root_, Atom::NetActiveWindow)) {
        return *active;
    }
    return focusClient();
}

QList<xcb_window_t> X11Desktop::clientWindows() const {
    // Any window count up to 16384 fits; a longer list is cut at that many entries.
    const auto bytes =
        property(root_, atom(Atom::NetClientList), XCB_ATOM_WINDOW, 32, kMaxListBytes);
    return bytes ? toLongs(*bytes) : QList<xcb_window_t>();
}

QList<xcb_window_t> X11Desktop::topLevelWindows() const {
    // An empty list when the query fails.
    X11Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!reply) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

// A window whose client the server cannot resolve, or whose pid is unknown, is left out of the
// result.
QHash<xcb_window_t, uint32_t> X11Desktop::clientPids(const QList<xcb_window_t>& windows) const {
    if (!knowsClientProcesses_ || windows.isEmpty()) {
        return {};
    }
    QList<xcb_res_client_id_spec_t> specs;
    for (const xcb_window_t window : windows) {
        specs.append({window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
    }
    // One X-Resource request asks for the local pid of every window's client at once.
    X11Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection_,
        xcb_res_query_client_ids(connection_, static_cast<uint32_t>(specs.size()), specs.data()),
        nullptr));
    if (!reply) {
        return {};
    }
    // The server names each client by the base of its ids: a window's id with the bits of
    // the setup's resource mask cleared.
    const uint32_t mask = xcb_get_setup(connection_)->resource_id_mask;
    // Example: with a resource mask of 0x1fffff, window 0x3a00007 and any other id of the same
    // client map to the key 0x3a00000.
    QHash<uint32_t, uint32_t> pidOfClient;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        // Only entries that carry the pid bit and exactly one 32-bit value are kept; other entries
        // are skipped.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) == 1) {
            pidOfClient.insert(it.data->spec.client & ~mask,
                               *xcb_res_client_id_value_value(it.data));
        }
    }
    QHash<xcb_window_t, uint32_t> pids;
    // Each window is matched through its client base, so several windows of one client all get the
    // same pid.
    for (const xcb_window_t window : windows) {
        if (const auto pid = pidOfClient.constFind(window & ~mask); pid != pidOfClient.cend()) {
            pids.insert(window, *pid);
        }
    }
    return pids;
}

std::optional<X11WindowIdentity> X11Desktop::windowIdentity(xcb_window_t window) const {
    // WM_CLASS is read as 8-bit STRING; any other type or format leaves both names empty.
    const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kMaxTextBytes);
    X11WindowIdentity identity;
    if (wmClass) {
        // "instance\0class\0"
        const QList<QByteArray> parts = wmClass->split('\0');
        identity.instanceName = QString::fromLatin1(parts.value(0));
        identity.className = QString::fromLatin1(parts.value(1));
    }
    // The app id is tried in order: the application-id atom, then the desktop-file atom reduced to
    // its entry id, then the class, then the instance. The first non-empty one wins.
    identity.appId = textProperty(window, atom(Atom::GtkApplicationId));
    if (identity.appId.isEmpty()) {
        identity.appId = desktopFileId(textProperty(window, atom(Atom::KdeNetWmDesktopFile)));
    }
    if (identity.appId.isEmpty()) {
        identity.appId = identity.className.isEmpty() ? identity.instanceName : identity.className;
    }
    // A window with none of these, including one that no longer exists, yields no identity.
    if (identity.appId.isEmpty()) {
        return std::nullopt;
    }
    return identity;
}

QList<xcb_atom_t> X11Desktop::windowTypes(xcb_window_t window) const {
    const auto bytes =
        property(window, atom(Atom::NetWmWindowType), XCB_ATOM_ATOM, 32, kMaxListBytes);
    return bytes ? toLongs(*bytes) : QList<xcb_atom_t>();
}

std::optional<uint32_t> X11Desktop::windowPid(xcb_window_t window) const {
    // A 4-byte limit requests one 32-bit unit; the size check rejects a property of length 0.
    const auto bytes = property(window, atom(Atom::NetWmPid), XCB_ATOM_CARDINAL, 32, 4);
    if (!bytes || bytes->size() != 4) {
        return std::nullopt;
    }
    return toLongs(*bytes).constFirst();
}

QString X11Desktop::clientMachine(xcb_window_t window) const {
    return textProperty(window, XCB_ATOM_WM_CLIENT_MACHINE);
}

xcb_window_t X11Desktop::inputFocus() const {
    X11Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // When the request fails, the result is XCB_WINDOW_NONE, which is the same as having no focus.
    return focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
}

bool X11Desktop::windowExists(xcb_window_t window) const {
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    // Any reply at all means the window exists; an error reply gives null.
    X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return reply != nullptr;
}

bool X11Desktop::isViewable(xcb_window_t window) const {
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // The server reports VIEWABLE only when the window and all of its ancestors are mapped, so
    // mapping one window alone is not enough.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Desktop::isInside(xcb_window_t window, xcb_window_t ancestor) const {
    // The walk ends at `ancestor` (true), at the root or a failed parent lookup (false), or after
    // kMaxDepth steps (false). So a window that is gone counts as not inside.
    for (int depth = 0; depth < kMaxDepth && window != XCB_WINDOW_NONE; ++depth) {
        if (window == ancestor) {
            return true;
        }
        if (window == root_) {
            return false;
        }
        window = parentOf(window);
    }
    return false;
}

void X11Desktop::discardEvents() const {
    // xcb allocates each event with malloc, so each is released with free.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::free(event);
    }
}

void X11Desktop::sync() const {
    // GetInputFocus is used only for its round trip: the server handles requests in order, so its
    // reply proves all earlier requests have been processed. The reply itself is discarded.
    X11Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::optional<QByteArray> X11Desktop::property(xcb_window_t window, xcb_atom_t atom,
                                               xcb_atom_t type, uint8_t format, uint32_t maxBytes,
                                               xcb_atom_t* actualType) const {
    if (window == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // The length argument counts 32-bit units, so `maxBytes / 4` is used: 4096 bytes become 1024
    // units. Passing 0 as the delete flag leaves the property in place.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, atom, type, 0, maxBytes / 4);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    // Reply type NONE means the property is not set. A format mismatch, or a type mismatch when a
    // specific type was asked for, also yields none instead of bytes the caller would misread.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != format ||
        (type != XCB_ATOM_ANY && reply->type != type)) {
        return std::nullopt;
    }
    if (actualType != nullptr) {
        *actualType = reply->type;
    }
    // This length is in bytes for every format, so a format-32 list of 3 windows gives 12 bytes.
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<xcb_window_t> X11Desktop::windowProperty(xcb_window_t window, Atom which) const {
    const auto bytes = property(window, atom(which), XCB_ATOM_WINDOW, 32, 4);
    if (!bytes || bytes->size() != 4) {
        return std::nullopt;
    }
    return toLongs(*bytes).constFirst();
}

// Empty for an unset property and also for one that is set but empty.
QString X11Desktop::textProperty(xcb_window_t window, xcb_atom_t atom) const {
    xcb_atom_t type = XCB_ATOM_NONE;
    const auto bytes = property(window, atom, XCB_ATOM_ANY, 8, kMaxTextBytes, &type);
    if (!bytes) {
        return {};
    }
    // A text property may end with a NUL; what follows the first NUL is not the text.
    const QByteArray text =
        bytes->left(bytes->indexOf('\0') < 0 ? bytes->size() : bytes->indexOf('\0'));
    // Only UTF8_STRING is decoded as UTF-8; STRING, and any other 8-bit type, is decoded as
    // Latin-1. Example: the bytes "abc\0def" give "abc".
    return type == this->atom(Atom::Utf8String) ? QString::fromUtf8(text)
                                                : QString::fromLatin1(text);
}

xcb_window_t X11Desktop::parentOf(xcb_window_t window) const {
    X11Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    // NONE on failure, which callers treat as the end of the walk up the tree.
    return reply ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
}

bool X11Desktop::queryClientProcesses() const {
    // Takes the extension's presence from xcb's per-connection extension data before any
    // X-Resource request is sent.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_res_id);
    if (extension == nullptr || !extension->present) {
        return false;
    }
    // The client asks for version 1.2, the first version that answers QueryClientIds; a server
    // reporting any lower version counts as lacking it.
    X11Reply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
        connection_, xcb_res_query_version(connection_, 1, 2), nullptr));
    return version && (version->server_major > 1 ||
                       (version->server_major == 1 && version->server_minor >= 2));
}

// Walks up from the focus window. Example: focus F has no WM_CLASS and its parent P is a child of
// the root, so P is returned. If P's parent lookup fails, P is returned as the last window
// reached. A failed lookup on F itself gives NONE.
xcb_window_t X11Desktop::focusClient() const {
    xcb_window_t window = inputFocus();
    // Pointer-root focus, no focus, or root focus has no client window to report.
    if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root_) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kMaxTextBytes)) {
            return window;
        }
        const xcb_window_t parent = parentOf(window);
        if (parent == XCB_WINDOW_NONE) {
            return topLevel;
        }
        if (parent == root_) {
            return window;
        }
        topLevel = parent;
        window = parent;
    }
    return topLevel;
}
