/*
 * Tests the list model behind the shelf's cards. It checks what each role reports for stored clips
 * (trimmed and cut body text, link and code flags, tags, recognised-text marks, Ctrl badges,
 * spoken names) and how setItems turns a new list into row signals. Role tests store clips through
 * the fixture, call resetForShow and read rows by clip id. The row-operation tests build bare
 * clips with listed() and record signals with RowLog. RowLog is attached only after the first
 * fill, so just the change is seen.
 */
#include "app/panel/CardFixture.h"
#include "app/panel/HistoryListModel.h"
#include "app/panel/RowLog.h"
#include "app/panel/SourceAppCatalog.h"

#include <gtest/gtest.h>
#include <QTextBoundaryFinder>

namespace {

namespace Types = PasteboardTypes;

// What a card shows of its clips, row by row, as QML reads the list.
class HistoryListModelTest : public CardFixture {
protected:
    // The value of `role` (by its QML name) for the clip `id` on the shelf.
    QVariant value(const ClipItem& clip, const char* role) {
        // Finds the role by its QML name, then scans every row for the clip's id, so a check does
        // not depend on the clip's position. An unknown role or an unlisted clip is reported as a
        // failure and yields an invalid QVariant.
        HistoryListModel* list = model_->itemsModel();
        const int roleId = list->roleNames().key(role, -1);
        EXPECT_NE(roleId, -1) << role;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->data(list->index(row), HistoryListModel::ClipIdRole).toLongLong() ==
                *clip.id) {
                return list->data(list->index(row), roleId);
            }
        }
        ADD_FAILURE() << "clip " << *clip.id << " is not listed";
        return {};
    }

    static qsizetype graphemes(const QString& text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype count = 0;
        // Counts each boundary after the start: "abc" stops at 1, 2 and 3 and gives 3, and a
        // letter with its combining accents counts once.
        while (finder.toNextBoundary() >= 0) {
            ++count;
        }
        return count;
    }
};

TEST_F(HistoryListModelTest, TheTextBodyIsTrimmedAndCutToSixHundredCharacters) {
    const QString longText = QStringLiteral("\n  ") + QString(2000, u'a') + QStringLiteral("  \n");
    // Each thumbs-up with its skin-tone modifier is one grapheme but several UTF-16 units, so a
    // cut by code units alone could split it.
    const QString thumbs = QString(700, u'x').replace(u'x', QStringLiteral("👍🏽"));
    const ClipItem longClip = addText(longText, 3);
    const ClipItem emojiClip = addText(thumbs, 2);
    const ClipItem shortClip = addText(QStringLiteral("\t one line \n\n"), 1);
    const ClipItem blank = addText(QStringLiteral("   \n "), 0);
    const ClipItem huge = addText(QString(3'000'000, u'b'), 4);
    // Letters under twenty accents each: long characters, never to be cut in half.
    const QString accented = QStringLiteral("e") + QString(20, QChar(0x0301));
    const ClipItem stacked = addText(accented.repeated(700), 5);
    model_->resetForShow();

    EXPECT_EQ(value(huge, "bodyText").toString(), QString(600, u'b'));
    const QString cutAccents = value(stacked, "bodyText").toString();
    EXPECT_FALSE(cutAccents.isEmpty());
    EXPECT_LE(graphemes(cutAccents), 600);
    // The accented body may come out shorter than 600 graphemes, but it must be whole copies of
    // the accented letter, so no accent is left without its base.
    EXPECT_EQ(cutAccents, accented.repeated(cutAccents.size() / accented.size()));

    EXPECT_EQ(value(longClip, "bodyText").toString(), QString(600, u'a'));
    const QString cutEmoji = value(emojiClip, "bodyText").toString();
    EXPECT_EQ(graphemes(cutEmoji), 600);
    EXPECT_TRUE(thumbs.startsWith(cutEmoji)) << "a character is never cut in half";
    // 600 graphemes of the emoji, each at its full UTF-16 length: the cut falls on a grapheme
    // boundary, not at 600 units.
    EXPECT_EQ(cutEmoji.size(), 600 * QStringLiteral("👍🏽").size());
    // Tabs, spaces and blank lines around the text are trimmed, and text that is only whitespace
    // leaves an empty body.
    EXPECT_EQ(value(shortClip, "bodyText").toString(), QStringLiteral("one line"));
    EXPECT_EQ(value(blank, "bodyText").toString(), QString());
}

