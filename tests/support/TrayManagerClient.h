#pragma once

#include <xcb/xcb.h>
#include <QColor>
#include <QList>
#include <QString>

// An X client for tests that plays a system tray manager's part in its colours: it can own
// _NET_SYSTEM_TRAY_S0 with a window of its own and quit as a tray does, and sets or removes
// _NET_SYSTEM_TRAY_COLORS on whichever window owns the selection, its own or a real tray's.
class TrayManagerClient {
public:
    explicit TrayManagerClient(const QString& display);
    ~TrayManagerClient();

    TrayManagerClient(const TrayManagerClient&) = delete;
    TrayManagerClient& operator=(const TrayManagerClient&) = delete;

    bool isConnected() const;

    // Owns the selection with a new window of its own, as a starting tray does; false when
    // the server refused.
    bool takeSelection();
    // Destroys that window, as a tray that quits.
    void quit();

    // The selection's owner now; XCB_NONE while no tray runs.
    xcb_window_t owner();
    // Sets the colours on the owner: normal, error, warning and success (missing ones
    // black), each as 16-bit red, green and blue; false while no tray runs.
    bool setColors(const QList<QColor>& colors);
    // Removes the property from the owner; false while no tray runs.
    bool removeColors();

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
};
