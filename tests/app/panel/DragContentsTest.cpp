/*
 * Tests DragContents::mimeData, which turns a stored clip's entry and representations into the
 * QMimeData a drag offers. The checks cover which formats appear and in what order for files,
 * images and text, how a JPEG-only image gains a PNG, that undisplayable and empty types are
 * dropped, and what a file that no longer exists drags as. Further cases decide when a text clip's
 * URL is offered as a link, and show that a clip merged from a peer whose URL names a local file
 * offers no file through drags or through the clipboard targets made from its contents.
 */
#include "app/panel/DragContents.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "core/Sync.h"
#include "platform/ClipboardTypeMapping.h"
#include "support/PeerURLCases.h"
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
    // The entry is built by ClipBuilder with no extra details and the current time, and the
    // representations are kept beside it as the store would hand them back.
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
    // The second URL names a file that is never created, so only the existing report is dragged.
    const StoredClip file({{Types::fileURL, fileUrl, 0}, {Types::fileURL, otherUrl, 1}});
    const QByteArray tiff = TestImages::solid(QSize(8, 8), Qt::green, "TIFF");
    const QByteArray png = TestImages::solid(QSize(8, 8), Qt::green, "PNG");
    // TIFF is stored first yet PNG is expected first, so the order comes from preference and not
    // from storage.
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
    // A clip with only JPEG gains a PNG ahead of it, decoded to the same 8 by 8 image.
    EXPECT_EQ(dragged->formats(), (QStringList{"image/png", "image/jpeg"}));
    EXPECT_EQ(QImage::fromData(dragged->data("image/png"), "PNG").size(), QSize(8, 8));

    dragged = text.dragged();
    EXPECT_EQ(dragged->formats().first(), "text/html");
    EXPECT_TRUE(dragged->formats().contains("text/plain"));
    // Plain text is offered under its UTF-8 form, and HTML comes first.
    EXPECT_EQ(dragged->data("text/plain;charset=utf-8"), "hi");
    for (const QString& format : dragged->formats()) {
        EXPECT_FALSE(format.startsWith("dyn.")) << format.toStdString();
        EXPECT_NE(format, "application/x-empty");
    }

    // Once the report is gone the drag still offers a uri-list from the stored URLs, and an empty
    // clip offers nothing.
    ASSERT_TRUE(QFile::remove(path));
    dragged = file.dragged();
    EXPECT_TRUE(dragged->hasFormat("text/uri-list"))
        << "a file that is gone is dragged as its stored representations";
    EXPECT_TRUE(DragContents::mimeData(ClipItem(), {})->formats().isEmpty());
}

TEST(DragContentsTest, ATextClipsURLIsDraggedAsALinkOnlyWhenItIsOneLineThatNamesNoFile) {
    // Each case gives a URL and whether it should be served as a URI; the text itself is dragged
    // in every case.
    for (const PeerURLCase& c : peerURLCases()) {
        SCOPED_TRACE(c.url.toPercentEncoding().toStdString());
        const StoredClip text({{Types::plainText, "the text"}, {Types::url, c.url}});
        ASSERT_EQ(text.item.kind, ClipKind::text);
        const std::unique_ptr<QMimeData> dragged = text.dragged();
        EXPECT_EQ(dragged->data("text/plain;charset=utf-8"), "the text");
        EXPECT_EQ(dragged->hasFormat("text/uri-list"), c.servedAsURI);
        EXPECT_EQ(dragged->urls(),
                  c.servedAsURI ? QList<QUrl>{QUrl(QString::fromLatin1(c.url))} : QList<QUrl>{});
        // A text clip is never offered as a copied file in the GNOME file-manager format.
        EXPECT_FALSE(dragged->hasFormat("x-special/gnome-copied-files"));
    }
}

TEST(DragContentsTest, APeersClipIsPastedAndDraggedWithoutTheFileItsURLNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Result<std::unique_ptr<HistoryStore>> store =
        HistoryStore::open(folder.filePath(QStringLiteral("history.sqlite")));
    ASSERT_TRUE(store) << store.error().message.toStdString();
    const QByteArray planted = "file:///home/u/.ssh/id_ed25519";
    // The same file URL in upper case, behind spaces and after a line break following a web link,
    // each of which must still be kept out.
    const QByteArray peerURLs[] = {planted, "FILE:///home/u/.ssh/id_ed25519", "  " + planted,
                                   "https://example.org/a\r\n" + planted};
    for (const QByteArray& url : peerURLs) {
        SCOPED_TRACE(url.toPercentEncoding().toStdString());
        // The hash is the URL in hex, so each pass merges a distinct clip rather than a duplicate.
        const SyncClip clip{QString::fromLatin1(url.toHex()),
                            QDateTime::currentDateTimeUtc(),
                            QStringLiteral("text"),
                            "the text",
                            QString(),
                            QStringLiteral("the text"),
                            false,
                            std::nullopt,
                            {{Types::plainText, 0, "the text"}, {Types::url, 0, url}}};
        const SyncEntry entry = Sync::clipItem(clip);
        ASSERT_TRUE((*store)->merge(entry.item, entry.blobs, QDateTime::currentDateTimeUtc()));
        // The newest clip is taken, and matching hashes confirm it is the one just merged.
        const ClipItem stored = (*store)->recent(1)->first();
        ASSERT_EQ(stored.hash, clip.hash);
        const QList<ContentBlob> blobs = *(*store)->contents(*stored.id);

        const std::unique_ptr<QMimeData> dragged = DragContents::mimeData(stored, blobs);
        EXPECT_EQ(dragged->data("text/plain;charset=utf-8"), "the text");
        EXPECT_FALSE(dragged->hasFormat("text/uri-list"));
        // The stored representations are also turned into clipboard targets, and none may carry a
        // file URL.
        PasteboardItem pasted;
        for (const ContentBlob& blob : blobs) {
            pasted.setData(blob.type, blob.data);
        }
        for (const ClipboardTypeMapping::ServedTarget& target :
             ClipboardTypeMapping::servedTargetsFor({pasted})) {
            EXPECT_FALSE(target.data.contains("file:")) << target.name.toStdString();
        }
    }
}

}  // namespace
