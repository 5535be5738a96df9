#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <chrono>

// The desktop's colour scheme and accent as the XDG desktop portal's Settings interface
// tells them ("org.freedesktop.appearance": "color-scheme", "accent-color"), asked once
// without blocking and then followed through its SettingChanged signal. The portal's
// answers are untrusted: a value of the wrong type or out of range counts as no answer.
// A missing portal, or one that does not answer within the timeout, leaves the fallback
// (noPreference, no accent) in place.
class PortalDesktopAppearance : public DesktopAppearance {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{1000};

    // Asks the portal on `bus` (the session bus when not given) and returns at once.
    explicit PortalDesktopAppearance(QObject* parent = nullptr);
    PortalDesktopAppearance(const QDBusConnection& bus, std::chrono::milliseconds timeout,
                            QObject* parent = nullptr);
    ~PortalDesktopAppearance() override;

    ColorScheme colorScheme() const override { return scheme_; }
    std::optional<QColor> accentColor() const override { return accent_; }

    // True once both first questions have an answer, an error or a timeout.
    bool hasSettled() const { return pendingReads_ == 0; }

signals:
    // Both first questions were answered, failed or timed out.
    void settled();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& key, const QString& method);
    void take(const QString& key, const QVariant& value);

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
    ColorScheme scheme_ = ColorScheme::noPreference;
    std::optional<QColor> accent_;
    int pendingReads_ = 0;
};
