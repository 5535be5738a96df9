#pragma once

#include <QString>

// An application as the desktop knows it: its id (a desktop-entry id such as
// "org.keepassxc.KeePassXC", else its window class) and a name to show people.
struct AppIdentity {
    QString appId;
    QString name;

    bool operator==(const AppIdentity&) const = default;
};
