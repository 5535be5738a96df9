/*
 * Keeps a QML list model in step with each new clip list. setItems diffs by clip id in four steps.
 * removeUnlisted deletes rows whose id is gone. moveIntoOrder keeps a longest increasing run of
 * target positions and moves only the rest. insertAndUpdate inserts new clips and replaces changed
 * ones. refreshBadges re-signals the shortcut badge of moved rows near the top. The steps must run
 * in this order, since each relies on the rows the previous one left. data derives most roles from
 * the stored ClipItem on every read.
 */
#include "app/panel/HistoryListModel.h"

#include "app/common/RelativeTime.h"
#include "app/panel/CardContent.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/SourceAppCatalog.h"
#include "core/ClipBuilder.h"
#include "core/ClipKind.h"

#include <QSet>
#include <algorithm>

namespace {

// A clip without id is keyed as 0.
int64_t idOf(const ClipItem& item) {
    return item.id.value_or(0);
}

// Maps each clip id to its row; when an id repeats, the later row wins.
QHash<int64_t, int> rowsOf(const QList<ClipItem>& items) {
    QHash<int64_t, int> rows;
    rows.reserve(items.size());
    for (int row = 0; row < items.size(); ++row) {
        rows.insert(idOf(items.at(row)), row);
    }
    return rows;
}

// Marks the members of one longest strictly increasing subsequence of `values`.
QList<bool> longestIncreasing(const QList<int>& values) {
    // tails[k]: the position of the smallest value that ends an increasing run of k + 1.
    QList<int> tails;
    // previous[i] is the position before i in the best run ending at i, or -1; following it back
    // from the last tail rebuilds one longest run.
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        // Finds the first tail whose value is not below values[i]; the strict comparison keeps
        // runs strictly increasing. For values 2,0,1, tails go [0], then [1], then [1,2] with
        // previous[2] = 1, so positions 1 and 2 are marked.
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), values.at(i),
            [&values](int position, int value) { return values.at(position) < value; });
        if (at != tails.begin()) {
            previous[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.append(i);
        } else {
            *at = i;
        }
    }
    QList<bool> members(values.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i)) {
        members[i] = true;
    }
    return members;
}

}  // namespace

HistoryListModel::HistoryListModel(SourceAppCatalog& apps, Clock clock, QObject* parent)
    : QAbstractListModel(parent), apps_(apps), clock_(std::move(clock)) {}

void HistoryListModel::setItems(const QList<ClipItem>& items) {
    const qsizetype countBefore = items_.size();
    // Both lists non-empty with no id in common: one reset replaces everything instead of removing
    // and inserting every row. An empty list on either side takes the row path, so a first fill is
    // an insertion.
    if (!items_.isEmpty() && !items.isEmpty() && !sharesAClipWith(items)) {
        beginResetModel();
        items_ = items;
        endResetModel();
    } else {
        // Rows before any change, so refreshBadges can compare each clip's old row with its new
        // one.
        const QHash<int64_t, int> rowsBefore = rowsOf(items_);
        removeUnlisted(items);
        moveIntoOrder(items);
        insertAndUpdate(items);
        refreshBadges(rowsBefore);
    }
    // countChanged fires only when the number of rows differs; a reordering alone emits none.
    if (items_.size() != countBefore) {
        emit countChanged();
    }
}

void HistoryListModel::refreshTimes() {
    if (!items_.isEmpty()) {
        // Only the relative-time role is signalled, so delegates update that text and keep
        // everything else.
        emit dataChanged(index(0), index(count() - 1), {RelativeTimeRole});
    }
}

bool HistoryListModel::sharesAClipWith(const QList<ClipItem>& items) const {
    const QHash<int64_t, int> rows = rowsOf(items_);
    return std::any_of(items.cbegin(), items.cend(),
                       [&rows](const ClipItem& item) { return rows.contains(idOf(item)); });
}

void HistoryListModel::removeUnlisted(const QList<ClipItem>& items) {
    const QHash<int64_t, int> listed = rowsOf(items);
    const auto unlisted = [&](int row) { return !listed.contains(idOf(items_.at(row))); };
    // Walking from the bottom means removing a run leaves the rows above it, still to be checked,
    // at their indexes. Each contiguous unlisted run goes out in one beginRemoveRows.
    for (int last = count() - 1; last >= 0; --last) {
        if (!unlisted(last)) {
            continue;
        }
        int first = last;
        while (first > 0 && unlisted(first - 1)) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, last);
        items_.remove(first, last - first + 1);
        endRemoveRows();
        // Together with the loop's decrement, this resumes at the row just above the removed run.
        last = first;
    }
}

