/*
 * Runs the shelf as the app builds it, over the fixture's database, and checks two things. A copy
 * made while the panel is hidden touches neither the model nor its cards until the panel opens
 * again. Deleting a clip removes the file its preview wrote. SetUp wires the engine, theme,
 * quick-look and panel controllers so each exists before what uses it, and finds the shelf's list
 * by object name. TearDown takes them down panel first.
 */
#include "app/common/SignalHub.h"
#include "app/panel/CardFixture.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryPanelController.h"
#include "app/panel/QuickLookController.h"
#include "app/panel/RowLog.h"
#include "app/panel/SymbolImageProvider.h"
#include "app/preferences/ThemeController.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>

namespace {

// The panel as the app builds it -- HistoryPanel.qml in the controller's window over the
// fixture's database -- on this process's offscreen platform, drawn by Qt Quick's software
// renderer.
class HistoryPanelControllerTest : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        engine_ = makeSoftwareEngine();
        theme_ = std::make_unique<ThemeController>(settings_);
        QuickLookController::Desktop desktop;
        // Opening a file elsewhere is a stub that reports success, so the preview folder is
        // written but nothing is launched.
        desktop.openUrl = [](const QUrl&) { return true; };
        desktop.previewFolder = previewFolder();
        quickLook_ = std::make_unique<QuickLookController>(*engine_, *theme_, *store_, desktop);
        panel_ = std::make_unique<HistoryPanelController>(HistoryPanelController::Collaborators{
            .model = *model_,
            .store = *store_,
            .engine = *engine_,
            .theme = *theme_,
            .quickLook = *quickLook_,
            .reduceMotion = [] { return true; },
        });
        // Every card check goes through this list item; without it the fixture stops.
        row_ = panel_->window()->rootObject()->findChild<QQuickItem*>(QStringLiteral("shelfRow"));
        ASSERT_NE(row_, nullptr);
    }

    void TearDown() override {
        // Each goes before what it refers to: the panel holds the quick-look controller and the
        // engine, and the quick-look controller holds the engine.
        panel_.reset();
        quickLook_.reset();
        engine_.reset();
    }

    // The card delegates the shelf's list holds now.
    QList<QQuickItem*> cards() const { return contentItem()->childItems(); }
    QQuickItem* contentItem() const { return row_->property("contentItem").value<QQuickItem*>(); }
    // The clip id of the card the list shows at `index`; 0 without one.
    qint64 clipAt(int index) const {
        QQuickItem* card = nullptr;
        // itemAtIndex gives null for an index with no delegate, which clipAt reports as 0.
        QMetaObject::invokeMethod(row_, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card),
                                  Q_ARG(int, index));
        return card != nullptr ? card->property("clipId").toLongLong() : 0;
    }

    QString previewFolder() const { return folder_.filePath(QStringLiteral("PasteholdPreview")); }

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<ThemeController> theme_;
    std::unique_ptr<QuickLookController> quickLook_;
    std::unique_ptr<HistoryPanelController> panel_;
    QQuickItem* row_ = nullptr;
};

TEST_F(HistoryPanelControllerTest, ACopyWhileHiddenCreatesNoCardAndTheNextOpeningShowsIt) {
    for (int i = 0; i < 12; ++i) {
        addText(QStringLiteral("clip %1").arg(i), 100 - i);
    }
    panel_->show(QRect());
    ASSERT_TRUE(waitUntil([&] { return panel_->window()->isExposed() && !cards().isEmpty(); }));
    const ClipItem newest = model_->items().first();
    ASSERT_TRUE(waitUntil([&] { return clipAt(0) == *newest.id; }));
    panel_->hide();
    ASSERT_FALSE(panel_->isVisible());

    const QList<QQuickItem*> before = cards();
    // Each QPointer turns null if its card is destroyed, which the checks after the hidden copy
    // rely on.
    QList<QPointer<QQuickItem>> alive;
    for (QQuickItem* card : before) {
        alive << card;
    }
    // Counts stop with the test's body; the panel's teardown changes children too.
    QObject counting;
    int childChanges = 0;
    QObject::connect(contentItem(), &QQuickItem::childrenChanged, &counting,
                     [&] { ++childChanges; });
    int reloads = 0;
    QObject::connect(model_.get(), &HistoryViewModel::reloaded, &counting, [&] { ++reloads; });
    RowLog log(model_->itemsModel());

    const ClipItem copied = addText(QStringLiteral("copied while hidden"), -1);
    SignalHub::postHistoryDidChange();
    bool settled = false;
    // A call queued after the post runs only once the event loop has got past it, so by then the
    // hidden panel has had its chance to react.
    QMetaObject::invokeMethod(
        qApp, [&settled] { settled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return settled; }));
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(", ").toStdString();
    EXPECT_EQ(childChanges, 0);
    EXPECT_EQ(cards(), before);
    for (const QPointer<QQuickItem>& card : alive) {
        EXPECT_FALSE(card.isNull()) << "a card was destroyed while the panel was hidden";
    }

    panel_->show(QRect());
    // The model already holds the copy when show returns, and it arrives by row operations rather
    // than a reset.
    EXPECT_EQ(model_->items().first().id, copied.id);
    EXPECT_FALSE(log.lines.contains(QStringLiteral("reset")));
    EXPECT_TRUE(waitUntil([&] { return clipAt(0) == *copied.id; }));
    EXPECT_GT(childChanges, 0) << "the opening made the copy's card";
    EXPECT_EQ(clipAt(1), *newest.id);
}

// Deleting a clip from the panel takes the file its preview wrote for another app.
TEST_F(HistoryPanelControllerTest, DeletingAClipRemovesItsPreviewFile) {
    const ClipItem clip = addText(QStringLiteral("opened elsewhere"));
    const ClipItem other = addText(QStringLiteral("opened too"), 1);
    for (const ClipItem& item : {clip, other}) {
        quickLook_->toggle(item,
                           {{PasteboardTypes::plainText, item.text.value_or(QString()).toUtf8()}});
        ASSERT_TRUE(waitUntil([&] { return quickLook_->isVisible(); }));
        // With the preview open, opening in the default app writes clip-<id>.txt into the preview
        // folder. Both clips do so, which lets the test show that the delete spares the other
        // file.
        quickLook_->openInDefaultApp();
    }
    const QString file = QStringLiteral("%1/clip-%2.txt").arg(previewFolder()).arg(*clip.id);
    const QString otherFile = QStringLiteral("%1/clip-%2.txt").arg(previewFolder()).arg(*other.id);
    ASSERT_TRUE(QFile::exists(file));
    // Reloads so the model lists the two clips added after it was built before deleteItem acts on
    // one.
    model_->reload();
    model_->deleteItem(*clip.id);
    // The store lookup succeeds but finds nothing, so the clip itself is gone and not just its
    // file.
    const Result<std::optional<ClipItem>> stored = store_->item(*clip.id);
    ASSERT_TRUE(stored && !*stored);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(otherFile));
}

}  // namespace
