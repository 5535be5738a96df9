#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>
#include <memory>

// Serves the preview's one picture (a decoded image, a PDF page, a drawn HTML document or a
// file's icon) to QML under the provider id `providerId`. The controller sets the picture;
// any id gives the current one, so a new source URL per picture is enough to reload it. May
// be asked from any thread.
class PreviewImageProvider : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("preview");

    // What the controller and the provider share: the engine owns the provider, and either
    // may go first.
    class Picture {
    public:
        void set(QImage image);
        QImage get() const;

    private:
        mutable QMutex mutex_;
        QImage image_;
    };

    explicit PreviewImageProvider(std::shared_ptr<Picture> picture);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<Picture> picture_;
};
