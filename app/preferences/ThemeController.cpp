#include "app/preferences/ThemeController.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"

#include <QGuiApplication>
#include <QPalette>

ThemeController::ThemeController(AppSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      appearance_(AppAppearances::fromId(
          settings.stringValue(SettingsKey::appearanceTheme).value_or(QString()))),
      accent_(AccentThemes::fromId(
          settings.stringValue(SettingsKey::accentTheme).value_or(QString()))) {}

ThemeController::~ThemeController() = default;

void ThemeController::setAppearance(AppAppearance appearance) {
    if (appearance == appearance_) {
        return;
    }
    appearance_ = appearance;
    settings_.setValue(SettingsKey::appearanceTheme, AppAppearances::id(appearance));
    apply();
    emit appearanceChanged();
    emit lookChanged();
}

void ThemeController::setAccent(AccentTheme accent) {
    if (accent == accent_) {
        return;
    }
    accent_ = accent;
    settings_.setValue(SettingsKey::accentTheme, AccentThemes::id(accent));
    emit accentChanged();
    emit lookChanged();
}

void ThemeController::apply() {}

QString ThemeController::appearanceId() const {
    return AppAppearances::id(appearance_);
}
void ThemeController::setAppearanceId(const QString& id) {
    setAppearance(AppAppearances::fromId(id));
}
QString ThemeController::accentId() const {
    return AccentThemes::id(accent_);
}
void ThemeController::setAccentId(const QString& id) {
    setAccent(AccentThemes::fromId(id));
}

bool ThemeController::isDark() const {
    return appearance_ == AppAppearance::dark;
}

QColor ThemeController::accentColor() const {
    const QColor fixed = AccentThemes::fixedColor(accent_, isDark());
    return fixed.isValid() ? fixed : QGuiApplication::palette().color(QPalette::Highlight);
}

QColor ThemeController::windowColor() const {
    return isDark() ? QColor(0x1e1e1e) : QColor(0xf2f2f2);
}
QColor ThemeController::cardColor() const {
    return isDark() ? QColor(0x2c2c2e) : QColor(0xffffff);
}
QColor ThemeController::textColor() const {
    return isDark() ? QColor(0xf5f5f5) : QColor(0x1d1d1f);
}
QColor ThemeController::secondaryTextColor() const {
    return isDark() ? QColor(0x98989d) : QColor(0x6e6e73);
}
QColor ThemeController::separatorColor() const {
    return isDark() ? QColor(0x3a3a3c) : QColor(0xd1d1d6);
}

QVariantList ThemeController::appearanceOptions() const {
    QVariantList options;
    for (AppAppearance appearance : AppAppearances::all()) {
        options.append(QVariantMap{{QStringLiteral("id"), AppAppearances::id(appearance)},
                                   {QStringLiteral("label"), AppAppearances::label(appearance)}});
    }
    return options;
}

QVariantList ThemeController::accentOptions() const {
    QVariantList options;
    for (AccentTheme accent : AccentThemes::all()) {
        const QColor fixed = AccentThemes::fixedColor(accent, isDark());
        options.append(
            QVariantMap{{QStringLiteral("id"), AccentThemes::id(accent)},
                        {QStringLiteral("label"), AccentThemes::label(accent)},
                        {QStringLiteral("color"), fixed.isValid() ? fixed : accentColor()}});
    }
    return options;
}
