#include "platform/x11/X11Connection.h"

#include "platform/x11/X11Reply.h"

#include <poll.h>
#include <xcb/xfixes.h>
#include <algorithm>
#include <cerrno>

namespace {

// Room for the ChangeProperty header (24 bytes, 28 with BIG-REQUESTS) and a safety margin.
constexpr size_t kRequestHeaderBytes = 64;

QString connectionErrorText(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return QStringLiteral("a required X extension is missing");
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return QStringLiteral("out of memory");
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return QStringLiteral("request longer than the server accepts");
        case XCB_CONN_CLOSED_PARSE_ERR:
            return QStringLiteral("invalid display name");
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return QStringLiteral("no such screen on the display");
        default:
            return QStringLiteral("cannot connect to the X server");
    }
}

}  // namespace

Result<std::unique_ptr<X11Connection>> X11Connection::open(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (const int code = xcb_connection_has_error(connection); code != 0) {
        xcb_disconnect(connection);
        const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
        return std::unexpected(
            Error(QStringLiteral("X display \"%1\": %2")
                      .arg(QString::fromLocal8Bit(name), connectionErrorText(code)),
                  ErrorDomain::x11, code));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return std::unexpected(Error(connectionErrorText(XCB_CONN_CLOSED_INVALID_SCREEN)));
    }
    return std::unique_ptr<X11Connection>(
        new X11Connection(connection, screens.data->root, screenNumber));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root, int screen)
    : connection_(connection), root_(root), screen_(screen) {}

X11Connection::~X11Connection() {
    xcb_disconnect(connection_);
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(connection_) != 0;
}

bool X11Connection::enableXFixes() {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (extension == nullptr || !extension->present) {
        return false;
    }
    // Version 1 is the one that brought selection tracking; ask for what we were built with.
    auto* reply = xcb_xfixes_query_version_reply(
        connection_,
        xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr);
    if (reply == nullptr) {
        return false;
    }
    const bool usable = reply->major_version >= 1;
    std::free(reply);
    xfixesFirstEvent_ = extension->first_event;
    return usable;
}

bool X11Connection::watchOwnerChanges(xcb_window_t window, xcb_atom_t selection) {
    return succeeded(requestOwnerChanges(window, selection));
}

xcb_void_cookie_t X11Connection::requestOwnerChanges(xcb_window_t window, xcb_atom_t selection) {
    return xcb_xfixes_select_selection_input_checked(
        connection_, window, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

bool X11Connection::succeeded(xcb_void_cookie_t cookie) {
    X11Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    return !error;
}

bool X11Connection::isOwnerChange(const xcb_generic_event_t& event) const {
    return x11EventCode(event) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY;
}

std::optional<xcb_window_t> X11Connection::selectionOwner(xcb_atom_t selection) {
    X11Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return reply->owner;
}

std::optional<X11Property> X11Connection::property(xcb_window_t window, xcb_atom_t property,
                                                   uint32_t maxUnits, bool remove) {
    X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, remove, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, maxUnits),
                               nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return X11Property{reply->type, reply->format,
                       QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  xcb_get_property_value_length(reply.get())),
                       reply->bytes_after};
}

xcb_atom_t X11Connection::atom(const QByteArray& name) {
    return atoms({name}).value(0);
}

QList<xcb_atom_t> X11Connection::atoms(const QList<QByteArray>& names) {
    // All requests first, one per distinct unknown name, then all replies.
    QHash<QByteArray, xcb_intern_atom_cookie_t> pending;
    for (const QByteArray& name : names) {
        if (!atomCache_.contains(name) && !pending.contains(name)) {
            pending.insert(name, xcb_intern_atom(connection_, 0, name.size(), name.constData()));
        }
    }
    for (auto [name, cookie] : pending.asKeyValueRange()) {
        auto* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        if (reply != nullptr && reply->atom != XCB_ATOM_NONE) {
            atomCache_.insert(name, reply->atom);
        }
        std::free(reply);
    }
    QList<xcb_atom_t> result;
    result.reserve(names.size());
    for (const QByteArray& name : names) {
        result.append(atomCache_.value(name, XCB_ATOM_NONE));
    }
    return result;
}

QList<QByteArray> X11Connection::atomNames(const QList<xcb_atom_t>& atoms) {
    QList<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (xcb_atom_t atom : atoms) {
        cookies.append(xcb_get_atom_name(connection_, atom));
    }
    QList<QByteArray> names;
    names.reserve(atoms.size());
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        auto* reply = xcb_get_atom_name_reply(connection_, cookies.at(i), nullptr);
        QByteArray name;
        if (reply != nullptr) {
            name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
            atomCache_.insert(name, atoms.at(i));
            std::free(reply);
        }
        names.append(name);
    }
    return names;
}

xcb_window_t X11Connection::createWindow(uint32_t eventMask) {
    const xcb_window_t window = xcb_generate_id(connection_);
    return succeeded(requestWindow(window, eventMask)) ? window : XCB_NONE;
}

xcb_void_cookie_t X11Connection::requestWindow(xcb_window_t window, uint32_t eventMask) {
    const uint32_t values[] = {eventMask};
    return xcb_create_window_checked(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1, 1,
                                     0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                     XCB_CW_EVENT_MASK, values);
}

size_t X11Connection::maximumPayloadBytes() const {
    const size_t requestBytes = size_t{xcb_get_maximum_request_length(connection_)} * 4;
    return requestBytes > kRequestHeaderBytes ? requestBytes - kRequestHeaderBytes : 0;
}

void X11Connection::notifyRequestor(const xcb_selection_request_event_t& request,
                                    xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
}

Result<xcb_timestamp_t> X11Connection::serverTime(xcb_window_t window) {
    const xcb_atom_t property = atom(QByteArrayLiteral("_BRIMWELL_TIMESTAMP"));
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    flush();
    // The server answers this itself, so the wait is short; the deadline only guards
    // against a connection that dies underneath us.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (X11Event event = waitForEvent(deadline)) {
        if (x11EventCode(*event) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notify->window == window && notify->atom == property) {
            return notify->time;
        }
    }
    return std::unexpected(Error(QStringLiteral("the X server did not report its time")));
}

X11Event X11Connection::waitForEvent(Clock::time_point deadline, int wakeFd) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            return X11Event(event);
        }
        if (hasError()) {
            return nullptr;
        }
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) {
            return nullptr;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd == -1 ? 1 : 2,
                                 static_cast<int>(std::min<long long>(remaining, 60'000)));
        if (ready < 0 && errno != EINTR) {
            return nullptr;
        }
        if (wakeFd != -1 && (fds[1].revents & POLLIN) != 0) {
            return nullptr;
        }
    }
}

void X11Connection::flush() {
    xcb_flush(connection_);
}