// The clips of one longest run already in the order of `items` stay; every other clip moves
// to just after the staying or moved clip that precedes it in `items`.
void HistoryListModel::moveIntoOrder(const QList<ClipItem>& items) {
    const QHash<int64_t, int> goals = rowsOf(items);
    QList<int> order;
    order.reserve(items_.size());
    for (const ClipItem& item : std::as_const(items_)) {
        // After removeUnlisted every remaining id is in goals, so order holds each row's target
        // position.
        order.append(goals.value(idOf(item)));
    }
    const QList<bool> inOrder = longestIncreasing(order);
    QSet<int64_t> settled;
    QList<int64_t> unsettled;
    for (int row = 0; row < count(); ++row) {
        if (inOrder.at(row)) {
            settled.insert(idOf(items_.at(row)));
        } else {
            unsettled.append(idOf(items_.at(row)));
        }
    }
    for (const int64_t id : std::as_const(unsettled)) {
        const int goal = goals.value(id);
        int from = 0;
        int destination = 0;
        // The destination is just after the last settled clip with a smaller target, or row 0 when
        // there is none. With targets 2,0,1, the clips with 0 and 1 stay, and the one with 2 moves
        // to row 3, after the clip with 1.
        for (int row = 0; row < count(); ++row) {
            const int64_t rowId = idOf(items_.at(row));
            if (rowId == id) {
                from = row;
            } else if (settled.contains(rowId) && goals.value(rowId) < goal) {
                destination = row + 1;
            }
        }
        moveRow(from, destination);
        // A moved clip counts as settled, so later moves place themselves relative to it too.
        settled.insert(id);
    }
}

void HistoryListModel::moveRow(int from, int destination) {
    // Moving a row onto itself or to just below itself changes nothing, and beginMoveRows refuses
    // such a destination.
    if (destination == from || destination == from + 1) {
        return;
    }
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    // beginMoveRows counts the destination before the move and QList::move after it, hence one
    // less when moving down.
    items_.move(from, destination > from ? destination - 1 : destination);
    endMoveRows();
}

// The clips kept are in the order of `items` by now: what is not in place is new.
void HistoryListModel::insertAndUpdate(const QList<ClipItem>& items) {
    // Only membership matters here: each kept clip is already at its row in items when reached,
    // because every insertion happens above it.
    const QHash<int64_t, int> kept = rowsOf(items_);
    for (int row = 0; row < items.size();) {
        if (kept.contains(idOf(items.at(row)))) {
            // Whole ClipItems are compared; only a differing one is replaced and signalled.
            if (!(items_.at(row) == items.at(row))) {
                items_[row] = items.at(row);
                emit dataChanged(index(row), index(row));
            }
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < items.size() && !kept.contains(idOf(items.at(last + 1)))) {
            ++last;
        }
        beginInsertRows(QModelIndex(), row, last);
        // Splices the new run in at row, after which items_ and items agree up to last.
        items_ = items_.first(row) + items.sliced(row, last - row + 1) + items_.sliced(row);
        endInsertRows();
        row = last + 1;
    }
}

void HistoryListModel::refreshBadges(const QHash<int64_t, int>& rowsBefore) {
    const auto badgeMoved = [&](int row) {
        const auto before = rowsBefore.constFind(idOf(items_.at(row)));
        // Only rows below shortcutBadgeCount show a badge, so a moved clip's badge changes when
        // its old or new row is among them. A clip going from row 12 to row 3 qualifies; one going
        // from 12 to 15 does not. New clips are absent from rowsBefore, and their insertion
        // already announces them.
        return before != rowsBefore.constEnd() && *before != row &&
               std::min(*before, row) < CardContent::shortcutBadgeCount;
    };
    for (int first = 0; first < count(); ++first) {
        if (!badgeMoved(first)) {
            continue;
        }
        int last = first;
        while (last + 1 < count() && badgeMoved(last + 1)) {
            ++last;
        }
        // Adjacent affected rows share one dataChanged.
        emit dataChanged(index(first), index(last), {ShortcutBadgeRole});
        first = last;
    }
}

