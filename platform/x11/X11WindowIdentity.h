#pragma once

#include <QString>

// What a top-level window says about the app that owns it. `appId` is the best id the
// window offers: its _GTK_APPLICATION_ID, else its _KDE_NET_WM_DESKTOP_FILE (without a
// folder or ".desktop"), else its WM_CLASS class; never empty in a value that was read.
struct X11WindowIdentity {
    QString appId;
    // The two halves of WM_CLASS: the instance name and the class (either may be empty).
    QString instanceName;
    QString className;

    bool operator==(const X11WindowIdentity&) const = default;
};
