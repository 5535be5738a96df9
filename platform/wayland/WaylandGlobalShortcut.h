#pragma once

#include "platform/GlobalShortcut.h"

// The global shortcut where a Wayland compositor grants no key grabs: a client cannot grab a
// key, so every `setShortcut` fails and nothing is ever grabbed. The user binds a command in
// the compositor instead (a second `brimwell` toggles the panel).
class WaylandGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

    // Always false: no key can be grabbed.
    bool setShortcut(const QKeySequence&) override { return false; }
    void clear() override {}
    QKeySequence shortcut() const override { return {}; }
};
