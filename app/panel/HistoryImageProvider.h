#pragma once

#include <QQuickImageProvider>
#include <QString>
#include <chrono>
#include <cstdint>

class HistoryViewModel;

// Serves the panel's images to QML from the view model's caches, under the provider id
// `providerId`: "image://history/thumbnail/<clip id>" and
// "image://history/appicon/<percent-encoded app id>" (empty for a clip without source app).
// An unknown or malformed id gives a null image. May be asked from any thread: the lookup
// itself runs on the view model's thread, and a request from another thread that it does
// not answer within `lookUpTimeout` gets a null image. The view model must outlive the
// provider.
class HistoryImageProvider : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("history");
    static constexpr std::chrono::seconds lookUpTimeout{2};

    explicit HistoryImageProvider(HistoryViewModel& model);

    // The source URL of the clip's thumbnail and of an app's icon.
    static QString thumbnailSource(int64_t clipId);
    static QString appIconSource(const QString& appId);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    static QImage lookUp(HistoryViewModel& model, const QString& id);

    HistoryViewModel& model_;
};