TEST_F(HistoryListModelTest, LinksAndCodeAreFlaggedAndOnlyRichAndOtherClipsCarryATag) {
    struct Case {
        const char* name;
        QList<ContentBlob> blobs;
        bool isURL;
        bool looksLikeCode;
        QString tag;
    };
    // The link also counts as code, and its surrounding spaces and newline do not stop it reading
    // as a URL. Prose, links and code carry no tag.
    const QList<Case> cases = {
        {"prose", {{Types::plainText, "Meet at noon by the fountain."}}, false, false, ""},
        {"url", {{Types::plainText, "  https://example.com/a?b=1\n"}}, true, true, ""},
        {"code", {{Types::plainText, "int main() {\n    return 0;\n}\n"}}, false, true, ""},
        {"rtf", {{Types::rtf, "{\\rtf1 Hi}"}, {Types::plainText, "Hi"}}, false, false, "RTF"},
        {"html",
         {{Types::html, "<b>Hi</b>"}, {Types::plainText, "Hi there"}},
         false,
         false,
         "HTML"},
    };
    // Counting down gives each case a stored time one second later than the one before.
    int secondsAgo = 100;
    QList<ClipItem> clips;
    for (const Case& c : cases) {
        clips.append(add(c.blobs, secondsAgo--));
    }
    model_->resetForShow();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(value(clips[i], "isURL").toBool(), cases[i].isURL);
        EXPECT_EQ(value(clips[i], "looksLikeCode").toBool(), cases[i].looksLikeCode);
        EXPECT_EQ(value(clips[i], "tag").toString(), cases[i].tag);
    }
}

TEST_F(HistoryListModelTest, TagsOfRichTextWithoutSubtitleAndOfOtherClips) {
    const QList<ContentBlob> rich = {{Types::rtf, "{\\rtf1 Plain}"}};
    // Built from RTF alone, the clip is rich text; with its subtitle cleared, its tag is still
    // expected to read RTF.
    ClipItem untagged = ClipBuilder::makeItem(rich, std::nullopt, std::nullopt, now);
    ASSERT_EQ(untagged.kind, ClipKind::richText);
    untagged.subtitle.clear();
    untagged = record(untagged, rich);

    const QList<ContentBlob> custom = {{QStringLiteral("com.example.sketch"), "data"}};
    ClipItem other = ClipBuilder::makeItem(custom, std::nullopt, std::nullopt, now.addSecs(-5));
    ASSERT_EQ(other.kind, ClipKind::other);
    other.subtitle = QStringLiteral("Sketch");
    // With its text removed, this other-kind clip shows no body even though it has a title; its
    // tag comes from the subtitle.
    other.text.reset();
    other.title = QStringLiteral("Sketch object");
    other = record(other, custom);

    // A rich-text clip with no text, whose body falls back to its title, trimmed. Its own hash and
    // RTF blob set it apart from `untagged`, which was built from the same `rich` blobs.
    ClipItem textless = ClipBuilder::makeItem(rich, std::nullopt, std::nullopt, now.addSecs(-9));
    textless.text.reset();
    textless.title = QStringLiteral("  From the title  ");
    textless.hash = QStringLiteral("textless");
    textless = record(textless, {{Types::rtf, "{\\rtf1 other}"}});
    model_->resetForShow();

    EXPECT_EQ(value(untagged, "tag").toString(), QStringLiteral("RTF"));
    EXPECT_EQ(value(other, "tag").toString(), QStringLiteral("Sketch"));
    EXPECT_EQ(value(other, "bodyText").toString(), QString()) << "no text, so no text body";
    EXPECT_EQ(value(textless, "bodyText").toString(), QStringLiteral("From the title"));
}

TEST_F(HistoryListModelTest, OnlyNonEmptyRecognisedTextMarksAnImage) {
    // Each image has its own colour so their image data differ; one then gets empty recognised
    // text and one real text.
    const ClipItem plain = add({{Types::png, TestImages::solid(QSize(40, 30), Qt::red)}}, 3);
    const ClipItem emptyText = add({{Types::png, TestImages::solid(QSize(40, 30), Qt::green)}}, 2);
    const ClipItem recognised = add({{Types::png, TestImages::solid(QSize(40, 30), Qt::blue)}}, 1);
    ASSERT_TRUE(store_->setOCRText(*emptyText.id, QString()));
    ASSERT_TRUE(store_->setOCRText(*recognised.id, QStringLiteral("INVOICE 42")));
    model_->resetForShow();

    EXPECT_FALSE(value(plain, "hasRecognizedText").toBool());
    EXPECT_FALSE(value(emptyText, "hasRecognizedText").toBool());
    EXPECT_TRUE(value(recognised, "hasRecognizedText").toBool());
}

