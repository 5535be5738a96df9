#pragma once

#include <QString>
#include <chrono>

// Short confirmations shown by the desktop itself, for sessions where the app's own floating
// window would take the keyboard from the window the user works in (a Wayland compositor
// focuses every new window). One notification at a time: each replaces the one before.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Shows `summary` with the icon theme's `iconName`, for about `timeout`. Returns at once;
    // without a notification service the confirmation is dropped (and said once in the
    // trace), never shown in a window of ours.
    virtual void notify(const QString& summary, const QString& iconName,
                        std::chrono::milliseconds timeout) = 0;
};
