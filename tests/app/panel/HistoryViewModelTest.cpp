/*
 * Tests of HistoryViewModel over the fixture's store, with a fake desktop made of files, a clock
 * fixed at `now_` and a modifier-key flag that the tests set. Each test records clips through the
 * `add` helpers and calls `resetForShow` to load them. It then checks the listed titles, the
 * selection, the paste stack, the row signals that RowLog writes down, and the images the provider
 * hands out. History-change notices go through SignalHub, sometimes from another thread, and they
 * only take effect once the event loop runs. For that reason the tests wait with `waitUntil` or
 * `runPostedEvents` before they count reloads.
 */
#include "app/common/SignalHub.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryListModel.h"
#include "app/panel/HistoryViewModel.h"
#include "app/panel/RowLog.h"
#include "app/support/HistoryFixture.h"
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"
#include "support/EnvironmentGuard.h"
#include "support/TestImages.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace Types = PasteboardTypes;

// Every clip date and the model's clock start from this instant, so relative times such as "5m
// ago" come out the same on every run.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// The view model over the fixture's real database, with a desktop made of files in a
// temporary folder: one installed app ("org.example.Editor", named "Editor", with a red
// icon) and a generic clipboard icon among the unthemed icons.
class HistoryViewModelTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so this check is
        // what stops this SetUp from going on.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("data/applications")));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("pixmaps")));
        // The desktop entry below points at this file by absolute path, so the red icon is found
        // without any icon theme.
        writeFile(QStringLiteral("editor.png"), TestImages::solid(QSize(32, 32), Qt::red));
        // The only unthemed fallback icon; the tests expect this blue image for apps that have no
        // usable entry.
        writeFile(QStringLiteral("pixmaps/edit-paste.png"),
                  TestImages::solid(QSize(48, 48), Qt::blue));
        writeFile(QStringLiteral("data/applications/org.example.Editor.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" +
                      folder_.filePath(QStringLiteral("editor.png")).toUtf8() + "\n");
        // An empty theme name, no theme folders and only the pixmaps folder as a fallback path, so
        // lookups see just the files written here.
        icons_ = std::make_unique<IconTheme>(
            QString(), QStringList{}, QStringList{folder_.filePath(QStringLiteral("pixmaps"))});
        // The same store is passed for both writing and listing; another test shows that the two
        // roles can be split. Both lambdas read fields, so a test can change `now_` or `ctrlDown_`
        // after the model is built.
        model_ = std::make_unique<HistoryViewModel>(*store_, *store_, entries_, *icons_,
                                                    Clock([this] { return now_; }),
                                                    [this] { return ctrlDown_; });
    }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath(name));
        // An ASSERT in a void helper only returns from the helper; the failure is still recorded
        // on the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile destructor closes the file at the end of the scope, so the bytes are on disk
        // before anything reads them.
        file.write(bytes);
    }

    // Records `blobs` as copied `secondsAgo` before now from `source`; returns the stored
    // clip.
    ClipItem add(const QList<ContentBlob>& blobs, int secondsAgo = 0,
                 const std::optional<QString>& source = std::nullopt) {
        // A negative `secondsAgo` dates the clip after `kNow`. For example, -5 gives 12:00:05,
        // which puts the clip above every clip already recorded.
        const ClipItem item =
            ClipBuilder::makeItem(blobs, source, std::nullopt, kNow.addSecs(-secondsAgo));
        Result<ClipItem> stored = store_->record(item, blobs);
        // On failure the test is marked failed but keeps going, and it gets a default ClipItem
        // that has no id.
        EXPECT_TRUE(stored) << stored.error().message.toStdString();
        return stored.value_or(ClipItem());
    }
    ClipItem addText(const QString& text, int secondsAgo = 0) {
        return add({{Types::plainText, text.toUtf8()}}, secondsAgo);
    }
    ClipItem pinnedText(const QString& text, int secondsAgo = 0) {
        ClipItem item = addText(text, secondsAgo);
        // The pin is written to the store directly, so the model only sees it after its next load.
        EXPECT_TRUE(store_->setPinned(*item.id, true));
        return item;
    }

    QStringList titles() const {
        QStringList result;
        for (const ClipItem& item : model_->items()) {
            // Titles follow the model's list order, which the tests expect to be newest first.
            result << item.title;
        }
        return result;
    }
    // Runs the events posted so far, and what they post in turn at once.
    static void runPostedEvents() {
        bool ran = false;
        // Queued calls run in the order they were posted, so once this one has run, every event
        // queued before it has run too.
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        // `waitUntil` has to keep the event loop turning, or the queued lambda could never set
        // `ran`.
        ASSERT_TRUE(waitUntil([&ran] { return ran; }));
    }
    std::optional<QString> selectedTitle() const {
        const std::optional<ClipItem> item = model_->selected();
        return item ? std::optional<QString>(item->title) : std::nullopt;
    }

    // These members are built after the base fixture, so `folder_` already exists. Only the test's
    // data folder is searched, because the other directory list names a folder that is never
    // created. They are declared before `entries_`, so the variables are already set when
    // `entries_` is built.
    EnvironmentGuard dataHome_{"XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8()};
    EnvironmentGuard dataDirs_{"XDG_DATA_DIRS",
                               folder_.filePath(QStringLiteral("no-data")).toUtf8()};
    DesktopEntries entries_;
    std::unique_ptr<IconTheme> icons_;
    QDateTime now_ = kNow;
    bool ctrlDown_ = false;
    // Declared last, so it is destroyed first, before the DesktopEntries and IconTheme objects it
    // holds references to.
    std::unique_ptr<HistoryViewModel> model_;
};

