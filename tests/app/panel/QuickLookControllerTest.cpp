/*
 * Tests QuickLookController from end to end on an offscreen window. toggle picks a clip's
 * candidates, draws them away from the event loop, and shows the result in a QML window, or hides
 * a visible preview. openInDefaultApp either writes the shown representation through PreviewFile
 * into the preview folder or passes a file clip's own URL. It then hands that URL to the Desktop
 * callbacks. Preview files are removed as their clips leave the HistoryStore. The fixture's
 * Desktop only records opened URLs and the MIME types it is asked about, so nothing is launched,
 * and tests wait with waitUntil because drawing finishes later.
 */
#include "app/common/SignalHub.h"
#include "app/panel/QuickLookController.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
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
#include <QTimer>

namespace {

// The title set here becomes the window title.
ClipItem clip(ClipKind kind, int64_t id, const QString& title) {
    ClipItem item;
    item.id = id;
    item.kind = kind;
    item.title = title;
    return item;
}

// Tables `depth` deep with `text` in the innermost cell.
QByteArray nestedTables(int depth, const QByteArray& text) {
    return QByteArray("<table><tr><td>").repeated(depth) + text +
           QByteArray("</td></tr></table>").repeated(depth);
}

// A controller on a window of its own (offscreen) over a history database, with the
// desktop's side recorded.
class QuickLookControllerTest : public testing::Test {
protected:
    // The store must be open before makeController, which passes it on by reference.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        Result<std::unique_ptr<HistoryStore>> opened =
            HistoryStore::open(root_.filePath("history.sqlite"));
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        store_ = std::move(*opened);
        controller_ = makeController();
    }

    // A test can rebuild the controller with a 0 ms deadline, so every drawing is late.
    std::unique_ptr<QuickLookController> makeController(
        std::chrono::milliseconds drawDeadline = std::chrono::seconds(2)) {
        QuickLookController::Desktop desktop;
        // Records the URL and reports success without launching anything.
        desktop.openUrl = [this](const QUrl& url) {
            opened_.append(url);
            return true;
        };
        // Names an app only for image/png, so only PNG content gets an "Open in …" label; every
        // asked type is recorded.
        desktop.appName = [this](const QString& mimeType) -> std::optional<QString> {
            asked_.append(mimeType);
            return mimeType == "image/png" ? std::optional<QString>("Image Viewer") : std::nullopt;
        };
        desktop.previewFolder = folder_;
        desktop.icons = &icons_;
        desktop.drawDeadline = drawDeadline;
        // The controller keeps references to engine_, theme_, *store_ and icons_. controller_ is
        // the last member declared, so it is destroyed before all of them.
        return std::make_unique<QuickLookController>(engine_, theme_, *store_, desktop);
    }

    // Toggles the preview of `item` and waits until its drawing is over.
    testing::AssertionResult draw(const ClipItem& item, const QList<ContentBlob>& blobs) {
        // If this toggle hides a visible preview instead, isDrawing is already false and the wait
        // returns at once.
        controller_->toggle(item, blobs);
        if (!waitUntil([&] { return !controller_->isDrawing(); })) {
            return testing::AssertionFailure() << "still drawing " << item.title.toStdString();
        }
        return testing::AssertionSuccess();
    }