TEST_F(HistoryListModelTest, OnlyTheFirstNineRowsHaveACtrlDigit) {
    for (int i = 0; i < 11; ++i) {
        addText(QStringLiteral("clip %1").arg(i), i);
    }
    model_->resetForShow();
    HistoryListModel* list = model_->itemsModel();
    ASSERT_EQ(list->rowCount(), 11);
    // Rows 0 to 8 read Ctrl+1 to Ctrl+9; rows 9 and 10 have no digit left and show an empty badge.
    for (int row = 0; row < 11; ++row) {
        const QString badge =
            list->data(list->index(row), HistoryListModel::ShortcutBadgeRole).toString();
        EXPECT_EQ(badge, row < 9 ? QStringLiteral("Ctrl+%1").arg(row + 1) : QString()) << row;
    }
}

TEST_F(HistoryListModelTest, ACardReadsAsItsTitleItsKindInWordsAndItsApp) {
    struct Case {
        const char* name;
        QList<ContentBlob> blobs;
        std::optional<QString> app;
        QString spoken;  // what follows the title
    };
    // An empty app id reads like no app at all and adds no "from" part. Files are counted, and any
    // unrecognised kind reads as other content.
    const QList<Case> cases = {
        {"prose, no app", {{Types::plainText, "Meet at noon"}}, std::nullopt, ", text"},
        {"an empty app id", {{Types::plainText, "Lunch?"}}, QString(), ", text"},
        {"a link",
         {{Types::plainText, "https://example.com/a"}},
         QStringLiteral("org.example.Browser"),
         ", link, from org.example.Browser"},
        {"rich text",
         {{Types::html, "<b>Hi</b>"}, {Types::plainText, "Hi there"}},
         QStringLiteral("org.example.Writer"),
         ", formatted text, from org.example.Writer"},
        {"an image", {{Types::png, TestImages::solid(QSize(40, 30), Qt::red)}}, {}, ", image"},
        {"one file", {fileBlob(QStringLiteral("a.txt"), 0)}, {}, ", file"},
        {"two files",
         {fileBlob(QStringLiteral("b.txt"), 0), fileBlob(QStringLiteral("c.txt"), 1)},
         {},
         ", 2 files"},
        {"another kind", {{QStringLiteral("com.example.sketch"), "data"}}, {}, ", other content"},
    };
    int secondsAgo = 100;
    QList<ClipItem> clips;
    for (const Case& c : cases) {
        clips.append(
            record(ClipBuilder::makeItem(c.blobs, c.app, std::nullopt, now.addSecs(-secondsAgo--)),
                   c.blobs));
    }
    model_->resetForShow();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_FALSE(clips[i].title.isEmpty());
        EXPECT_EQ(value(clips[i], "accessibleName").toString(), clips[i].title + cases[i].spoken);
    }
}

// A clip as a list holds it; `title` stands for any field a card shows.
ClipItem listed(int64_t id, const QString& title = {}) {
    // Only the id and title are set and everything else keeps its default, so a test changes a row
    // by setting one field.
    ClipItem item;
    item.id = id;
    item.title = title.isEmpty() ? QStringLiteral("clip %1").arg(id) : title;
    return item;
}

QList<ClipItem> listed(const QList<int64_t>& ids) {
    QList<ClipItem> items;
    for (int64_t id : ids) {
        items << listed(id);
    }
    return items;
}

// Reads the clip id of every row in order, for comparing the model's order with the expected list.
QList<int64_t> idsOf(const HistoryListModel& list) {
    QList<int64_t> ids;
    for (int row = 0; row < list.rowCount(); ++row) {
        ids << list.data(list.index(row), HistoryListModel::ClipIdRole).toLongLong();
    }
    return ids;
}