QString HistoryListModel::accessibleName(const ClipItem& item) const {
    // An app id that is absent or empty both count as unknown.
    const bool appKnown = !item.sourceBundleId.value_or(QString()).isEmpty();
    if (!appKnown) {
        return tr("%1, %2", "clip title, kind").arg(item.title, kindInWords(item));
    }
    return tr("%1, %2, from %3", "clip title, kind, app name")
        .arg(item.title, kindInWords(item), apps_.name(item.sourceBundleId));
}

QString HistoryListModel::kindInWords(const ClipItem& item) {
    switch (item.kind) {
        case ClipKind::text:
            // A text clip is called a link when its trimmed, cut body text is a URL.
            return ClipBuilder::isURL(CardContent::bodyText(item)) ? tr("link") : tr("text");
        case ClipKind::richText:
            return tr("formatted text");
        case ClipKind::image:
            return tr("image");
        case ClipKind::file:
            // %n lets the translation choose the plural form for the count.
            return item.fileCount > 1 ? tr("%n files", nullptr, int(item.fileCount)) : tr("file");
        case ClipKind::other:
            break;
    }
    return tr("other content");
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, as in any flat list model.
    return parent.isValid() ? 0 : count();
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    // An invalid or out-of-range index gives an empty value instead of reading past items_.
    if (!index.isValid() || index.row() < 0 || index.row() >= items_.size()) {
        return {};
    }
    const ClipItem& item = items_.at(index.row());
    switch (role) {
        case ClipIdRole:
            return static_cast<qint64>(item.id.value_or(0));
        case TitleRole:
        case Qt::DisplayRole:
            return item.title;
        case SubtitleRole:
            return item.subtitle;
        case KindRole:
            return ClipKinds::rawValue(item.kind);
        case TextRole:
            return item.text.value_or(QString());
        case SourceAppIdRole:
            return item.sourceBundleId.value_or(QString());
        case AppNameRole:
            return apps_.name(item.sourceBundleId);
        case PinnedRole:
            return item.pinned;
        case RelativeTimeRole:
            // Worked out from clock_ at each read; refreshTimes makes views read it again.
            return shortRelativeTime(item.createdAt, clock_.now());
        case ThumbnailSourceRole:
            // Without an id or a thumbnail the source is empty, so the card shows no image.
            return item.id && item.thumbnail ? HistoryImageProvider::thumbnailSource(*item.id)
                                             : QString();
        case AppIconSourceRole:
            return HistoryImageProvider::appIconSource(item.sourceBundleId.value_or(QString()));
        case PixelWidthRole:
            return static_cast<qint64>(item.pixelWidth.value_or(0));
        case PixelHeightRole:
            return static_cast<qint64>(item.pixelHeight.value_or(0));
        case FileCountRole:
            return static_cast<qint64>(item.fileCount);
        case ByteSizeRole:
            return static_cast<qint64>(item.byteSize);
        case BodyTextRole:
            return CardContent::bodyText(item);
        case LooksLikeCodeRole:
            return ClipBuilder::looksLikeCodeOrURL(CardContent::bodyText(item));
        case IsURLRole:
            return ClipBuilder::isURL(CardContent::bodyText(item));
        case TagRole:
            return CardContent::tag(item);
        case HasRecognizedTextRole:
            return CardContent::hasRecognizedText(item);
        case ShortcutBadgeRole:
            // The badge follows the row, not the clip, which is why refreshBadges signals rows
            // that moved.
            return CardContent::shortcutBadge(index.row());
        case AccessibleNameRole:
            return accessibleName(item);
        default:
            return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const {
    // The names QML delegates use to read each role.
    return {{ClipIdRole, "clipId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {KindRole, "kind"},
            {TextRole, "text"},
            {SourceAppIdRole, "sourceAppId"},
            {AppNameRole, "appName"},
            {PinnedRole, "pinned"},
            {RelativeTimeRole, "relativeTime"},
            {ThumbnailSourceRole, "thumbnailSource"},
            {AppIconSourceRole, "appIconSource"},
            {PixelWidthRole, "pixelWidth"},
            {PixelHeightRole, "pixelHeight"},
            {FileCountRole, "fileCount"},
            {ByteSizeRole, "byteSize"},
            {BodyTextRole, "bodyText"},
            {LooksLikeCodeRole, "looksLikeCode"},
            {IsURLRole, "isURL"},
            {TagRole, "tag"},
            {HasRecognizedTextRole, "hasRecognizedText"},
            {ShortcutBadgeRole, "shortcutBadge"},
            {AccessibleNameRole, "accessibleName"}};
}