TEST_F(HistoryViewModelTest, StartsEmptyAndOpeningShowsRecentWithTheNewestSelected) {
    addText(QStringLiteral("older"), 60);
    addText(QStringLiteral("newest"));
    // Recording clips alone loads nothing; only `resetForShow` fills the list.
    EXPECT_TRUE(model_->items().isEmpty()) << "nothing is loaded before the panel opens";
    EXPECT_FALSE(model_->selectedID());

    model_->resetForShow();
    EXPECT_EQ(titles(), (QStringList{"newest", "older"}));
    EXPECT_EQ(selectedTitle(), "newest");
    EXPECT_EQ(model_->itemsModel()->rowCount(), 2);

    // Recorded 120 s back, so after the next load the pinned clip sorts last.
    pinnedText(QStringLiteral("pinned"), 120);
    model_->setQuery(QStringLiteral("pin"));
    model_->setFilter(HistoryViewModel::Filter::pinned);
    ctrlDown_ = true;
    // A second show resets the query and the filter, lists the clip pinned since the first show,
    // selects the top clip again and reads the key state through the `ctrlDown_` callback.
    model_->resetForShow();
    EXPECT_EQ(model_->query(), QString());
    EXPECT_EQ(model_->filter(), HistoryViewModel::Filter::recent);
    EXPECT_EQ(titles(), (QStringList{"newest", "older", "pinned"}));
    EXPECT_EQ(selectedTitle(), "newest");
    EXPECT_TRUE(model_->commandHeld());
}

TEST_F(HistoryViewModelTest, QueryAndFilterPickTheList) {
    addText(QStringLiteral("apple pie"), 30);
    pinnedText(QStringLiteral("apple tart"), 20);
    addText(QStringLiteral("banana"), 10);
    struct Case {
        QString query;
        HistoryViewModel::Filter filter;
        QStringList titles;
        bool searching;
    };
    // The cases run one after another on the same model, so each row also checks that changing the
    // query or filter replaces the earlier list. In the table, spaces and tabs alone do not count
    // as a search, but a line break does.
    const QList<Case> cases = {
        {"", HistoryViewModel::Filter::recent, {"banana", "apple tart", "apple pie"}, false},
        {" \t ", HistoryViewModel::Filter::recent, {"banana", "apple tart", "apple pie"}, false},
        {" \t ", HistoryViewModel::Filter::pinned, {"apple tart"}, false},
        {"apple", HistoryViewModel::Filter::recent, {"apple tart", "apple pie"}, true},
        {"apple", HistoryViewModel::Filter::pinned, {"apple tart"}, true},
        // A line break makes a search, which the store answers for a blank query.
        {"\n", HistoryViewModel::Filter::recent, {"banana", "apple tart", "apple pie"}, true},
    };
    model_->resetForShow();
    for (const Case& c : cases) {
        model_->setQuery(c.query);
        model_->setFilter(c.filter);
        EXPECT_EQ(titles(), c.titles) << "query \"" << c.query.toStdString() << '"';
        EXPECT_EQ(model_->isSearching(), c.searching) << c.query.toStdString();
        // After every change the selection lands on the first listed clip, or on none when the
        // list is empty.
        EXPECT_EQ(selectedTitle(),
                  c.titles.isEmpty() ? std::nullopt : std::optional<QString>(c.titles.first()));
    }
}

