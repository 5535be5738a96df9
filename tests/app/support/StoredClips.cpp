/*
 * Writes and reads text clips straight through HistoryStore on the history file of a BrimwellHome.
 * Tests use it to seed a history before launching the app, or to check the history afterwards.
 * Each call opens its own store, which is held only for that call.
 */
#include "app/support/StoredClips.h"

#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"

#include <gtest/gtest.h>
#include <QDir>

QList<int64_t> storeTextClips(const BrimwellHome& home, const QStringList& titles,
                              const QStringList& pinned) {
    // The store is opened at a path inside this folder, which may not exist yet in a fresh home.
    QDir().mkpath(home.historyFolder());
    auto store = HistoryStore::open(home.historyFile());
    if (!store) {
        ADD_FAILURE() << "cannot open " << home.historyFile().toStdString();
        return {};
    }
    QList<int64_t> ids;
    for (const QString& title : titles) {
        ClipItem item;
        item.createdAt = item.lastUsedAt = QDateTime::currentDateTimeUtc();
        item.title = title;
        // The hash is the title's qHash in hex, padded on the left with zeros to 64 characters.
        // Equal titles therefore get equal hashes within one run.
        item.hash = QString::number(qHash(title), 16).rightJustified(64, u'0');
        const Result<ClipItem> recorded =
            (*store)->record(item, {{PasteboardTypes::plainText, title.toUtf8(), 0}});
        EXPECT_TRUE(recorded.has_value() && recorded->id.has_value()) << title.toStdString();
        // A failed record still appends 0, so the returned list keeps one id per title, in the
        // order of the titles.
        const int64_t id = recorded ? recorded->id.value_or(0) : 0;
        ids.append(id);
        if (pinned.contains(title)) {
            EXPECT_TRUE((*store)->setPinned(id, true).has_value()) << title.toStdString();
        }
    }
    return ids;
}

QStringList storedTitles(const BrimwellHome& home) {
    auto store = HistoryStore::open(home.historyFile());
    if (!store) {
        ADD_FAILURE() << "cannot open " << home.historyFile().toStdString();
        return {};
    }
    QStringList titles;
    for (const ClipItem& item : (*store)->allItems().value_or(QList<ClipItem>())) {
        titles.append(item.title);
    }
    titles.sort();
    return titles;
}
