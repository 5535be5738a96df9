/*
 * Serves the welcome card's images to QML as a pixmap image provider. The id "app" gives the app's
 * icon; any other id is split at '/' into a symbol name, looked up in kSymbols, and an optional
 * hex colour that recolours the symbol's opaque pixels. Each symbol prefers the desktop theme's
 * icon and falls back to a bundled resource.
 */
#include "app/preferences/WelcomeIcons.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QQmlEngine>
#include <algorithm>

namespace {

// Side used when QML asks for no size; requested sizes are clamped to 1..kMaxSize.
constexpr int kDefaultSize = 32;
constexpr int kMaxSize = 256;

struct Symbol {
    const char* name;
    const char* themeName;
    const char* fallback;
};

const Symbol kSymbols[] = {
    {"keyboard", "input-keyboard-symbolic", ":/brimwell/shell/icons/welcome-keyboard.svg"},
    {"tray", "focus-top-bar-symbolic", ":/brimwell/shell/icons/welcome-tray.svg"},
    {"paste", "edit-paste-symbolic", ":/brimwell/shell/icons/welcome-paste.svg"},
};

// An unknown name gives a null icon, whose pixmap is null, so requestPixmap returns an empty image
// for it.
QIcon symbolIcon(const QString& name) {
    for (const Symbol& symbol : kSymbols) {
        if (name == QLatin1String(symbol.name)) {
            return QIcon::fromTheme(QLatin1String(symbol.themeName),
                                    QIcon(QLatin1String(symbol.fallback)));
        }
    }
    return {};
}

// `pixmap`'s shape filled with `color`.
QPixmap tinted(QPixmap pixmap, const QColor& color) {
    QPainter painter(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so a half-transparent edge pixel
    // becomes half-transparent `color`.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

}  // namespace

WelcomeIcons::WelcomeIcons() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

void WelcomeIcons::addTo(QQmlEngine& engine) {
    if (engine.imageProvider(providerId) == nullptr) {
        engine.addImageProvider(providerId, new WelcomeIcons());
    }
}

QIcon WelcomeIcons::appIcon() {
    return QIcon::fromTheme(QStringLiteral("brimwell"), QGuiApplication::windowIcon());
}

QPixmap WelcomeIcons::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    // The larger requested side sets a square: 48×24 asks for 48, 1000×1000 gets 256, an invalid
    // size 32.
    const int side =
        requestedSize.isValid()
            ? std::clamp(std::max(requestedSize.width(), requestedSize.height()), 1, kMaxSize)
            : kDefaultSize;
    QPixmap pixmap;
    if (id == u"app") {
        pixmap = appIcon().pixmap(side, side);
    } else {
        const QString name = id.section(u'/', 0, 0);
        // Example: "paste/336699" gives name "paste" and colour #336699; with no second section
        // the text is "#" alone, which is invalid, so the icon keeps its own colours.
        const QColor color(u'#' + id.section(u'/', 1, 1));
        pixmap = symbolIcon(name).pixmap(side, side);
        if (!pixmap.isNull() && color.isValid()) {
            pixmap = tinted(pixmap, color);
        }
    }
    // Reports the pixmap's actual size, which can be smaller than asked when the icon has no
    // larger image.
    if (size != nullptr) {
        *size = pixmap.size();
    }
    return pixmap;
}
