#include "app/panel/QuickLookController.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/IconTheme.h"
#include "support/TestImages.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

ClipItem clip(ClipKind kind, int64_t id, const QString& title) {
    ClipItem item;
    item.id = id;
    item.kind = kind;
    item.title = title;
    return item;
}

// A controller on a window of its own (offscreen), with the desktop's side recorded.
class QuickLookControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        QuickLookController::Desktop desktop;
        desktop.openUrl = [this](const QUrl& url) {
            opened_.append(url);
            return true;
        };
        desktop.appName = [this](const QString& mimeType) -> std::optional<QString> {
            asked_.append(mimeType);
            return mimeType == "image/png" ? std::optional<QString>("Image Viewer") : std::nullopt;
        };
        desktop.previewFolder = folder_;
        desktop.icons = &icons_;
        controller_ = std::make_unique<QuickLookController>(engine_, theme_, desktop);
    }

    QTemporaryDir root_;
    QString folder_ = root_.filePath("PasteholdPreview");
    AppSettings settings_{root_.filePath("settings")};
    ThemeController theme_{settings_};
    IconTheme icons_{QString(), {}, {}};
    QQmlEngine engine_;
    QList<QUrl> opened_;
    QStringList asked_;
    std::unique_ptr<QuickLookController> controller_;
};

TEST_F(QuickLookControllerTest, ToggleShowsThePreviewAndHidesIt) {
    QList<bool> changes;
    QObject::connect(controller_.get(), &QuickLookController::visibleChanged,
                     [&](bool visible) { changes.append(visible); });
    const QList<ContentBlob> blobs{
        {PasteboardTypes::tiff, TestImages::solid(QSize(300, 200), Qt::red, "TIFF")},
        {PasteboardTypes::png, TestImages::solid(QSize(300, 200), Qt::blue)}};
    controller_->toggle(clip(ClipKind::image, 4, "Image 300 × 200"), blobs);
    ASSERT_TRUE(controller_->isVisible());
    ASSERT_NE(controller_->window(), nullptr);
    EXPECT_TRUE(controller_->window()->isVisible());
    EXPECT_EQ(controller_->window()->title(), "Image 300 × 200");
    EXPECT_EQ(controller_->mode(), "image");
    EXPECT_EQ(controller_->pictureSize(), QSize(300, 200));
    EXPECT_EQ(controller_->openLabel(), "Open in Image Viewer");
    EXPECT_EQ(controller_->window()->size(), QSize(360, 248));
    EXPECT_TRUE(controller_->window()->flags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], true);

    controller_->toggle(clip(ClipKind::image, 4, "Image"), blobs);
    EXPECT_FALSE(controller_->isVisible());
    EXPECT_FALSE(controller_->window()->isVisible());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1], false);
    controller_->close();
    EXPECT_EQ(changes.size(), 2);
}

// The held Space that opened the preview does not close it by repeating; closing the window
// from its title bar hides it for the next preview.
TEST_F(QuickLookControllerTest, RepeatsAreIgnoredAndTheTitleBarCloses) {
    const QList<ContentBlob> blobs{{PasteboardTypes::plainText, "text"}};
    controller_->toggle(clip(ClipKind::text, 2, "Text"), blobs);
    ASSERT_TRUE(controller_->isVisible());
    QQuickWindow* window = controller_->window();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(window, &repeat);
    EXPECT_TRUE(controller_->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &escape);
    EXPECT_FALSE(controller_->isVisible());

    controller_->toggle(clip(ClipKind::text, 2, "Text"), blobs);
    ASSERT_TRUE(controller_->isVisible());
    window->close();
    EXPECT_FALSE(controller_->isVisible());
    controller_->toggle(clip(ClipKind::text, 2, "Text"), blobs);
    EXPECT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->window(), window);
}

TEST_F(QuickLookControllerTest, NothingPreviewableOpensNothing) {
    QList<bool> changes;
    QObject::connect(controller_.get(), &QuickLookController::visibleChanged,
                     [&](bool visible) { changes.append(visible); });
    const QList<QList<ContentBlob>> cases{
        {},
        {{PasteboardTypes::png, QByteArray()}},
        {{QStringLiteral("com.example.private"), "x"}},
        {{PasteboardTypes::png, "corrupt"}},
    };
    for (const QList<ContentBlob>& blobs : cases) {
        controller_->toggle(clip(ClipKind::image, 1, "x"), blobs);
        EXPECT_FALSE(controller_->isVisible());
    }
    controller_->toggle(clip(ClipKind::file, 1, "x"), {{PasteboardTypes::plainText, "x"}});
    EXPECT_FALSE(controller_->isVisible());
    EXPECT_TRUE(changes.isEmpty());
}

// Opening in another app writes the shown representation (a representation that does not
// draw gives way to the next) and hands that file to the desktop.
TEST_F(QuickLookControllerTest, OpenWritesTheShownRepresentationAndHandsItOver) {
    const QByteArray tiff = TestImages::solid(QSize(20, 20), Qt::red, "TIFF");
    controller_->toggle(clip(ClipKind::image, 5, "x"),
                        {{PasteboardTypes::png, "corrupt png"}, {PasteboardTypes::tiff, tiff}});
    ASSERT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->openLabel(), "Open");
    controller_->openInDefaultApp();
    EXPECT_FALSE(controller_->isVisible());
    const QString path = folder_ + "/clip-5.tiff";
    ASSERT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(path)});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tiff);
    EXPECT_EQ(file.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    controller_->toggle(
        clip(ClipKind::richText, 6, "Rich"),
        {{PasteboardTypes::plainText, "plain"}, {PasteboardTypes::rtf, "{\\rtf1 rich}"}});
    EXPECT_EQ(controller_->mode(), "text");
    EXPECT_EQ(controller_->text(), "rich");
    controller_->openInDefaultApp();
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[1], QUrl::fromLocalFile(folder_ + "/clip-6.rtf"));
}

TEST_F(QuickLookControllerTest, AFileClipShowsAndOpensTheFileItself) {
    const QString photo = root_.filePath("photo.png");
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TestImages::solid(QSize(40, 30), Qt::green));
    }
    const QList<ContentBlob> blobs{
        {PasteboardTypes::fileURL, QUrl::fromLocalFile(photo).toEncoded(), 0},
        {PasteboardTypes::fileURL, "file:///nowhere/other.txt", 1}};
    controller_->toggle(clip(ClipKind::file, 8, "photo.png"), blobs);
    ASSERT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->mode(), "image");
    EXPECT_EQ(controller_->pictureSize(), QSize(40, 30));
    EXPECT_EQ(controller_->openLabel(), "Open in Image Viewer");
    controller_->openInDefaultApp();
    EXPECT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(photo)});
    EXPECT_FALSE(QDir(folder_).exists());
}

}  // namespace