TEST_F(HistoryListModelTest, ANewListIsAppliedByTheFewestRowOperations) {
    struct Case {
        const char* name;
        QList<int64_t> before;
        QList<int64_t> after;
        QStringList signalled;
    };
    QList<int64_t> twelve;
    for (int64_t id = 1; id <= 12; ++id) {
        twelve << id;
    }
    // Thirteen copied over twelve: the new clip goes first and 12 drops off. 12 is removed before
    // 13 is inserted, and rows 1-9 change badge. Ids 1 to 8 each shift a digit, and id 9, now on
    // row 9, loses Ctrl+9.
    const QList<int64_t> copiedOverTwelve = QList<int64_t>{13} + twelve.first(11);
    // Reversing 1,2,3,4 takes three moves of row 0, each before the row named: before 4 gives
    // 2,3,4,1, before 3 gives 3,4,2,1, and before 2 gives 4,3,2,1. In the search, removals run
    // from the highest row down (ids 5, 3, 1) so lower row numbers stay valid, then 6 and 7 go in
    // at rows 2-3. Only 2 and 4 change row, so only rows 0-1 get new badges. A list sharing
    // nothing is one reset, while a clear is a single removal.
    const QList<Case> cases = {
        {"first fill", {}, {1, 2, 3}, {"insert 0-2"}},
        {"a copy", {1, 2, 3}, {4, 1, 2, 3}, {"insert 0-0", "shortcutBadge 1-3"}},
        {"a copy pushes the oldest out",
         twelve,
         copiedOverTwelve,
         {"remove 11-11", "insert 0-0", "shortcutBadge 1-9"}},
        {"a duplicate copy moves to the top",
         {1, 2, 3},
         {3, 1, 2},
         {"move 2>0", "shortcutBadge 0-2"}},
        {"the first goes last", {1, 2, 3, 4}, {2, 3, 4, 1}, {"move 0>4", "shortcutBadge 0-3"}},
        {"reversed: all but one move",
         {1, 2, 3, 4},
         {4, 3, 2, 1},
         {"move 0>4", "move 0>3", "move 0>2", "shortcutBadge 0-3"}},
        {"a delete", {1, 2, 3, 4}, {1, 3, 4}, {"remove 1-1", "shortcutBadge 1-2"}},
        {"a run deleted at once", {1, 2, 3, 4, 5}, {1, 4, 5}, {"remove 1-2", "shortcutBadge 1-2"}},
        {"a search narrows and finds",
         {1, 2, 3, 4, 5},
         {2, 4, 6, 7},
         {"remove 4-4", "remove 2-2", "remove 0-0", "insert 2-3", "shortcutBadge 0-1"}},
        {"nothing changed", {1, 2, 3}, {1, 2, 3}, {}},
        {"nothing shared: one reset", {1, 2, 3}, {4, 5}, {"reset"}},
        {"a clear", {1, 2, 3}, {}, {"remove 0-2"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh model with the clock fixed at `now`. The first setItems fills it
        // before RowLog and the count counter are attached, so only the second call's signals are
        // seen.
        SourceAppCatalog apps(entries_, *icons_);
        HistoryListModel list(apps, Clock([] { return now; }));
        list.setItems(listed(c.before));
        int countChanges = 0;
        QObject::connect(&list, &HistoryListModel::countChanged, [&] { ++countChanges; });
        RowLog log(&list);
        list.setItems(listed(c.after));
        EXPECT_EQ(idsOf(list), c.after) << c.name;
        EXPECT_EQ(log.lines, c.signalled) << c.name;
        // countChanged fires once when the size differs and not at all otherwise, even when a
        // remove and an insert leave twelve rows.
        EXPECT_EQ(countChanges, c.before.size() == c.after.size() ? 0 : 1) << c.name;
    }
}

TEST_F(HistoryListModelTest, AChangedClipUpdatesItsRowAloneAndTimesAreToldAnew) {
    SourceAppCatalog apps(entries_, *icons_);
    HistoryListModel list(apps, Clock([] { return now; }));
    list.setItems(listed(QList<int64_t>{1, 2, 3}));
    RowLog log(&list);
    QList<ClipItem> changed = listed(QList<int64_t>{1, 2, 3});
    changed[1].pinned = true;
    changed[2].title = QStringLiteral("renamed");
    list.setItems(changed);
    // Each changed row gets its own change signal and unchanged row 0 gets none; the pinned flag
    // and a new title both count as changes.
    EXPECT_EQ(log.lines, (QStringList{"change 1-1", "change 2-2"}));
    EXPECT_TRUE(list.data(list.index(1), HistoryListModel::PinnedRole).toBool());
    EXPECT_EQ(list.data(list.index(2), HistoryListModel::TitleRole).toString(), "renamed");

    log.lines.clear();
    // refreshTimes marks every row's relative time to be read again, in one range.
    list.refreshTimes();
    EXPECT_EQ(log.lines, QStringList{"relativeTime 0-2"});
}

}  // namespace
