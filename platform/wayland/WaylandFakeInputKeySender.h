#pragma once

#include "core/Error.h"
#include "platform/KeySender.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class WaylandConnection;
struct org_kde_kwin_fake_input;

// Synthetic paste on KDE Plasma through KWin's fake input (`org_kde_kwin_fake_input`, version
// 4 or later for keys), on a connection and thread of its own. KWin offers that protocol only
// to a program its installed desktop entry grants it to (X-KDE-Wayland-Interfaces); without
// the grant `isTrusted` is false. The keys go through KWin's own keyboard, so they are
// evdev codes read in the seat's keymap: Ctrl+V, or Ctrl+Shift+V when the app that was active
// is a terminal emulator, with each key being the one that types that symbol in the first
// layout (the US positions where the keymap has none). As on every Wayland compositor, the
// focus goes back to the user's window when our panel closes: no window is re-activated here.
class WaylandFakeInputKeySender : public KeySender {
public:
    // The app id of the active window, or none; asked when the active window is remembered.
    using FrontAppId = std::function<std::optional<QString>()>;

    // Connects to `socket` (empty: $WAYLAND_DISPLAY) and introduces itself to KWin as
    // `application`. Fails only when no compositor answers.
    static Result<std::unique_ptr<WaylandFakeInputKeySender>> open(const QByteArray& socket,
                                                                   const QString& application,
                                                                   FrontAppId frontAppId);
    ~WaylandFakeInputKeySender() override;

    bool isTrusted() const override { return fakeInput_ != nullptr; }
    void requestTrust() override {}
    void rememberActiveWindow() override;
    // Queues the key presses on the connection's thread; returns at once.
    void sendPaste() override;

private:
    // Evdev key codes.
    struct Keys {
        uint32_t control = 0;
        uint32_t shift = 0;
        uint32_t v = 0;
    };

    WaylandFakeInputKeySender(std::unique_ptr<WaylandConnection> connection, FrontAppId frontAppId);
    bool setUp(const QString& application);

    std::unique_ptr<WaylandConnection> connection_;
    FrontAppId frontAppId_;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    Keys keys_;
    std::optional<QString> rememberedAppId_;
};
