#pragma once

#include <QQuickImageProvider>

class ExclusionsModel;
class IconTheme;

// The settings window's images, under "image://settingsicon/": "symbol/<name>" is the icon
// theme's icon of that name (its symbolic variant, else a bundled drawing), "app/<id>" the
// icon of an excluded app (percent-encoded id). Loaded on the main thread (no asynchronous
// images): the exclusions model is main-thread only.
class SettingsImageProvider : public QQuickImageProvider {
public:
    // `icons` may be null: bundled drawings only. Both must outlive the provider.
    SettingsImageProvider(const IconTheme* icons, const ExclusionsModel& exclusions);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The bundled drawing of the icon `name`; null when none is bundled.
    static QImage bundledIcon(const QString& name, int side);

private:
    const IconTheme* icons_;
    const ExclusionsModel& exclusions_;
};
