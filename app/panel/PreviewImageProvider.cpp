/*
 * Hands QML whatever image the shared Picture holds at that moment. Picture's mutex lets the
 * controller replace the image while the engine reads it from another thread.
 */
#include "app/panel/PreviewImageProvider.h"

#include <QMutexLocker>

void PreviewImageProvider::Picture::set(QImage image) {
    const QMutexLocker lock(&mutex_);
    image_ = std::move(image);
}

QImage PreviewImageProvider::Picture::get() const {
    const QMutexLocker lock(&mutex_);
    return image_;
}

PreviewImageProvider::PreviewImageProvider(std::shared_ptr<Picture> picture)
    : QQuickImageProvider(QQuickImageProvider::Image), picture_(std::move(picture)) {}

// The id and the requested size are ignored, and the size reported is the stored image's own.
QImage PreviewImageProvider::requestImage(const QString&, QSize* size, const QSize&) {
    const QImage image = picture_->get();
    if (size) {
        *size = image.size();
    }
    return image;
}
