#pragma once

#include "app/panel/PreviewPage.h"
#include "app/panel/PreviewRepresentation.h"

#include <QSize>
#include <QUrl>
#include <optional>

class IconTheme;

// Turns a clip's representation, or a copied file, into the page the preview draws, from
// memory and with bounded work. HTML is laid out with every external resource refused
// (no image, style sheet or font is fetched, from the network or from disk), and only
// within PreviewHtmlBounds. Safe to call from any thread: documents are drawn into images.
namespace PreviewRenderer {

// How pictures are drawn: the largest picture, in device pixels, and the width documents are
// laid out at, in logical pixels. Documents are drawn as pages: dark text on white.
struct Style {
    QSize pictureBounds{1280, 960};
    int documentWidth = 600;
    qreal devicePixelRatio = 1;
};

// Drawn documents are cut after this height, in device pixels.
inline constexpr int maxDocumentHeight = 8000;

// The page for `representation`: images fitted into the picture bounds, HTML and the first
// page of a PDF drawn at the document width. None when it cannot be drawn here (a corrupt or
// oversized image, a PDF that does not open, RTF that is not RTF, HTML past the bounds).
std::optional<PreviewPage> render(const PreviewRepresentation& representation, const Style& style);

// `representation`'s bytes shown as text, never laid out: HTML as its markup in the
// character set it declares, anything else as UTF-8; cut as PreviewContent::decodeText.
// For a clip whose drawing is refused or takes too long.
PreviewPage renderSource(const PreviewRepresentation& representation);

// The page for the copied file `url`: an image file as the image, a text file as the text
// of its first bytes, anything else (and a file that cannot be read) as its icon, name and
// size. Only regular files are read, never more than the limits of PreviewContent.
PreviewPage renderFile(const QUrl& url, const IconTheme& icons, const Style& style);

}  // namespace PreviewRenderer