    // Records `blobs` in the history; returns the stored clip.
    ClipItem record(const QList<ContentBlob>& blobs) {
        // makeItem builds the clip from the blobs with its two optional arguments unset and the
        // current UTC time; record stores both the clip and the blobs.
        Result<ClipItem> stored =
            store_->record(ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt,
                                                 QDateTime::currentDateTimeUtc()),
                           blobs);
        EXPECT_TRUE(stored) << stored.error().message.toStdString();
        // On failure a default clip without an id is returned, after the failure has been
        // recorded.
        return stored.value_or(ClipItem());
    }

    QTemporaryDir root_;
    QString folder_ = root_.filePath("PasteholdPreview");
    std::unique_ptr<HistoryStore> store_;
    // theme_ is built from settings_, so settings_ must be declared first.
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
    // The PNG ranks above the TIFF, which is listed first; the picture keeps its 300×200 size.
    ASSERT_TRUE(draw(clip(ClipKind::image, 4, "Image 300 × 200"), blobs));
    ASSERT_TRUE(controller_->isVisible());
    ASSERT_NE(controller_->window(), nullptr);
    EXPECT_TRUE(controller_->window()->isVisible());
    EXPECT_EQ(controller_->window()->title(), "Image 300 × 200");
    EXPECT_EQ(controller_->mode(), "image");
    EXPECT_EQ(controller_->pictureSize(), QSize(300, 200));
    EXPECT_EQ(controller_->openLabel(), "Open in Image Viewer");
    // For this picture the window is 60 wider and 48 taller than the image.
    EXPECT_EQ(controller_->window()->size(), QSize(360, 248));
    EXPECT_TRUE(controller_->window()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Showing emits visibleChanged exactly once, with true.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], true);

    // A toggle while the preview is visible hides it, even when the title given differs.
    controller_->toggle(clip(ClipKind::image, 4, "Image"), blobs);
    EXPECT_FALSE(controller_->isVisible());
    EXPECT_FALSE(controller_->window()->isVisible());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1], false);
    // Closing an already hidden preview emits nothing more.
    controller_->close();
    EXPECT_EQ(changes.size(), 2);
}

// The held Space that opened the preview does not close it by repeating; closing the window
// from its title bar hides it for the next preview.
TEST_F(QuickLookControllerTest, RepeatsAreIgnoredAndTheTitleBarCloses) {
    const QList<ContentBlob> blobs{{PasteboardTypes::plainText, "text"}};
    ASSERT_TRUE(draw(clip(ClipKind::text, 2, "Text"), blobs));
    ASSERT_TRUE(controller_->isVisible());
    QQuickWindow* window = controller_->window();
    // The final true marks the key press as an autorepeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(window, &repeat);
    EXPECT_TRUE(controller_->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &escape);
    EXPECT_FALSE(controller_->isVisible());

    ASSERT_TRUE(draw(clip(ClipKind::text, 2, "Text"), blobs));
    ASSERT_TRUE(controller_->isVisible());
    // Closing from the title bar counts as hiding, and the next preview reuses the same window
    // object.
    window->close();
    EXPECT_FALSE(controller_->isVisible());
    ASSERT_TRUE(draw(clip(ClipKind::text, 2, "Text"), blobs));
    EXPECT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->window(), window);
}

TEST_F(QuickLookControllerTest, NothingPreviewableOpensNothing) {
    QList<bool> changes;
    QObject::connect(controller_.get(), &QuickLookController::visibleChanged,
                     [&](bool visible) { changes.append(visible); });
    // No blobs, an empty blob, an unranked type, and a PNG that fails to decode each end with
    // nothing shown.
    const QList<QList<ContentBlob>> cases{
        {},
        {{PasteboardTypes::png, QByteArray()}},
        {{QStringLiteral("com.example.private"), "x"}},
        {{PasteboardTypes::png, "corrupt"}},
    };
    for (const QList<ContentBlob>& blobs : cases) {
        ASSERT_TRUE(draw(clip(ClipKind::image, 1, "x"), blobs));
        EXPECT_FALSE(controller_->isVisible());
    }
    // A file clip without a fileURL blob shows nothing either, and no case ever emitted
    // visibleChanged.
    ASSERT_TRUE(draw(clip(ClipKind::file, 1, "x"), {{PasteboardTypes::plainText, "x"}}));
    EXPECT_FALSE(controller_->isVisible());
    EXPECT_TRUE(changes.isEmpty());
}