TEST_F(HistoryViewModelTest, SettingTheSameQueryOrFilterDoesNotReload) {
    addText(QStringLiteral("one"));
    model_->resetForShow();
    int reloads = 0;
    // Connected after the first show, so the load done by `resetForShow` itself is not counted.
    QObject::connect(model_.get(), &HistoryViewModel::reloaded, [&] { ++reloads; });
    model_->setQuery(QString());
    model_->setFilter(HistoryViewModel::Filter::recent);
    EXPECT_EQ(reloads, 0);
    // Clearing the selection does not reload, so the single reload counted next comes only from
    // the new filter.
    model_->setSelectedID(std::nullopt);
    model_->setFilter(HistoryViewModel::Filter::pinned);
    EXPECT_EQ(reloads, 1);
}

TEST_F(HistoryViewModelTest, SelectionMovesWithinTheListAndNeverWraps) {
    model_->moveSelection(1);
    EXPECT_FALSE(model_->selectedID()) << "an empty list has nothing to move to";
    for (int i = 0; i < 5; ++i) {
        // The clips are 50, 40, 30, 20 and 10 s old, so "clip 4" sits at index 0 and "clip 0" at
        // index 4.
        addText(QStringLiteral("clip %1").arg(i), 10 * (5 - i));
    }
    model_->resetForShow();
    EXPECT_EQ(selectedTitle(), "clip 4");
    model_->moveSelection(-1);
    EXPECT_EQ(selectedTitle(), "clip 4") << "the first clip stays selected";
    // From index 0 a move of 3 reaches index 3, "clip 1". The move of 10 that follows stops at
    // index 4 instead of wrapping.
    model_->moveSelection(3);
    EXPECT_EQ(selectedTitle(), "clip 1");
    model_->moveSelection(10);
    EXPECT_EQ(selectedTitle(), "clip 0");
    EXPECT_EQ(model_->selectedIndex(), 4);

    // `select` returns the chosen clip, or nothing when the index is outside 0..count-1.
    EXPECT_FALSE(model_->select(9));
    EXPECT_FALSE(model_->select(-1));
    EXPECT_EQ(selectedTitle(), "clip 0") << "an index out of range leaves the selection alone";
    const std::optional<ClipItem> second = model_->select(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "clip 3");
    EXPECT_EQ(selectedTitle(), "clip 3");

    // An id that is not in the list.
    model_->setSelectedID(int64_t{999999});
    model_->moveSelection(1);
    EXPECT_EQ(selectedTitle(), "clip 4") << "from a selection not listed, a move selects the first";
}

TEST_F(HistoryViewModelTest, DeletingLandsTheSelectionOnTheClipThatFollowed) {
    const ClipItem c = addText(QStringLiteral("c"), 30);
    const ClipItem b = addText(QStringLiteral("b"), 20);
    const ClipItem a = addText(QStringLiteral("a"), 10);
    model_->resetForShow();

    // The list is a, b, c. Deleting b at index 1 leaves c at index 1, and that clip becomes the
    // selection.
    model_->select(1);
    model_->deleteItem(b);
    EXPECT_EQ(titles(), (QStringList{"a", "c"}));
    EXPECT_EQ(selectedTitle(), "c");
    // The count in the store shows that the deletion reached the database and not only the list.
    EXPECT_EQ(store_->count().value_or(-1), 2);

    // `deleteItem` takes either a ClipItem or a bare id; here c is both the selected clip and the
    // last one.
    model_->deleteItem(*c.id);
    EXPECT_EQ(selectedTitle(), "a") << "deleting the last clip selects the new last one";

    model_->deleteItem(a);
    EXPECT_TRUE(model_->items().isEmpty());
    EXPECT_FALSE(model_->selectedID());
    model_->deleteItem(ClipItem()) /* without id: nothing */;
}

