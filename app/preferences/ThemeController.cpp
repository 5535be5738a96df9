/*
 * Keeps the appearance and accent the user chose, saves them, and derives the colours the views
 * bind to. isDark takes the explicit choice first, then the portal's colour scheme, then the
 * platform palette's lightness. The accent is the choice's fixed colour, else the desktop's
 * accent, else the platform highlight. Until apply is first called, changes only emit lookChanged;
 * after it, each change also sets a new application palette. An application-wide event filter
 * picks up platform palette switches, while applying_ keeps the palette we set from being taken as
 * one.
 */
#include "app/preferences/ThemeController.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "platform/DesktopAppearance.h"
#include "platform/xdg/PortalDesktopAppearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace {

// The colours of one look: a calm neutral window, raised cards, and text in two weights.
struct Look {
    QRgb window;
    QRgb card;
    QRgb text;
    QRgb secondaryText;
    QRgb separator;
    QRgb link;
    QRgb control;
};

// The two sets of colours lookOf picks between; each field feeds its colour getter and the
// matching roles in palette().
constexpr Look kLight{0xfff2f2f7, 0xffffffff, 0xff1d1d1f, 0xff6e6e73,
                      0xffd1d1d6, 0xff0068da, 0xfffbfbfd};
constexpr Look kDark{0xff1e1e20, 0xff2c2c2e, 0xfff5f5f7, 0xff98989d,
                     0xff3a3a3c, 0xff419cff, 0xff3a3a3c};

const Look& lookOf(bool dark) {
    return dark ? kDark : kLight;
}

