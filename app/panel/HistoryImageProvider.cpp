#include "app/panel/HistoryImageProvider.h"

#include "app/panel/HistoryViewModel.h"

#include <QThread>
#include <QUrl>

namespace {

const QString kThumbnailPrefix = QStringLiteral("thumbnail/");
const QString kAppIconPrefix = QStringLiteral("appicon/");

}  // namespace

HistoryImageProvider::HistoryImageProvider(HistoryViewModel& model)
    : QQuickImageProvider(QQuickImageProvider::Image), model_(model) {}

QString HistoryImageProvider::thumbnailSource(int64_t clipId) {
    return QStringLiteral("image://%1/%2%3").arg(providerId, kThumbnailPrefix).arg(clipId);
}

QString HistoryImageProvider::appIconSource(const QString& appId) {
    return QStringLiteral("image://%1/%2%3")
        .arg(providerId, kAppIconPrefix, QString::fromLatin1(QUrl::toPercentEncoding(appId)));
}

QImage HistoryImageProvider::requestImage(const QString& id, QSize* size,
                                          const QSize& requestedSize) {
    QImage image;
    if (QThread::currentThread() == model_.thread()) {
        image = lookUp(id);
    } else {
        // QML may load images on a thread of its own; the caches belong to the main thread.
        QMetaObject::invokeMethod(
            &model_, [this, &id, &image] { image = lookUp(id); }, Qt::BlockingQueuedConnection);
    }
    if (size) {
        *size = image.size();
    }
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()) {
        return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage HistoryImageProvider::lookUp(const QString& id) {
    if (id.startsWith(kThumbnailPrefix)) {
        bool ok = false;
        const qint64 clipId = id.mid(kThumbnailPrefix.size()).toLongLong(&ok);
        return ok ? model_.thumbnail(clipId).value_or(QImage()) : QImage();
    }
    if (id.startsWith(kAppIconPrefix)) {
        return model_.appIcon(QUrl::fromPercentEncoding(id.mid(kAppIconPrefix.size()).toLatin1()));
    }
    return {};
}