TEST_F(HistoryViewModelTest, TheStackKeepsItsClipsAcrossSearchesUntilTheyAreDeleted) {
    const ClipItem first = addText(QStringLiteral("first"), 20);
    const ClipItem second = addText(QStringLiteral("second"), 10);
    model_->resetForShow();
    model_->toggleStack(second);
    model_->toggleStack(*first.id);
    // The stack keeps the order in which clips were toggled, not the list order.
    EXPECT_EQ(model_->stack(), (QList<int64_t>{*second.id, *first.id}));
    EXPECT_TRUE(model_->isInStack(first));
    EXPECT_EQ(model_->stackModel()->rowCount(), 2);

    // The search hides "first" from the list, but `stackItems` still returns it.
    model_->setQuery(QStringLiteral("second"));
    ASSERT_EQ(titles(), QStringList{"second"});
    QStringList stacked;
    for (const ClipItem& item : model_->stackItems()) {
        stacked << item.title;
    }
    EXPECT_EQ(stacked, (QStringList{"second", "first"})) << "a clip not listed stays stacked";

    QList<ClipItem> pasted;
    // With no callback set, pasting the stack does nothing.
    model_->pasteStack(true) /* no callback: nothing */;
    model_->setOnPasteStack([&](const QList<ClipItem>& items, bool plainText) {
        pasted = items;
        EXPECT_TRUE(plainText);
    });
    // The callback receives every stacked clip and the plain-text flag that was passed in.
    model_->pasteStack(true);
    EXPECT_EQ(pasted.size(), 2);

    // Deleting a clip also takes it out of the stack.
    model_->deleteItem(*first.id);
    EXPECT_EQ(model_->stack(), QList<int64_t>{*second.id});
    EXPECT_EQ(model_->stackItems().size(), 1);
    model_->toggleStack(second);
    EXPECT_TRUE(model_->stack().isEmpty());
    EXPECT_TRUE(model_->stackItems().isEmpty());
}

TEST_F(HistoryViewModelTest, AStackedClipIsRefreshedWhenItIsListedAgain) {
    const ClipItem clip = addText(QStringLiteral("pin me"));
    model_->resetForShow();
    model_->toggleStack(clip);
    // Pinning through the model leads to a fresh listing, and the stacked copy takes the new
    // pinned state from it.
    model_->setPinned(*clip.id, true);
    ASSERT_EQ(model_->stackItems().size(), 1);
    EXPECT_TRUE(model_->stackItems().first().pinned);
}

TEST_F(HistoryViewModelTest, AHistoryChangeFromAnyThreadReloadsAndKeepsTheSelection) {
    addText(QStringLiteral("old"), 20);
    const ClipItem kept = addText(QStringLiteral("kept"), 10);
    model_->resetForShow();
    model_->setSelectedID(kept.id);
    addText(QStringLiteral("new"));
    // The notice is posted from another thread, and `join` returns before the model has handled
    // it.
    std::thread([] { SignalHub::postHistoryDidChange(); }).join();
    EXPECT_EQ(model_->items().size(), 2) << "the reload never runs inside the poster's call";
    // The list is newest first, new, kept, old. The selection follows the id of "kept", even
    // though that clip moved from index 0 to index 1.
    ASSERT_TRUE(waitUntil([&] { return model_->items().size() == 3; }));
    EXPECT_EQ(selectedTitle(), "kept");
    EXPECT_EQ(model_->itemsModel()->rowCount(), 3);

    // The same clips again: the rows are updated in place, not rebuilt.
    int resets = 0;
    int updates = 0;
    QObject::connect(model_->itemsModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model_->itemsModel(), &QAbstractItemModel::dataChanged, [&] { ++updates; });
    // Same ids in the same order with one field changed, so the row model sends one dataChanged
    // and no reset.
    ASSERT_TRUE(store_->setPinned(*kept.id, true));
    model_->reload();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(updates, 1);
    // Row 1 is "kept", since "new" sits above it.
    const QModelIndex keptRow = model_->itemsModel()->index(1);
    EXPECT_TRUE(keptRow.data(HistoryListModel::PinnedRole).toBool());
}

