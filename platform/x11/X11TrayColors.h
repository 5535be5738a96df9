#pragma once

#include "core/Error.h"
#include "platform/TrayColors.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <memory>

class QSocketNotifier;

// The XEmbed system tray's colours on an X screen: the normal colour of
// _NET_SYSTEM_TRAY_COLORS (CARDINAL[12], 16-bit red, green and blue for normal, error,
// warning and success) on the window that owns _NET_SYSTEM_TRAY_S<screen>. Follows the
// property as the tray changes it and the selection as trays come and go, on a connection of
// its own read from the main thread's event loop.
class X11TrayColors : public TrayColors {
    Q_OBJECT

public:
    // Connects to `display` (":N"; empty: $DISPLAY) and reads the tray's colours. Fails when
    // the server cannot be reached or lacks XFixes, which tells when trays come and go.
    static Result<std::unique_ptr<X11TrayColors>> open(const QByteArray& display,
                                                       QObject* parent = nullptr);
    ~X11TrayColors() override;

    std::optional<QColor> normalColor() const override { return normal_; }

private:
    X11TrayColors(std::unique_ptr<X11Connection> connection, QObject* parent);
    bool watch();
    void readEvents();
    // Finds the tray manager, asks for its property changes, and reads its colours again;
    // announces a different answer.
    void refresh();
    std::optional<QColor> readNormalColor();

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t colorsAtom_ = XCB_NONE;
    xcb_window_t manager_ = XCB_NONE;
    std::optional<QColor> normal_;
};
