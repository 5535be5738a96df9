/*
 * Drives the panel's key handling with synthetic key events over a view model of three stored text
 * clips. It checks which keys are consumed and what reaches the paste, stack-paste, preview and
 * hide callbacks. A consumed key makes handle return true; an unconsumed one is left for the
 * search field. The callbacks append short lines to actions_, so each test compares what happened
 * as text. trackModifiers is checked on its own for the Ctrl badges.
 */
#include "app/panel/HistoryListModel.h"
#include "app/panel/HistoryPanelKeys.h"
#include "app/panel/HistoryViewModel.h"
#include "app/support/HistoryFixture.h"
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <gtest/gtest.h>
#include <QKeyEvent>

namespace {

const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// The keys over a view model of three text clips "one" (oldest) to "three" (newest, listed
// first), recording what reaches the callbacks.
class HistoryPanelKeysTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        model = std::make_unique<HistoryViewModel>(
            *store_, *store_, entries_, icons_, Clock([] { return kNow; }), [] { return false; });
        keys = std::make_unique<HistoryPanelKeys>(
            *model, HistoryPanelKeys::Actions{.hide = [this] { ++hides_; },
                                              .togglePreview =
                                                  [this](const ClipItem& item) {
                                                      actions_.append("preview " + item.title);
                                                  }});
        for (const char* text : {"one", "two", "three"}) {
            // Each clip is stored a second after the last (kNow plus ids_.size()), and prepend
            // keeps ids_ newest first. ids_[0] is three, ids_[1] two and ids_[2] one, matching the
            // list.
            ids_.prepend(*addText(text).id);
        }
        model->setOnActivate([this](const ClipItem& item, bool plainText) {
            actions_.append((plainText ? "plain " : "paste ") + item.title);
        });
        model->setOnPasteStack([this](const QList<ClipItem>& items, bool) {
            QStringList titles;
            for (const ClipItem& item : items) {
                titles.append(item.title);
            }
            actions_.append("stack " + titles.join(','));
        });
        // Every test starts with three selected, as the Return cases show.
        model->resetForShow();
    }

    ClipItem addText(const QString& text) {
        const QList<ContentBlob> blobs{{PasteboardTypes::plainText, text.toUtf8()}};
        Result<ClipItem> stored = store_->record(
            ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, kNow.addSecs(ids_.size())),
            blobs);
        EXPECT_TRUE(stored);
        return stored.value_or(ClipItem());
    }

    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = {}) {
        return keys->handle(QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    }

    QString selectedTitle() const {
        const std::optional<ClipItem> item = model->selected();
        return item ? item->title : QString();
    }

    DesktopEntries entries_;
    IconTheme icons_{QString(), {}, {}};
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryPanelKeys> keys;
    QList<int64_t> ids_;
    QStringList actions_;
    int hides_ = 0;
};

TEST_F(HistoryPanelKeysTest, ReturnPastesTheSelectionOrTheStack) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool stacked;
        QString action;
    };
    const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
    // Shift+Return pastes the stack when it has clips, in the order they were stacked (one before
    // two), and falls back to the selection otherwise. Alt+Shift pastes the selection as plain
    // text whatever the stack holds or whether Ctrl is down.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, "paste three"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, "paste three"},
        {"Shift+Return, empty stack", Qt::Key_Return, Qt::ShiftModifier, false, "paste three"},
        {"Shift+Return, stack", Qt::Key_Return, Qt::ShiftModifier, true, "stack one,two"},
        {"Alt+Shift+Return", Qt::Key_Return, altShift, false, "plain three"},
        {"Alt+Shift+Return, stack", Qt::Key_Return, altShift, true, "plain three"},
        {"Ctrl+Alt+Shift+Return", Qt::Key_Return, altShift | Qt::ControlModifier, false,
         "plain three"},
    };
    for (const Case& c : cases) {
        // The stack is cleared and refilled per case so a stacked case does not carry into the
        // next.
        model->clearStack();
        if (c.stacked) {
            model->toggleStack(ids_[2]);
            model->toggleStack(ids_[1]);
        }
        actions_.clear();
        EXPECT_TRUE(press(c.key, c.modifiers)) << c.name;
        EXPECT_EQ(actions_, QStringList{c.action}) << c.name;
    }
}

TEST_F(HistoryPanelKeysTest, ReturnWithNothingSelectedIsConsumedAndDoesNothing) {
    // A query matching nothing leaves no selection; Return is still consumed rather than passed to
    // the search field.
    model->setQuery("no such clip");
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(actions_.isEmpty());
}

TEST_F(HistoryPanelKeysTest, SpacePreviewsOnlyWithoutModifiersOutsideASearch) {
    EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));
    EXPECT_EQ(actions_, QStringList{"preview three"});
    EXPECT_FALSE(press(Qt::Key_Space, Qt::ShiftModifier, " "));
    // Once a query is typed, Space is a character of the search and is not consumed.
    model->setQuery("t");
    EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, " "));
    // Narrowing to nothing and clearing again opens no preview.
    model->setQuery("nothing matches");
    model->setQuery("");
    EXPECT_EQ(actions_, QStringList{"preview three"});
}

