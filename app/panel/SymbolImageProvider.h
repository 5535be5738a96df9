#pragma once

#include <QColor>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>

class IconTheme;

// Serves the cards' symbols to QML under the provider id `providerId`:
// "image://symbol/<symbol>/<colour>", the colour as hex digits RRGGBB or AARRGGBB. A symbol
// ("photo", "doc", "pin.fill", "text.viewfinder") is the icon theme's symbolic icon of its
// standard name, else the app's own drawing, in the one colour asked for. An unknown symbol
// or a malformed colour gives a null image. Safe from any thread; `icons` must outlive it.
class SymbolImageProvider : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("symbol");
    // The edge of the image when QML asks for no size, and the largest edge served.
    static constexpr int defaultSize = 32;
    static constexpr int maxSize = 256;

    explicit SymbolImageProvider(IconTheme& icons);

    static QString source(const QString& symbol, const QColor& color);
    // The icon theme names looked up for `symbol`, most fitting first; empty when unknown.
    static QStringList themeNames(const QString& symbol);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QImage draw(const QString& symbol, int edge) const;

    IconTheme& icons_;
};
