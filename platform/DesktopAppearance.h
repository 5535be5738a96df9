#pragma once

#include <QColor>
#include <QObject>
#include <optional>

// The desktop's own light or dark choice and accent colour, as far as the desktop tells.
// Answers are immediate: while the desktop has not answered yet, or when it never will, the
// scheme is noPreference and there is no accent, and the caller falls back to the platform
// palette. Main thread.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    enum class ColorScheme { noPreference, dark, light };

    using QObject::QObject;
    ~DesktopAppearance() override = default;

    virtual ColorScheme colorScheme() const = 0;
    // The desktop's accent colour; none when it offers none.
    virtual std::optional<QColor> accentColor() const = 0;

signals:
    // The scheme or the accent changed (the desktop answered, or the user switched).
    void changed();
};
