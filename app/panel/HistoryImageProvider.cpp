#include "app/panel/HistoryImageProvider.h"

#include "app/panel/HistoryViewModel.h"

#include <QThread>
#include <QUrl>
#include <future>
#include <memory>

namespace {

// lookUp tells thumbnails from icons by these prefixes, so each source builder must use the
// matching one.
const QString kThumbnailPrefix = QStringLiteral("thumbnail/");
const QString kAppIconPrefix = QStringLiteral("appicon/");

}  // namespace

HistoryImageProvider::HistoryImageProvider(HistoryViewModel& model)
    : QQuickImageProvider(QQuickImageProvider::Image), model_(model) {}

QString HistoryImageProvider::thumbnailSource(int64_t clipId) {
    return QStringLiteral("image://%1/%2%3").arg(providerId, kThumbnailPrefix).arg(clipId);
}

QString HistoryImageProvider::appIconSource(const QString& appId) {
    // Percent-encoding keeps a slash or other reserved character in the app id inside the last
    // path segment; lookUp decodes it again.
    return QStringLiteral("image://%1/%2%3")
        .arg(providerId, kAppIconPrefix, QString::fromLatin1(QUrl::toPercentEncoding(appId)));
}

QImage HistoryImageProvider::requestImage(const QString& id, QSize* size,
                                          const QSize& requestedSize) {
    QImage image;
    if (QThread::currentThread() == model_.thread()) {
        image = lookUp(model_, id);
    } else {
        // Asynchronous QML images load on a thread of their own, while the caches belong to
        // the main thread. The wait is bounded: the main thread may itself be waiting for
        // the loading thread, as when QML shuts down.
        auto answer = std::make_shared<std::promise<QImage>>();
        // The promise is shared with the queued lambda, so it outlives this call even when the
        // wait times out and this function returns first.
        std::future<QImage> answered = answer->get_future();
        QMetaObject::invokeMethod(
            &model_, [model = &model_, id, answer] { answer->set_value(lookUp(*model, id)); },
            Qt::QueuedConnection);
        // On timeout the image stays null, and the late answer goes to a promise nobody reads any
        // more.
        if (answered.wait_for(lookUpTimeout) == std::future_status::ready) {
            image = answered.get();
        }
    }
    // The reported size is the looked-up size, before any scaling below.
    if (size) {
        *size = image.size();
    }
    // A missing or empty requested size, such as 0×0, returns the image as looked up.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty()) {
        return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage HistoryImageProvider::lookUp(HistoryViewModel& model, const QString& id) {
    if (id.startsWith(kThumbnailPrefix)) {
        bool ok = false;
        const qint64 clipId = id.mid(kThumbnailPrefix.size()).toLongLong(&ok);
        // A non-numeric id such as "thumbnail/abc" gives a null image without asking the model.
        return ok ? model.thumbnail(clipId).value_or(QImage()) : QImage();
    }
    if (id.startsWith(kAppIconPrefix)) {
        return model.appIcon(QUrl::fromPercentEncoding(id.mid(kAppIconPrefix.size()).toLatin1()));
    }
    return {};
}
