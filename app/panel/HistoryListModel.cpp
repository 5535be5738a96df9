#include "app/panel/HistoryListModel.h"

#include "app/panel/CardContent.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryViewModel.h"
#include "core/ClipBuilder.h"
#include "core/ClipKind.h"

#include <algorithm>

HistoryListModel::HistoryListModel(HistoryViewModel& owner) : owner_(owner) {}

void HistoryListModel::setItems(const QList<ClipItem>& items) {
    const bool sameClips =
        std::equal(items.cbegin(), items.cend(), items_.cbegin(), items_.cend(),
                   [](const ClipItem& a, const ClipItem& b) { return a.id == b.id; });
    if (sameClips) {
        items_ = items;
        if (!items_.isEmpty()) {
            emit dataChanged(index(0), index(count() - 1));
        }
        return;
    }
    const bool countMoves = items.size() != items_.size();
    beginResetModel();
    items_ = items;
    endResetModel();
    if (countMoves) {
        emit countChanged();
    }
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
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
            return owner_.appName(item);
        case PinnedRole:
            return item.pinned;
        case RelativeTimeRole:
            return owner_.relativeTime(item);
        case ThumbnailSourceRole:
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
            return CardContent::shortcutBadge(index.row());
        default:
            return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const {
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
            {ShortcutBadgeRole, "shortcutBadge"}};
}
