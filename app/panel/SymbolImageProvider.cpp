#include "app/panel/SymbolImageProvider.h"

#include "platform/xdg/IconTheme.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// name is the id used in URLs, themeNames are tried in order, and fallback is the bundled file
// drawn when none of them gives an image.
struct Symbol {
    QString name;
    QStringList themeNames;
    QString fallback;
};

const Symbol kSymbols[] = {
    {QStringLiteral("photo"),
     {QStringLiteral("image-x-generic-symbolic")},
     QStringLiteral(":/brimwell/shell/icons/photo.svg")},
    {QStringLiteral("doc"),
     {QStringLiteral("text-x-generic-symbolic")},
     QStringLiteral(":/brimwell/shell/icons/doc.svg")},
    {QStringLiteral("pin.fill"),
     {QStringLiteral("view-pin-symbolic")},
     QStringLiteral(":/brimwell/shell/icons/pin.svg")},
    {QStringLiteral("text.viewfinder"),
     {QStringLiteral("scanner-symbolic")},
     QStringLiteral(":/brimwell/shell/icons/text-viewfinder.svg")},
};

const Symbol* findSymbol(const QString& name) {
    const auto* found = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                     [&](const Symbol& symbol) { return symbol.name == name; });
    return found == std::end(kSymbols) ? nullptr : found;
}

// The colour of "RRGGBB" or "AARRGGBB"; invalid for anything else.
QColor parseColor(const QString& hex) {
    bool ok = false;
    // Six digits give an opaque colour ("ff0000" is red); eight put alpha first ("80ff0000" is
    // half-transparent red). Other lengths are rejected even when they parse.
    const uint value = hex.toUInt(&ok, 16);
    if (!ok || (hex.size() != 6 && hex.size() != 8)) {
        return {};
    }
    return hex.size() == 6 ? QColor::fromRgb(value) : QColor::fromRgba(value);
}

QImage readScaled(const QString& path, int edge) {
    QImageReader reader(path);
    // The source is fitted inside the square, keeping its aspect: a 32×16 icon at edge 64 becomes
    // 64×32. When the reader cannot tell the size, the image is read at its own size.
    const QSize size = reader.size();
    if (size.isValid()) {
        reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
    }
    return reader.read();
}

// Only the shape of `image` counts: every pixel takes `color`, keeping its coverage.
QImage tinted(const QImage& image, const QColor& color) {
    // Premultiplied ARGB lets SourceIn keep each pixel's coverage times the colour's alpha and
    // take the colour's RGB.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

}  // namespace

SymbolImageProvider::SymbolImageProvider(IconTheme& icons)
    : QQuickImageProvider(QQuickImageProvider::Image), icons_(icons) {}

QString SymbolImageProvider::source(const QString& symbol, const QColor& color) {
    // Opaque colours use six digits and others eight, the two forms parseColor accepts; name()
    // gives "#ff0000", and the '#' is dropped.
    const QString hex = color.alpha() == 255 ? color.name(QColor::HexRgb).mid(1)
                                             : color.name(QColor::HexArgb).mid(1);
    return QStringLiteral("image://%1/%2/%3").arg(providerId, symbol, hex);
}

QStringList SymbolImageProvider::themeNames(const QString& symbol) {
    const Symbol* found = findSymbol(symbol);
    return found ? found->themeNames : QStringList();
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size,
                                         const QSize& requestedSize) {
    // The colour is the text after the last slash, and everything before it is the symbol name.
    const qsizetype slash = id.lastIndexOf(u'/');
    const QColor color = slash < 0 ? QColor() : parseColor(id.mid(slash + 1));
    int edge = defaultSize;
    // Any zero or unset side uses defaultSize; otherwise the larger side, limited to 1..maxSize: a
    // 24×16 request draws at 24.
    if (requestedSize.isValid() && !requestedSize.isEmpty()) {
        edge = std::clamp(std::max(requestedSize.width(), requestedSize.height()), 1, maxSize);
    }
    QImage image = color.isValid() ? draw(id.left(slash), edge) : QImage();
    if (!image.isNull()) {
        image = tinted(image, color);
    }
    if (size) {
        *size = image.size();
    }
    return image;
}

QImage SymbolImageProvider::draw(const QString& name, int edge) const {
    const Symbol* symbol = findSymbol(name);
    if (symbol == nullptr) {
        return {};
    }
    // An empty path or an unreadable file moves on to the next theme name, and then to the bundled
    // file.
    for (const QString& themeName : symbol->themeNames) {
        const QString path = icons_.iconPath(themeName, edge);
        if (!path.isEmpty()) {
            const QImage image = readScaled(path, edge);
            if (!image.isNull()) {
                return image;
            }
        }
    }
    return readScaled(symbol->fallback, edge);
}