TEST_F(HistoryViewModelTest, WhileShowingHistoryChangesMoveRowsAndNeverResetTheList) {
    addText(QStringLiteral("b"), 20);
    const ClipItem a = addText(QStringLiteral("a"), 10);
    // The image is 30 s old, so the list starts as a, b, image.
    const ClipItem image = add({{Types::png, TestImages::solid(QSize(20, 10))}}, 30);
    model_->resetForShow();
    ASSERT_EQ(titles().size(), 3);
    int reloads = 0;
    QObject::connect(model_.get(), &HistoryViewModel::reloaded, [&] { ++reloads; });
    RowLog log(model_->itemsModel());
    // Clears the log, runs the change, posts a notice and waits for one more reload, then returns
    // what the row model was told.
    const auto change = [&](const std::function<void()>& what) {
        log.lines.clear();
        const int before = reloads;
        what();
        SignalHub::postHistoryDidChange();
        EXPECT_TRUE(waitUntil([&] { return reloads > before; }));
        return log.lines;
    };

    // An insert at row 0 of four rows shifts rows 1-3. The expected logs pair each such shift with
    // a shortcutBadge line over the rows whose position moved.
    EXPECT_EQ(change([&] { addText(QStringLiteral("copied")); }),
              (QStringList{"insert 0-0", "shortcutBadge 1-3"}));
    EXPECT_EQ(titles().first(), "copied");
    // Copying "b" again, dated 5 s after `kNow`, moves it from row 2 to row 0. Its row also
    // changes because of the new date, and rows 0-2 change position.
    EXPECT_EQ(change([&] { addText(QStringLiteral("b"), -5); }),
              (QStringList{"move 2>0", "change 0-0", "shortcutBadge 0-2"}))
        << "a duplicate copy moves its clip to the top, copied anew";
    EXPECT_EQ(titles(), (QStringList{"b", "copied", "a", image.title}));
    // The OCR text only updates the image's row, which is last at row 3.
    EXPECT_EQ(change([&] { ASSERT_TRUE(store_->setOCRText(*image.id, QStringLiteral("TEXT"))); }),
              QStringList{"change 3-3"});
    EXPECT_TRUE(model_->items().last().ocrText);
    EXPECT_EQ(change([&] { ASSERT_TRUE(store_->setPinned(*a.id, true)); }),
              QStringList{"change 2-2"});
    // Removing "a" at row 2 moves the image up from row 3 to row 2, hence the badge line over 2-2.
    EXPECT_EQ(change([&] { ASSERT_TRUE(store_->remove(*a.id)); }),
              (QStringList{"remove 2-2", "shortcutBadge 2-2"}));
    EXPECT_EQ(titles(), (QStringList{"b", "copied", image.title}));
}

TEST_F(HistoryViewModelTest, TheHistoryChangesOfOneTurnCostOneFetch) {
    addText(QStringLiteral("one"));
    model_->resetForShow();
    int reloads = 0;
    QObject::connect(model_.get(), &HistoryViewModel::reloaded, [&] { ++reloads; });
    addText(QStringLiteral("two"));
    // Ten notices, five from another thread and five from this one, all posted before the event
    // loop runs.
    std::thread([] {
        for (int i = 0; i < 5; ++i) {
            SignalHub::postHistoryDidChange();
        }
    }).join();
    for (int i = 0; i < 5; ++i) {
        SignalHub::postHistoryDidChange();
    }
    EXPECT_EQ(reloads, 0) << "never inside the poster's call";
    ASSERT_TRUE(waitUntil([&] { return reloads > 0; }));
    // Runs anything still queued after the first reload, to show that no second reload was
    // waiting.
    runPostedEvents();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(titles(), (QStringList{"two", "one"}));

    // A reload asked for directly takes the place of the pending one.
    SignalHub::postHistoryDidChange();
    // The direct reload runs at once, and the notice posted just before it adds no further reload.
    model_->reload();
    runPostedEvents();
    EXPECT_EQ(reloads, 2);
}

TEST_F(HistoryViewModelTest, WhileHiddenHistoryChangesTouchNoRowUntilTheViewsShow) {
    addText(QStringLiteral("old"), 10);
    model_->resetForShow();
    // With the views hidden, notices only mark the list stale and leave the rows and the selection
    // as they were.
    model_->setViewsVisible(false);
    int reloads = 0;
    QObject::connect(model_.get(), &HistoryViewModel::reloaded, [&] { ++reloads; });
    RowLog log(model_->itemsModel());
    addText(QStringLiteral("new"));
    SignalHub::postHistoryDidChange();
    runPostedEvents();
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(", ").toStdString();
    EXPECT_TRUE(model_->isStale());
    EXPECT_EQ(titles(), QStringList{"old"});

    // Showing again performs the one pending reload as an update from the old rows: an insert at
    // row 0, not a reset.
    model_->resetForShow();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(titles(), (QStringList{"new", "old"}));
    EXPECT_EQ(selectedTitle(), "new");
    EXPECT_FALSE(log.lines.contains("reset"));
    EXPECT_TRUE(log.lines.contains("insert 0-0"));
    EXPECT_FALSE(model_->isStale());

    // Views shown again by other means fetch a stale list once, as a task of its own.
    model_->setViewsVisible(false);
    // Dated 10 s after `kNow`, so it comes out on top.
    addText(QStringLiteral("newer"), -10);
    SignalHub::postHistoryDidChange();
    SignalHub::postHistoryDidChange();
    // Making the views visible does not reload inside this call; the stale list is fetched once,
    // when the queued work runs.
    model_->setViewsVisible(true);
    EXPECT_EQ(reloads, 1);
    runPostedEvents();
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(titles().first(), "newer");
}

