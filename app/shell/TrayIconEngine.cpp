/*
 * Answers drawing requests from the wrapped icon and name requests from the separate name, so one
 * QIcon gives a name lookup one thing and a pixel request another.
 */
#include "app/shell/TrayIconEngine.h"

#include <QPainter>

TrayIconEngine::TrayIconEngine(QString name, QIcon drawing)
    : name_(std::move(name)), drawing_(std::move(drawing)) {}

void TrayIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    // Centred, so a drawing smaller than `rect` is not pinned to its top-left corner.
    drawing_.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize TrayIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return drawing_.actualSize(size, mode, state);
}

QPixmap TrayIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return drawing_.pixmap(size, mode, state);
}

QPixmap TrayIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale) {
    // Passes `scale` on, so a high-density screen gets pixels at its device ratio.
    return drawing_.pixmap(size, scale, mode, state);
}

QList<QSize> TrayIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return drawing_.availableSizes(mode, state);
}

QString TrayIconEngine::iconName() {
    return name_;
}

bool TrayIconEngine::isNull() {
    return drawing_.isNull();
}

QString TrayIconEngine::key() const {
    return QStringLiteral("TrayIconEngine");
}

QIconEngine* TrayIconEngine::clone() const {
    // Copies keep both the name and the drawing.
    return new TrayIconEngine(name_, drawing_);
}
