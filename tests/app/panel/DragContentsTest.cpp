#include "app/panel/DragContents.h"
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

namespace Types = PasteboardTypes;

// A clip as the history stores it: its entry and its representations.
struct StoredClip {
    explicit StoredClip(const QList<ContentBlob>& contents)
        : item(ClipBuilder::makeItem(contents, std::nullopt, std::nullopt,
                                     QDateTime::currentDateTimeUtc())),
          blobs(contents) {}
    std::unique_ptr<QMimeData> dragged() const { return DragContents::mimeData(item, blobs); }

    ClipItem item;
    QList<ContentBlob> blobs;
};

TEST(DragContentsTest, DragsOfferTheRepresentationsInPreferenceOrder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("contents");
    report.close();
    const QByteArray fileUrl = QUrl::fromLocalFile(path).toEncoded();
    const QByteArray otherUrl = QUrl::fromLocalFile(folder.filePath("b.txt")).toEncoded();
    const StoredClip file({{Types::fileURL, fileUrl, 0}, {Types::fileURL, otherUrl, 1}});
    const QByteArray tiff = TestImages::solid(QSize(8, 8), Qt::green, "TIFF");
    const QByteArray png = TestImages::solid(QSize(8, 8), Qt::green, "PNG");
    const StoredClip image({{Types::tiff, tiff}, {Types::png, png}});
    const StoredClip text({{Types::plainText, "hi"},
                           {QStringLiteral("dyn.ah62d4rv4gu8y"), "opaque"},
                           {Types::html, "<b>hi</b>"},
                           {QStringLiteral("application/x-empty"), ""}});

    std::unique_ptr<QMimeData> dragged = file.dragged();
    EXPECT_EQ(dragged->formats(), QStringList{"text/uri-list"});
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});

    dragged = image.dragged();
    ASSERT_FALSE(dragged->formats().isEmpty());
    EXPECT_EQ(dragged->formats().first(), "image/png");
    EXPECT_LT(dragged->formats().indexOf("image/png"), dragged->formats().indexOf("image/tiff"));
    EXPECT_EQ(dragged->data("image/png"), png);

    const StoredClip jpegOnly({{Types::jpeg, TestImages::solid(QSize(8, 8), Qt::red, "jpeg")}});
    dragged = jpegOnly.dragged();
    EXPECT_EQ(dragged->formats(), (QStringList{"image/png", "image/jpeg"}));
    EXPECT_EQ(QImage::fromData(dragged->data("image/png"), "PNG").size(), QSize(8, 8));

    dragged = text.dragged();
    EXPECT_EQ(dragged->formats().first(), "text/html");
    EXPECT_TRUE(dragged->formats().contains("text/plain"));
    EXPECT_EQ(dragged->data("text/plain;charset=utf-8"), "hi");
    for (const QString& format : dragged->formats()) {
        EXPECT_FALSE(format.startsWith("dyn.")) << format.toStdString();
        EXPECT_NE(format, "application/x-empty");
    }

    ASSERT_TRUE(QFile::remove(path));
    dragged = file.dragged();
    EXPECT_TRUE(dragged->hasFormat("text/uri-list"))
        << "a file that is gone is dragged as its stored representations";
    EXPECT_TRUE(DragContents::mimeData(ClipItem(), {})->formats().isEmpty());
}

}  // namespace
