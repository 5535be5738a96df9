#pragma once

#include <QIcon>
#include <QQuickImageProvider>

class QQmlEngine;

// The welcome card's images for QML, as "image://welcome/<symbol>/<rrggbb>": a row's symbol
// ("keyboard", "tray", "paste") from the desktop's icon theme, else our own drawing, in one
// colour; and "image://welcome/app", the app's own icon.
class WelcomeIcons : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("welcome");

    WelcomeIcons();

    // Adds the provider to `engine` unless it has one already.
    static void addTo(QQmlEngine& engine);

    // The app's own icon: the installed theme icon "brimwell", else the window icon; null
    // when there is neither.
    static QIcon appIcon();

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};