bool isDarkPalette(const QPalette& palette) {
    // Lightness runs 0–255: a window colour at 40 counts as dark, one at 200 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

// Text drawn on `background`: black on light accents (yellow), white on the others.
QColor textOn(const QColor& background) {
    // Pure yellow gives 0.2126 + 0.7152 = 0.93, above 0.7, so black. Pure blue gives 0.07, so
    // white.
    const double luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.7 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

ThemeController::ThemeController(AppSettings& settings, QObject* parent)
    : ThemeController(settings, *new PortalDesktopAppearance, parent) {
    // The portal object is created here and owned by the controller, so it is deleted with it. The
    // other constructor owns nothing.
    desktop_->setParent(this);
}

ThemeController::ThemeController(AppSettings& settings, DesktopAppearance& desktop, QObject* parent)
    : QObject(parent),
      settings_(settings),
      desktop_(&desktop),
      appearance_(AppAppearances::fromId(
          settings.stringValue(SettingsKey::appearanceTheme).value_or(QString()))),
      accent_(
          AccentThemes::fromId(settings.stringValue(SettingsKey::accentTheme).value_or(QString()))),
      platformPalette_(QGuiApplication::palette()) {
    connect(desktop_, &DesktopAppearance::changed, this, &ThemeController::onDesktopChanged);
    // Watching the application object delivers ApplicationPaletteChange to eventFilter.
    QCoreApplication::instance()->installEventFilter(this);
}

ThemeController::~ThemeController() = default;

void ThemeController::setAppearance(AppAppearance appearance) {
    if (appearance == appearance_) {
        return;
    }
    // Unlike setAccent, this always calls apply, which also marks the look applied if apply had
    // not run yet.
    appearance_ = appearance;
    save(SettingsKey::appearanceTheme, AppAppearances::id(appearance));
    apply();
    emit appearanceChanged();
}

void ThemeController::setAccent(AccentTheme accent) {
    if (accent == accent_) {
        return;
    }
    accent_ = accent;
    save(SettingsKey::accentTheme, AccentThemes::id(accent));
    // Before the first apply no palette is set, so bindings only need to reread.
    emit accentChanged();
    if (applied_) {
        apply();
    } else {
        emit lookChanged();
    }
}

void ThemeController::save(const QString& key, const QString& value) {
    // The choice holds for this run even when it cannot be kept for the next.
    if (const Result<void> saved = settings_.setValue(key, value); !saved) {
        qWarning("Brimwell: the setting %s could not be saved: %s", qPrintable(key),
                 qPrintable(saved.error().message));
    }
}

void ThemeController::apply() {
    applied_ = true;
    // While Qt reports no application palette set, its palette is the platform's, so the snapshot
    // is refreshed. Once ours is set, it would read back ours.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        platformPalette_ = QGuiApplication::palette();
    }
    // A palette that sets no role is the platform's own once Qt resolves it.
    applying_ = true;
    QGuiApplication::setPalette(keepsPlatformPalette() ? QPalette() : palette());
    applying_ = false;
    emit lookChanged();
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
    // The platform's own palette changed (a desktop theme switch the portal did not tell):
    // the look is decided again, once Qt has finished handing the change around.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange && !applying_ &&
        !QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        // Before the first apply, only the bound colours need rereading.
        if (applied_) {
            QMetaObject::invokeMethod(this, &ThemeController::apply, Qt::QueuedConnection);
        } else {
            emit lookChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemeController::onDesktopChanged() {
    // The desktop matters only when either choice follows "system". A dark look with the system
    // accent still refreshes.
    if (appearance_ != AppAppearance::system && accent_ != AccentTheme::system) {
        return;
    }
    if (applied_) {
        apply();
    } else {
        emit lookChanged();
    }
}

QPalette ThemeController::platformPalette() const {
    // While our palette is set, Qt's palette is ours, so the snapshot is returned.
    return QCoreApplication::testAttribute(Qt::AA_SetPalette) ? platformPalette_
                                                              : QGuiApplication::palette();
}

bool ThemeController::keepsPlatformPalette() const {
    // If the portal says dark but the platform palette is light, our own palette is set instead.
    return appearance_ == AppAppearance::system && isDarkPalette(platformPalette()) == isDark();
}

QPalette ThemeController::palette() const {
    const Look& look = lookOf(isDark());
    const QColor text(look.text);
    const QColor secondary(look.secondaryText);
    const QColor accent = accentColor();
    // Starts with no role set. Each setColor marks its role, so the result replaces the platform's
    // colours for those roles.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(look.window));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(look.card));
    palette.setColor(QPalette::AlternateBase, QColor(look.window));
    palette.setColor(QPalette::ToolTipBase, QColor(look.card));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(look.control));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, isDark() ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Light, QColor(look.control).lighter(130));
    palette.setColor(QPalette::Midlight, QColor(look.control).lighter(110));
    palette.setColor(QPalette::Mid, QColor(look.separator));
    palette.setColor(QPalette::Dark, QColor(look.separator).darker(130));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, isDark() ? 160 : 90));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, textOn(accent));
    palette.setColor(QPalette::Link, QColor(look.link));
    palette.setColor(QPalette::LinkVisited, QColor(look.link).darker(120));
    // Disabled text in all three roles uses the secondary text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, secondary);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(look.separator));
    return palette;
}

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
    switch (appearance_) {
        case AppAppearance::light:
            return false;
        case AppAppearance::dark:
            return true;
        case AppAppearance::system:
            break;
    }
    // For example, "system" with no portal preference and a platform window lightness of 40
    // resolves to dark.
    switch (desktop_->colorScheme()) {
        case DesktopAppearance::ColorScheme::dark:
            return true;
        case DesktopAppearance::ColorScheme::light:
            return false;
        case DesktopAppearance::ColorScheme::noPreference:
            break;
    }
    return isDarkPalette(platformPalette());
}

QColor ThemeController::accentColor() const {
    const QColor fixed = AccentThemes::fixedColor(accent_, isDark());
    // An invalid fixed colour means the choice has no colour of its own.
    return fixed.isValid() ? fixed : systemAccentColor();
}

QColor ThemeController::systemAccentColor() const {
    // Falls back to the platform palette rather than the application palette, whose highlight may
    // be our accent.
    return desktop_->accentColor().value_or(platformPalette().color(QPalette::Highlight));
}

QColor ThemeController::windowColor() const {
    return QColor(lookOf(isDark()).window);
}
QColor ThemeController::cardColor() const {
    return QColor(lookOf(isDark()).card);
}
QColor ThemeController::textColor() const {
    return QColor(lookOf(isDark()).text);
}
QColor ThemeController::secondaryTextColor() const {
    return QColor(lookOf(isDark()).secondaryText);
}
QColor ThemeController::separatorColor() const {
    return QColor(lookOf(isDark()).separator);
}
QColor ThemeController::linkColor() const {
    return QColor(lookOf(isDark()).link);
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
        // Swatch colours depend on the look in effect, so this list follows lookChanged. It falls
        // back like accentColor.
        const QColor fixed = AccentThemes::fixedColor(accent, isDark());
        options.append(
            QVariantMap{{QStringLiteral("id"), AccentThemes::id(accent)},
                        {QStringLiteral("label"), AccentThemes::label(accent)},
                        {QStringLiteral("color"), fixed.isValid() ? fixed : systemAccentColor()}});
    }
    return options;
}
