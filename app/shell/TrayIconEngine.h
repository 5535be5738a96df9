#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// A tray icon that is both a name and a drawing. A StatusNotifierItem host gets the name
// (QIcon::name), looks it up in the desktop's icon theme and tints a symbolic icon in its own
// colours; every other use draws `drawing`: an XEmbed tray, and a host that cannot find the
// name (it gets the drawing's pixmaps beside the name). An empty name gives the drawing only.
class TrayIconEngine : public QIconEngine {
public:
    TrayIconEngine(QString name, QIcon drawing);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QString name_;
    QIcon drawing_;
};
