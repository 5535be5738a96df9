#pragma once

#include "platform/WindowActivator.h"

#include <QList>

// Records the windows it is asked to activate or to keep on every desktop; says what `compositor`
// says.
class FakeWindowActivator : public WindowActivator {
public:
    void activate(uintptr_t window) override { activated.append(window); }
    void keepOnEveryDesktop(uintptr_t window) override { everyDesktop.append(window); }
    bool hasCompositor() override { return compositor; }

    QList<uintptr_t> activated;
    QList<uintptr_t> everyDesktop;
    bool compositor = true;
};
