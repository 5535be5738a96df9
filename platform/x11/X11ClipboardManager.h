#pragma once

#include "core/Error.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The manager's side of the freedesktop clipboard-manager convention, on a connection,
// window and thread of its own: it owns the CLIPBOARD_MANAGER selection, answers TARGETS
// and TIMESTAMP, and holds every SAVE_TARGETS request (a clipboard owner about to exit asks
// that its clipboard be kept) until `answer` says whether the clipboard was kept. A request
// left unanswered for `answerTimeout` is refused, and at most `maxPendingRequests` wait (the
// oldest is refused first). Another manager taking the selection ends the role.
class X11ClipboardManager {
public:
    // Called on the manager's thread for each SAVE_TARGETS request; returns the tag that
    // `answer` later names it by.
    using SaveRequested = std::function<int64_t()>;

    static constexpr std::chrono::seconds answerTimeout{4};
    static constexpr int maxPendingRequests = 16;

    // Connects to `display` (empty: $DISPLAY) and takes CLIPBOARD_MANAGER. Fails when the
    // server cannot be reached or another client already holds the selection: one manager
    // per display, and the first one keeps the role.
    static Result<std::unique_ptr<X11ClipboardManager>> start(const QByteArray& display,
                                                              SaveRequested onSaveRequested);
    // Stops serving; pending requests are refused.
    ~X11ClipboardManager();

    X11ClipboardManager(const X11ClipboardManager&) = delete;
    X11ClipboardManager& operator=(const X11ClipboardManager&) = delete;

    // Answers every pending request tagged `tag`: success when `kept`, refusal otherwise.
    // Any thread.
    void answer(int64_t tag, bool kept);

private:
    struct Request {
        xcb_selection_request_event_t event;
        int64_t tag = 0;
        X11Connection::Clock::time_point deadline;
    };

    X11ClipboardManager(std::unique_ptr<X11Connection> connection, SaveRequested onSaveRequested);
    bool takeSelection();
    void serve();
    void handleRequest(const xcb_selection_request_event_t& request);
    // Sends the answers of `requests`; the caller holds no lock.
    void reply(const QList<Request>& requests, bool kept);
    QList<Request> takeExpired();
    X11Connection::Clock::time_point nextDeadline() const;

    std::unique_ptr<X11Connection> connection_;
    SaveRequested onSaveRequested_;
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t timestamp_ = XCB_CURRENT_TIME;
    xcb_atom_t manager_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t timestampTarget_ = XCB_NONE;
    xcb_atom_t saveTargets_ = XCB_NONE;
    xcb_atom_t null_ = XCB_NONE;
    // Guards `pending_` and every request sent on the connection: `answer` runs on other
    // threads.
    mutable std::mutex mutex_;
    QList<Request> pending_;
    X11EventThread thread_;
};