TEST_F(HistoryPanelKeysTest, AltDeleteDeletesAndPlainDeleteEditsTheSearch) {
    // Plain Backspace and Delete go to the search field and delete no clip.
    EXPECT_FALSE(press(Qt::Key_Backspace));
    EXPECT_FALSE(press(Qt::Key_Delete));
    EXPECT_EQ(model->items().size(), 3);
    EXPECT_TRUE(press(Qt::Key_Backspace, Qt::AltModifier));
    // Deleting the selected three moves the selection on to two.
    EXPECT_EQ(selectedTitle(), "two");
    EXPECT_TRUE(press(Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_EQ(model->items().size(), 1);
    model->setQuery("no such clip");
    // With nothing selected, Alt+Delete is consumed and deletes nothing, as the count after
    // clearing the query shows.
    EXPECT_TRUE(press(Qt::Key_Delete, Qt::AltModifier));
    model->setQuery("");
    EXPECT_EQ(model->items().size(), 1);
}

TEST_F(HistoryPanelKeysTest, EscapeClearsTheSearchThenCloses) {
    model->setQuery("tw");
    // A first Escape only empties the query; the second, with nothing left to clear, hides the
    // panel.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(model->query(), "");
    EXPECT_EQ(hides_, 0);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(hides_, 1);
}

TEST_F(HistoryPanelKeysTest, ArrowsMoveTheSelectionWhateverTheModifiers) {
    EXPECT_TRUE(press(Qt::Key_Right));
    // Right and Down both step toward older clips and Left and Up toward newer, with Shift or Ctrl
    // changing nothing. The second Up at three stays there, as there is no newer clip.
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(selectedTitle(), "one");
    EXPECT_TRUE(press(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(selectedTitle(), "two");
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(selectedTitle(), "three");
}

TEST_F(HistoryPanelKeysTest, AltPPinsAndUnpinsAndAltSStacks) {
    EXPECT_TRUE(press(Qt::Key_P, Qt::AltModifier, "p"));
    ASSERT_TRUE(model->selected().has_value());
    EXPECT_TRUE(model->selected()->pinned);
    // Pinning the selected three makes it the only pinned clip; the same key on it again unpins it
    // and empties the pinned view.
    model->setFilter(HistoryViewModel::Filter::pinned);
    EXPECT_EQ(model->items().size(), 1);
    EXPECT_TRUE(press(Qt::Key_P, Qt::AltModifier, "p"));
    EXPECT_TRUE(model->items().isEmpty());
    model->setFilter(HistoryViewModel::Filter::recent);

    // Alt+S on three, then on two after Right, stacks them in that order; Alt+S on two again takes
    // it off.
    EXPECT_TRUE(press(Qt::Key_S, Qt::AltModifier, "s"));
    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_TRUE(press(Qt::Key_S, Qt::AltModifier, "s"));
    EXPECT_EQ(model->stack(), (QList<int64_t>{ids_[0], ids_[1]}));
    EXPECT_TRUE(press(Qt::Key_S, Qt::AltModifier, "s"));
    EXPECT_EQ(model->stack(), QList<int64_t>{ids_[0]});
    // Other letters with Alt, and P with more than Alt, go on to the search field.
    EXPECT_FALSE(press(Qt::Key_X, Qt::AltModifier, "x"));
    EXPECT_FALSE(press(Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier, "P"));
}

TEST_F(HistoryPanelKeysTest, CtrlDigitsPasteTheNthCardAndAreAlwaysConsumed) {
    // Ctrl+3 pastes the third card, one, and selects it. Ctrl+5 and Ctrl+9 point past the three
    // cards and are consumed without pasting.
    EXPECT_TRUE(press(Qt::Key_3, Qt::ControlModifier, "3"));
    EXPECT_EQ(actions_, QStringList{"paste one"});
    EXPECT_EQ(selectedTitle(), "one");
    EXPECT_TRUE(press(Qt::Key_5, Qt::ControlModifier, "5"));
    EXPECT_TRUE(press(Qt::Key_9, Qt::ControlModifier, "9"));
    EXPECT_EQ(actions_, QStringList{"paste one"});
    // Ctrl+0 names no card, and Ctrl+Shift+1 arrives as "!"; these, Ctrl with a letter and a bare
    // letter are all left for the search field.
    EXPECT_FALSE(press(Qt::Key_0, Qt::ControlModifier, "0"));
    EXPECT_FALSE(press(Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_FALSE(press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, "!"));
    EXPECT_FALSE(press(Qt::Key_T, Qt::NoModifier, "t"));
}

TEST_F(HistoryPanelKeysTest, HoldingCtrlShowsTheBadgesUntilItIsReleased) {
    keys->trackModifiers(QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(model->commandHeld());
    keys->trackModifiers(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_TRUE(model->commandHeld());
    // Releasing Control itself ends the hold, even though the release event still carries the Ctrl
    // modifier.
    keys->trackModifiers(QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier));
    EXPECT_FALSE(model->commandHeld());
}

}  // namespace

namespace {

// The stack bar numbers its chips by their row in `stackItems`: removing the middle clip of
// three renumbers the last to 2.
TEST_F(HistoryPanelKeysTest, StackChipsFollowTheStackOrderAndRenumber) {
    // Numbers each chip as its row plus one and pairs it with the row's title.
    const auto chips = [&] {
        QStringList result;
        HistoryListModel& rows = *model->stackModel();
        for (int row = 0; row < rows.rowCount(); ++row) {
            result.append(QString::number(row + 1) + " " +
                          rows.data(rows.index(row), HistoryListModel::TitleRole).toString());
        }
        return result;
    };
    // Stacks two, three and one in that order, so the rows follow toggle order, not list order.
    for (const int64_t id : {ids_[1], ids_[0], ids_[2]}) {
        model->toggleStack(id);
    }
    EXPECT_EQ(chips(), (QStringList{"1 two", "2 three", "3 one"}));
    model->removeFromStack(ids_[0]);
    EXPECT_EQ(chips(), (QStringList{"1 two", "2 one"}));
}

}  // namespace
