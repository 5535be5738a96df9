#pragma once

#include "platform/GlobalShortcut.h"

#include <QList>

// A global shortcut that grabs nothing: it records the shortcut it is given and activates when
// a test presses it.
class FakeGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

    // Shortcuts that "another program" holds: setting one of them fails.
    QList<QKeySequence> takenByOthers;
    // Every sequence passed to `setShortcut`, in order.
    QList<QKeySequence> requested;

    bool setShortcut(const QKeySequence& keys) override {
        requested.append(keys);
        shortcut_ = grabbable_ && keys.count() == 1 && !takenByOthers.contains(keys)
                        ? keys
                        : QKeySequence();
        return !shortcut_.isEmpty();
    }
    void clear() override { shortcut_ = QKeySequence(); }
    QKeySequence shortcut() const override { return shortcut_; }
    bool canGrab() const override { return grabbable_; }

    // The desktop stops (or starts) letting the app grab a shortcut: emits `canGrabChanged`;
    // a shortcut held is released.
    void setGrabbable(bool grabbable) {
        grabbable_ = grabbable;
        if (!grabbable) {
            shortcut_ = QKeySequence();
        }
        emit canGrabChanged(grabbable);
    }

    // The user presses `keys`: emits `activated` when they are the current shortcut; returns
    // whether it did.
    bool press(const QKeySequence& keys) {
        if (shortcut_.isEmpty() || keys != shortcut_) {
            return false;
        }
        emit activated();
        return true;
    }

    // The user presses the current shortcut (nothing happens when none is set).
    bool trigger() { return press(shortcut_); }

private:
    QKeySequence shortcut_;
    bool grabbable_ = true;
};
