#pragma once

#include <QColor>
#include <QObject>
#include <optional>

// The colours a system tray asks its icons to use, where the tray announces them (an XEmbed
// tray's _NET_SYSTEM_TRAY_COLORS), followed while the app runs: the tray changing them, a
// tray starting, quitting or being replaced. Answers are immediate. Main thread.
class TrayColors : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TrayColors() override = default;

    // The colour for an icon in its normal state; none while no tray runs or the tray
    // announces no colours.
    virtual std::optional<QColor> normalColor() const = 0;

signals:
    // The answer of `normalColor` may have changed.
    void changed();
};
