/*
 * Serves the settings window's icons, choosing the source by id prefix. App icons come from the
 * exclusions model; symbol icons come from the icon theme, with a bundled SVG as the fallback.
 * Every image is fitted to a square side derived from the requested size.
 */
#include "app/preferences/SettingsImageProvider.h"

#include "app/capture/ExclusionsModel.h"
#include "platform/xdg/IconTheme.h"

#include <QImageReader>
#include <QUrl>

namespace {

constexpr int kDefaultSide = 32;
// Largest side drawn, whatever a view asks for.
constexpr int kMaxSide = 256;

}  // namespace

SettingsImageProvider::SettingsImageProvider(const IconTheme* icons,
                                             const ExclusionsModel& exclusions)
    : QQuickImageProvider(QQuickImageProvider::Image), icons_(icons), exclusions_(exclusions) {}

QImage SettingsImageProvider::requestImage(const QString& id, QSize* size,
                                           const QSize& requestedSize) {
    const int asked = std::max(requestedSize.width(), requestedSize.height());
    // A 0×0 request gets 32; a 600×400 request is capped to 256.
    const int side = std::clamp(asked > 0 ? asked : kDefaultSide, 1, kMaxSide);
    QImage image;
    if (id.startsWith(u"app/")) {
        // Strips "app/" and decodes the percent-encoding of the app id.
        const QString appId = QUrl::fromPercentEncoding(id.mid(4).toLatin1());
        image = exclusions_.icon(appId).scaled(side, side, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation);
    } else if (id.startsWith(u"symbol/")) {
        const QString name = id.mid(7);
        if (icons_ != nullptr) {
            // Tries the name with -symbolic appended first, then the plain name.
            image = icons_->image({name + QStringLiteral("-symbolic"), name}, side);
        }
        // Also reached when there is no icon theme.
        if (image.isNull()) {
            image = bundledIcon(name, side);
        }
    }
    // An id with neither prefix yields a null image, and `size` reports it as empty.
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

QImage SettingsImageProvider::bundledIcon(const QString& name, int side) {
    // Rejects a slash or a leading dot, so the name stays a single file name inside the bundled
    // icons folder.
    if (name.contains(u'/') || name.startsWith(u'.')) {
        return {};
    }
    QImageReader reader(QStringLiteral(":/brimwell/preferences/icons/") + name +
                        QStringLiteral(".svg"));
    reader.setScaledSize(QSize(side, side));
    return reader.read();
}
