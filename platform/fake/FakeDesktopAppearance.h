#pragma once

#include "platform/DesktopAppearance.h"

// A desktop whose scheme and accent a test sets; every `set` announces a change.
class FakeDesktopAppearance : public DesktopAppearance {
public:
    using DesktopAppearance::DesktopAppearance;

    ColorScheme colorScheme() const override { return scheme_; }
    std::optional<QColor> accentColor() const override { return accent_; }

    void set(ColorScheme scheme, std::optional<QColor> accent = std::nullopt) {
        scheme_ = scheme;
        accent_ = accent;
        emit changed();
    }

private:
    ColorScheme scheme_ = ColorScheme::noPreference;
    std::optional<QColor> accent_;
};