TEST_F(HistoryViewModelTest, ListsComeFromTheListingStoreAndChangesGoToTheStore) {
    // A separate in-memory store used only for listing, while `store_` takes all the writes.
    Result<std::unique_ptr<HistoryStore>> listing = HistoryStore::inMemory();
    ASSERT_TRUE(listing);
    const QList<ContentBlob> blobs = {{Types::plainText, "listed"}};
    const Result<ClipItem> clip =
        (*listing)->record(ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, kNow), blobs);
    ASSERT_TRUE(clip);
    addText(QStringLiteral("written"));
    HistoryViewModel model(*store_, **listing, entries_, *icons_, Clock([] { return kNow; }),
                           [] { return false; });
    model.resetForShow();
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items().first().title, "listed");
    // Drag data carries the clip's UTF-8 text under the plain-text MIME type.
    EXPECT_EQ(model.dragContents(*clip)->data("text/plain;charset=utf-8"), "listed");

    model.setPinned(*clip->id, true);
    // The pin was written to `store_`, so the listing store's copy stays unpinned.
    EXPECT_FALSE(model.items().first().pinned) << "the pin went to the other store";
    model.deleteItem(*clip->id);
    // The deletion lands in `store_`, whose count drops from 1 to 0, while the listing store keeps
    // its clip.
    EXPECT_EQ(store_->count().value_or(-1), 0) << "the deletion went to the writing store";
    EXPECT_EQ((*listing)->count().value_or(-1), 1);
}

TEST_F(HistoryViewModelTest, CallbacksGetTheChosenClipAndMissingOnesDoNothing) {
    addText(QStringLiteral("b"), 10);
    const ClipItem a = addText(QStringLiteral("a"));
    model_->resetForShow();
    // Before any callback is set, activating and copying do nothing.
    model_->activateSelected(false);
    model_->copyPlainText(*a.id);

    QStringList calls;
    model_->setOnActivate([&](const ClipItem& item, bool plainText) {
        calls << item.title + (plainText ? " plain" : " as is");
    });
    model_->setOnCopyPlainText([&](const ClipItem& item) { calls << item.title + " copied"; });
    model_->activateSelected(true);
    model_->copyPlainText(*a.id);
    // Activating by id passes that clip on and also makes it the selection. The unknown id that
    // follows produces no call.
    model_->activate(*model_->items().at(1).id, false);
    model_->activate(424242, false);
    EXPECT_EQ(calls, (QStringList{"a plain", "a copied", "b as is"}));
    EXPECT_EQ(selectedTitle(), "b");
}