// Opening in another app writes the shown representation (a representation that does not
// draw gives way to the next) and hands that file to the desktop.
TEST_F(QuickLookControllerTest, OpenWritesTheShownRepresentationAndHandsItOver) {
    const QByteArray tiff = TestImages::solid(QSize(20, 20), Qt::red, "TIFF");
    // The corrupt PNG ranks first but fails to draw, so the TIFF is shown. image/tiff gets no app
    // name, so the label is plain "Open".
    ASSERT_TRUE(draw(clip(ClipKind::image, 5, "x"),
                     {{PasteboardTypes::png, "corrupt png"}, {PasteboardTypes::tiff, tiff}}));
    ASSERT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->openLabel(), "Open");
    // Opening hides the preview and writes clip-5.tiff from the id and the shown representation's
    // extension, holding the TIFF bytes unchanged.
    controller_->openInDefaultApp();
    EXPECT_FALSE(controller_->isVisible());
    const QString path = folder_ + "/clip-5.tiff";
    ASSERT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(path)});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tiff);
    // Only owner and user read and write bits may remain on the written file.
    EXPECT_EQ(file.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    // RTF outranks plain text and is shown as the text "rich", so opening writes the .rtf rather
    // than the plain text.
    ASSERT_TRUE(
        draw(clip(ClipKind::richText, 6, "Rich"),
             {{PasteboardTypes::plainText, "plain"}, {PasteboardTypes::rtf, "{\\rtf1 rich}"}}));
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
    // Only the first fileURL is drawn, from the file's own PNG content; the second points nowhere
    // and is ignored.
    ASSERT_TRUE(draw(clip(ClipKind::file, 8, "photo.png"), blobs));
    ASSERT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->mode(), "image");
    EXPECT_EQ(controller_->pictureSize(), QSize(40, 30));
    EXPECT_EQ(controller_->openLabel(), "Open in Image Viewer");
    // Opening hands over the original file's URL and never creates the preview folder.
    controller_->openInDefaultApp();
    EXPECT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(photo)});
    EXPECT_FALSE(QDir(folder_).exists());
}

// Nested tables would take minutes to lay out: the preview shows the clip's plain text, or
// without one its markup, and the app's event loop keeps turning while the preview is made.
TEST_F(QuickLookControllerTest, NestedTablesShowAsTextWhileTheAppKeepsRunning) {
    // 25 levels is past the layout bounds, so the HTML is never drawn.
    const QByteArray html = nestedTables(25, "deep");
    const struct {
        QList<ContentBlob> blobs;
        QString text;
    } cases[] = {
        {{{PasteboardTypes::html, html}, {PasteboardTypes::plainText, "deep"}}, "deep"},
        {{{PasteboardTypes::html, html}}, QString::fromUtf8(html)},
    };
    for (const auto& c : cases) {
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
        // A 0 ms timer counts event-loop turns while the preview is being made.
        ticker.start(0);
        controller_->toggle(clip(ClipKind::richText, 3, "Tables"), c.blobs);
        // toggle returns while the drawing is still running, before anything is visible.
        EXPECT_TRUE(controller_->isDrawing());
        EXPECT_FALSE(controller_->isVisible());
        ASSERT_TRUE(waitUntil([&] { return controller_->isVisible(); }));
        // At least one turn shows that the event loop kept running during the drawing.
        EXPECT_GT(turns, 0);
        EXPECT_FALSE(controller_->isDrawing());
        EXPECT_EQ(controller_->mode(), "text");
        EXPECT_EQ(controller_->text(), c.text);
        controller_->close();
    }
}

// A drawing that outlasts the deadline gives way to the clip's text; a clip without text
// then opens nothing. A late drawing never replaces what shows.
TEST_F(QuickLookControllerTest, ADrawingPastTheDeadlineShowsTheText) {
    // Replaces the fixture's controller with one whose deadline is 0 ms.
    controller_ = makeController(std::chrono::milliseconds(0));
    const QList<ContentBlob> blobs{{PasteboardTypes::html, "<h1>Heading</h1>"},
                                   {PasteboardTypes::plainText, "Heading"}};
    // The HTML misses the deadline, so the clip's plain text is shown.
    ASSERT_TRUE(draw(clip(ClipKind::richText, 3, "Heading"), blobs));
    ASSERT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->mode(), "text");
    EXPECT_EQ(controller_->text(), "Heading");
    // Opening writes the text that is shown, as a .txt file, not the HTML.
    controller_->openInDefaultApp();
    EXPECT_EQ(opened_, QList<QUrl>{QUrl::fromLocalFile(folder_ + "/clip-3.txt")});

    // A PNG alone also misses the deadline and has no text to fall back on, so nothing opens.
    ASSERT_TRUE(draw(clip(ClipKind::image, 4, "Image"),
                     {{PasteboardTypes::png, TestImages::solid(QSize(30, 20), Qt::red)}}));
    EXPECT_FALSE(controller_->isVisible());
}

