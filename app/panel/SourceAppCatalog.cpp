/*
 * Names and icons of source apps, looked up through the desktop entries and the icon theme and
 * kept in two bounded caches keyed by app id.
 */
#include "app/panel/SourceAppCatalog.h"

#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace {

// The generic icon of a clip whose app has none: freedesktop names, most fitting first.
const QStringList kGenericClipIconNames = {QStringLiteral("edit-paste"),
                                           QStringLiteral("edit-copy")};

QImage readScaled(const QString& file) {
    QImageReader reader(file);
    reader.setScaledSize(QSize(SourceAppCatalog::iconSize, SourceAppCatalog::iconSize));
    return reader.read();
}

}  // namespace

SourceAppCatalog::SourceAppCatalog(DesktopEntries& entries, IconTheme& icons)
    : entries_(entries), icons_(icons) {}

// Missing and empty ids are not cached; any other id is cached, even when it has no entry and its
// own id is the name.
QString SourceAppCatalog::name(const std::optional<QString>& appId) {
    if (!appId || appId->isEmpty()) {
        return tr("Unknown app");
    }
    if (const QString* cached = names_.object(*appId)) {
        return *cached;
    }
    const std::optional<DesktopEntries::Entry> entry = entries_.entryForApp(*appId);
    const QString name = entry ? entry->name : *appId;
    // The cache owns the new string and may evict it at once, so the local copy is what gets
    // returned.
    names_.insert(*appId, new QString(name));
    return name;
}

QImage SourceAppCatalog::icon(const QString& appId) {
    if (const QImage* cached = iconCache_.object(appId)) {
        return *cached;
    }
    const QImage icon = lookUpIcon(appId);
    iconCache_.insert(appId, new QImage(icon));
    return icon;
}

// Tries the entry's icon first (a file when its path is absolute, otherwise a theme name), then
// the generic clipboard icons, then the bundled paperclip.
QImage SourceAppCatalog::lookUpIcon(const QString& appId) const {
    QImage icon;
    if (!appId.isEmpty()) {
        if (const std::optional<DesktopEntries::Entry> entry = entries_.entryForApp(appId)) {
            // The file is read at 64×64 exactly, so a non-square icon is stretched.
            if (QFileInfo(entry->icon).isAbsolute()) {
                icon = readScaled(entry->icon);
            } else if (!entry->icon.isEmpty()) {
                icon = icons_.image({entry->icon}, iconSize);
            }
        }
    }
    if (icon.isNull()) {
        icon = icons_.image(kGenericClipIconNames, iconSize);
    }
    if (icon.isNull()) {
        // A desktop whose icon theme has no clipboard icon gets our own.
        icon = readScaled(QStringLiteral(":/brimwell/shell/icons/paperclip.svg"));
    }
    return icon;
}
