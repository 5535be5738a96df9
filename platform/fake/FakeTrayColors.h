#pragma once

#include "platform/TrayColors.h"

// A tray whose colour a test sets; every `set` announces a change.
class FakeTrayColors : public TrayColors {
public:
    using TrayColors::TrayColors;

    std::optional<QColor> normalColor() const override { return normal_; }

    void set(std::optional<QColor> normal) {
        normal_ = normal;
        emit changed();
    }

private:
    std::optional<QColor> normal_;
};