TEST_F(HistoryViewModelTest, AppNamesAndIconsComeFromDesktopEntries) {
    const ClipItem installed =
        add({{Types::plainText, "x"}}, 0, QStringLiteral("org.example.Editor"));
    const ClipItem gone = add({{Types::plainText, "y"}}, 0, QStringLiteral("org.example.Gone"));
    const ClipItem unknown = addText(QStringLiteral("z"));

    EXPECT_EQ(model_->appName(installed), "Editor");
    // With no desktop entry, the name falls back to the source id; with no source at all, it
    // becomes "Unknown app".
    EXPECT_EQ(model_->appName(gone), "org.example.Gone");
    EXPECT_EQ(model_->appName(unknown), "Unknown app");

    const QImage editorIcon = model_->appIcon(installed);
    ASSERT_FALSE(editorIcon.isNull());
    EXPECT_EQ(editorIcon.pixelColor(10, 10), QColor(Qt::red));
    for (const ClipItem& item : {gone, unknown}) {
        const QImage generic = model_->appIcon(item);
        ASSERT_FALSE(generic.isNull()) << item.text->toStdString();
        // Both a missing app and a clip with no source get the blue fallback icon.
        EXPECT_EQ(generic.pixelColor(10, 10), QColor(Qt::blue));
    }

    // Looked up once per app for the life of the view model.
    QFile::remove(folder_.filePath(QStringLiteral("data/applications/org.example.Editor.desktop")));
    EXPECT_EQ(model_->appName(installed), "Editor");
    EXPECT_EQ(model_->appIcon(installed).pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(HistoryViewModelTest, ThumbnailsAreDecodedOnceAndPrunedToTheListedClips) {
    const ClipItem image = add({{Types::png, TestImages::solid(QSize(200, 100))}});
    ASSERT_TRUE(image.thumbnail);
    model_->resetForShow();
    const std::optional<QImage> decoded = model_->thumbnail(image);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->isNull());

    ClipItem broken = image;
    // The clip id is the same and only the bytes are broken, so a result here can only come from
    // the cache.
    broken.thumbnail = QByteArray("not an image");
    EXPECT_TRUE(model_->thumbnail(broken)) << "a cached thumbnail is not decoded again";

    ASSERT_TRUE(store_->remove(*image.id));
    // Once the clip is no longer listed, the reload drops its cache entry, and the broken bytes
    // then fail to decode.
    model_->reload();
    EXPECT_FALSE(model_->thumbnail(broken)) << "the cache keeps listed clips only";
    // A text clip and a clip without an id have no thumbnail.
    EXPECT_FALSE(model_->thumbnail(addText(QStringLiteral("text"))));
    EXPECT_FALSE(model_->thumbnail(ClipItem()));
}

TEST_F(HistoryViewModelTest, RowsCarryWhatACardShowsAndImagesComeFromTheProvider) {
    const ClipItem image = add({{Types::png, TestImages::solid(QSize(200, 100))}}, 300,
                               QStringLiteral("org.example.Editor"));
    addText(QStringLiteral("hello"), 59);
    model_->resetForShow();
    HistoryListModel& rows = *model_->itemsModel();
    ASSERT_EQ(rows.rowCount(), 2);
    const auto value = [&](int row, const char* role) {
        // Roles are looked up by their QML name through `roleNames`.
        return rows.data(rows.index(row), rows.roleNames().key(role));
    };
    EXPECT_EQ(value(0, "title").toString(), "hello");
    // The text clip is 59 s old and shows as "now"; the image, 300 s old, shows as "5m ago".
    EXPECT_EQ(value(0, "relativeTime").toString(), "now");
    EXPECT_EQ(value(0, "appName").toString(), "Unknown app");
    EXPECT_EQ(value(0, "thumbnailSource").toString(), QString());
    EXPECT_EQ(value(1, "clipId").toLongLong(), *image.id);
    EXPECT_EQ(value(1, "kind").toString(), "image");
    EXPECT_EQ(value(1, "relativeTime").toString(), "5m ago");
    EXPECT_EQ(value(1, "appName").toString(), "Editor");

    HistoryImageProvider provider(*model_);
    const auto request = [&](const QString& source) {
        // Row sources are full image URLs, while the provider is asked with only the part after
        // its id.
        const QString prefix = "image://" + HistoryImageProvider::providerId + "/";
        EXPECT_TRUE(source.startsWith(prefix)) << source.toStdString();
        QSize size;
        return provider.requestImage(source.mid(prefix.size()), &size, QSize());
    };
    const QImage thumbnail = request(value(1, "thumbnailSource").toString());
    EXPECT_EQ(thumbnail, *model_->thumbnail(image));
    EXPECT_EQ(request(value(1, "appIconSource").toString()).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(request(value(0, "appIconSource").toString()).pixelColor(1, 1), QColor(Qt::blue));
    // Asynchronous QML images ask from a thread of their own.
    std::future<QImage> fromLoader = std::async(std::launch::async, [&] {
        QSize loaderSize;
        // The request comes from a worker thread with a requested size of 50x50. The result is the
        // thumbnail scaled to fit inside 50x50 with its aspect ratio kept.
        return provider.requestImage(QStringLiteral("thumbnail/%1").arg(*image.id), &loaderSize,
                                     QSize(50, 50));
    });
    ASSERT_TRUE(waitUntil([&] { return fromLoader.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(fromLoader.get().size(), thumbnail.size().scaled(50, 50, Qt::KeepAspectRatio));

    QSize size;
    // An id that is not a number and an unknown image kind both give a null image.
    EXPECT_TRUE(provider.requestImage(QStringLiteral("thumbnail/nope"), &size, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("other/1"), &size, {}).isNull());
}

}  // namespace
