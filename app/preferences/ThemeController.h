#pragma once

#include "app/preferences/AccentTheme.h"
#include "app/preferences/AppAppearance.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QVariantList>

class AppSettings;
class DesktopAppearance;

// The look and the accent colour the user chose, saved in the settings and applied to every
// window of the app at once. "system" follows the desktop's colour scheme and accent and
// changes live when the desktop switches. The views bind to the effective colours below;
// nothing else in the app picks colours. Main thread; `settings` must outlive it.
class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString appearanceId READ appearanceId WRITE setAppearanceId NOTIFY appearanceChanged)
    Q_PROPERTY(QString accentId READ accentId WRITE setAccentId NOTIFY accentChanged)
    // The look in effect: the chosen one, or the desktop's when following it.
    Q_PROPERTY(bool isDark READ isDark NOTIFY lookChanged)
    // The accent in effect (the cards' themeAccent): the chosen colour in the look in effect,
    // or the desktop's accent for "system".
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY lookChanged)
    Q_PROPERTY(QColor windowColor READ windowColor NOTIFY lookChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY lookChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY lookChanged)
    Q_PROPERTY(QColor secondaryTextColor READ secondaryTextColor NOTIFY lookChanged)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY lookChanged)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY lookChanged)
    // [{id, label}] in picker order.
    Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions CONSTANT)
    // [{id, label, color}] in swatch order, colours in the look in effect.
    Q_PROPERTY(QVariantList accentOptions READ accentOptions NOTIFY lookChanged)

public:
    // Reads "appearanceTheme" and "accentTheme" (system when unset or unrecognised); writes
    // nothing and applies nothing (see apply). "system" follows the desktop as the XDG
    // desktop portal on the session bus tells it.
    explicit ThemeController(AppSettings& settings, QObject* parent = nullptr);
    // The same, following `desktop`, which must outlive the controller.
    ThemeController(AppSettings& settings, DesktopAppearance& desktop, QObject* parent = nullptr);
    ~ThemeController() override;

    AppAppearance appearance() const { return appearance_; }
    // A different value is stored under "appearanceTheme" and applied at once; the current
    // value does nothing.
    void setAppearance(AppAppearance appearance);
    AccentTheme accent() const { return accent_; }
    // A different value is stored under "accentTheme" (and, once applied, becomes the
    // highlight of our palettes); the current value does nothing.
    void setAccent(AccentTheme accent);

    // Applies the look in effect to the whole application at once (at launch): the
    // application palette (widgets, dialogs, Qt Quick Controls) and the colours below.
    // Following the desktop keeps the platform's own palette where its lightness agrees
    // with the desktop's choice. From then on every change of the look is applied as it
    // happens, the desktop switching included.
    void apply();

    QString appearanceId() const;
    void setAppearanceId(const QString& id);
    QString accentId() const;
    void setAccentId(const QString& id);

    bool isDark() const;
    QColor accentColor() const;
    QColor windowColor() const;
    QColor cardColor() const;
    QColor textColor() const;
    QColor secondaryTextColor() const;
    QColor separatorColor() const;
    QColor linkColor() const;
    QVariantList appearanceOptions() const;
    QVariantList accentOptions() const;

    // The desktop the "system" look follows.
    DesktopAppearance& desktop() const { return *desktop_; }
    // The platform's own palette, as Qt had it before we set ours.
    QPalette platformPalette() const;

signals:
    void appearanceChanged();
    void accentChanged();
    // Any effective colour changed: a new choice, or the desktop switched.
    void lookChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onDesktopChanged();
    void save(const QString& key, const QString& value);
    // The application palette for the look in effect.
    QPalette palette() const;
    bool keepsPlatformPalette() const;
    // The desktop's accent, else the platform palette's highlight.
    QColor systemAccentColor() const;

    AppSettings& settings_;
    DesktopAppearance* desktop_;
    AppAppearance appearance_;
    AccentTheme accent_;
    QPalette platformPalette_;
    bool applied_ = false;
    bool applying_ = false;
};
