#pragma once

#include "app/preferences/AccentTheme.h"
#include "app/preferences/AppAppearance.h"

#include <QColor>
#include <QObject>
#include <QVariantList>

class AppSettings;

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
    // [{id, label}] in picker order.
    Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions CONSTANT)
    // [{id, label, color}] in swatch order, colours in the look in effect.
    Q_PROPERTY(QVariantList accentOptions READ accentOptions NOTIFY lookChanged)

public:
    // Reads "appearanceTheme" and "accentTheme" (system when unset or unrecognised); writes
    // nothing and applies nothing (see apply).
    explicit ThemeController(AppSettings& settings, QObject* parent = nullptr);
    ~ThemeController() override;

    AppAppearance appearance() const { return appearance_; }
    // A different value is stored under "appearanceTheme" and applied at once; the current
    // value does nothing.
    void setAppearance(AppAppearance appearance);
    AccentTheme accent() const { return accent_; }
    // A different value is stored under "accentTheme"; the current value does nothing.
    void setAccent(AccentTheme accent);

    // Applies the appearance to the whole application (at launch).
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
    QVariantList appearanceOptions() const;
    QVariantList accentOptions() const;

signals:
    void appearanceChanged();
    void accentChanged();
    // Any effective colour changed: a new choice, or the desktop switched.
    void lookChanged();

private:
    AppSettings& settings_;
    AppAppearance appearance_;
    AccentTheme accent_;
};
