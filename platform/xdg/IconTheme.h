#pragma once

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

// Icons of a freedesktop icon theme, found by name with plain file reads: in the theme, then
// in the themes it inherits from (depth first, in the order listed), then in "hicolor", then
// among the unthemed icons. Within a theme the first folder whose size fits wins, else the
// folder of the closest size. Safe to use from any thread: nothing here touches QIcon, and a
// theme's index.theme is read once, when first needed, under a lock of its own.
class IconTheme {
public:
    // Icons of `themeName` (empty: "hicolor" only), whose folders are found under each of
    // `searchPaths` (earlier first), with the unthemed icons in `fallbackPaths`.
    IconTheme(QString themeName, QStringList searchPaths, QStringList fallbackPaths);
    ~IconTheme();

    IconTheme(const IconTheme&) = delete;
    IconTheme& operator=(const IconTheme&) = delete;

    // The theme and folders the application's own icons come from (QIcon's theme name, theme
    // search paths and fallback search paths); no theme at all without a GUI application.
    // Main thread only: it reads QIcon's settings.
    static std::unique_ptr<IconTheme> fromApplication();

    // The file of the icon `name` at about `size` pixels square; empty when there is none.
    // Only files of image formats that can be read here are looked at (SVG needs Qt's SVG
    // image plugin). Names holding "/" or starting with "." name no icon.
    QString iconPath(const QString& name, int size) const;

    // The image of the first of `names` that has an icon that can be read, at about `size`
    // pixels square (a scalable icon is drawn to fit `size`); null when none has one.
    QImage image(const QStringList& names, int size) const;

private:
    struct Theme;

    // The theme `name` as its index.theme describes it; null when no folder has an index.
    const Theme* theme(const QString& name) const;
    // The icon `name` in `theme` and the themes it inherits from; `visited` stops loops.
    QString findInTheme(const QString& themeName, const QString& name, int size,
                        QStringList& visited) const;
    QString lookupInTheme(const Theme& theme, const QString& name, int size) const;
    QString lookupUnthemed(const QString& name) const;

    const QString themeName_;
    const QStringList searchPaths_;
    const QStringList fallbackPaths_;
    // File extensions looked for, most wanted first: png, svg, xpm, as far as readable.
    const QStringList extensions_;

    mutable QMutex mutex_;
    // Themes read so far, null for names without an index; entries are never removed.
    mutable std::map<QString, std::unique_ptr<const Theme>> themes_;
};
