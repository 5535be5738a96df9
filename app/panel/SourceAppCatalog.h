#pragma once

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <optional>

class DesktopEntries;
class IconTheme;

// The names and icons of the apps clips were copied from, as the desktop entries name them
// and the icon theme draws them. App ids come from other programs, so each cache holds at
// most `maxCachedApps` apps and lets the least recently asked for go. Main thread only; the
// collaborators must outlive the catalog.
class SourceAppCatalog {
    Q_DECLARE_TR_FUNCTIONS(SourceAppCatalog)

public:
    // The edge, in pixels, of the icons handed out.
    static constexpr int iconSize = 64;
    static constexpr int maxCachedApps = 256;

    SourceAppCatalog(DesktopEntries& entries, IconTheme& icons);

    // The display name of the app `appId`: its desktop entry's name, else the id itself;
    // "Unknown app" without an id or with an empty one.
    QString name(const std::optional<QString>& appId);
    // The icon of the app `appId` from its desktop entry (an icon file or a theme icon), else
    // the theme's generic clipboard icon, else our own paperclip.
    QImage icon(const QString& appId);

private:
    QImage lookUpIcon(const QString& appId) const;

    DesktopEntries& entries_;
    IconTheme& icons_;
    QCache<QString, QString> names_{maxCachedApps};
    QCache<QString, QImage> iconCache_{maxCachedApps};
};