// A second toggle while the first preview is still being drawn drops it: only a later
// preview shows.
TEST_F(QuickLookControllerTest, ToggleWhileDrawingDropsThePreview) {
    QList<bool> changes;
    // Counts stop with the test's body; the controller's teardown hides the window.
    QObject counting;
    // Passing counting as the context disconnects the lambda when counting is destroyed, which
    // happens before changes goes away and before the teardown emits.
    QObject::connect(controller_.get(), &QuickLookController::visibleChanged, &counting,
                     [&](bool visible) { changes.append(visible); });
    // Eight levels is within the bounds but still drawing when the second toggle arrives, as the
    // ASSERT below checks.
    const QList<ContentBlob> first{{PasteboardTypes::html, nestedTables(8, "first")}};
    controller_->toggle(clip(ClipKind::richText, 1, "First"), first);
    ASSERT_TRUE(controller_->isDrawing());
    // Toggling during a drawing cancels it at once, and that preview never shows.
    controller_->toggle(clip(ClipKind::richText, 1, "First"), first);
    EXPECT_FALSE(controller_->isDrawing());
    ASSERT_TRUE(draw(clip(ClipKind::text, 2, "Second"), {{PasteboardTypes::plainText, "second"}}));
    ASSERT_TRUE(waitUntil([&] { return controller_->isVisible(); }));
    EXPECT_EQ(controller_->title(), "Second");
    EXPECT_EQ(controller_->text(), "second");
    // A single true: the first preview never appeared, and nothing was hidden.
    EXPECT_EQ(changes, QList<bool>{true});
}

// A preview file goes with its clip, whether the clip is deleted or the history cleared;
// the file of a clip still there stays. The folder's preview files from before go at start.
TEST_F(QuickLookControllerTest, PreviewFilesGoWithTheirClips) {
    // Three stored clips, each opened once so that each gets a preview file named after its id.
    const ClipItem kept = record({{PasteboardTypes::plainText, "kept"}});
    const ClipItem deleted = record({{PasteboardTypes::plainText, "deleted"}});
    const ClipItem cleared = record({{PasteboardTypes::html, "<p>cleared</p>"}});
    const auto openInApp = [&](const ClipItem& item) {
        ASSERT_TRUE(draw(item, *store_->contents(*item.id)));
        controller_->openInDefaultApp();
    };
    const auto file = [&](const ClipItem& item, const char* extension) {
        return QStringLiteral("%1/clip-%2.%3").arg(folder_).arg(*item.id).arg(extension);
    };
    openInApp(kept);
    openInApp(deleted);
    openInApp(cleared);
    ASSERT_TRUE(QFile::exists(file(deleted, "txt")));
    ASSERT_TRUE(QFile::exists(file(cleared, "html")));

    // The controller is told directly that a clip was deleted. Only that clip's file goes, because
    // cleared is still in the store.
    ASSERT_TRUE(store_->remove(*deleted.id));
    controller_->removeFilesOfDeletedClips();
    EXPECT_FALSE(QFile::exists(file(deleted, "txt")));
    EXPECT_TRUE(QFile::exists(file(cleared, "html")));

    // kept is pinned before clear(true), and its file survives while cleared's file goes.
    ASSERT_TRUE(store_->setPinned(*kept.id, true));
    ASSERT_TRUE(store_->clear(true));
    // The change is posted, so the controller reacts later; waitUntil covers the delay.
    SignalHub::postHistoryDidChange();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file(cleared, "html")); }));
    EXPECT_TRUE(QFile::exists(file(kept, "txt")));

    QFile other(folder_ + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // A new controller removes preview files from before it started, including kept's. notes.txt
    // does not have a preview file's name, so it stays.
    controller_ = makeController();
    EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"notes.txt"});
}

}  // namespace
