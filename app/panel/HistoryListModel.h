#pragma once

#include "app/common/Clock.h"
#include "core/ClipItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class SourceAppCatalog;

// A list of clips as QML reads it: one row per clip, in the given order, with the texts and
// image sources a card draws; app names come from `apps`, dates are told at `clock`'s now.
// Views keep their delegates across updates: the list changes by rows, never by a reset
// unless every clip shown is replaced. Main thread only; `apps` must outlive the list.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ClipIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        KindRole,  // "text", "richText", "image", "file" or "other"
        TextRole,
        SourceAppIdRole,
        AppNameRole,
        PinnedRole,
        RelativeTimeRole,
        ThumbnailSourceRole,  // an image:// URL; empty when the clip has no thumbnail
        AppIconSourceRole,    // an image:// URL
        PixelWidthRole,
        PixelHeightRole,
        FileCountRole,
        ByteSizeRole,
        BodyTextRole,           // the text body's text: trimmed, at most 600 characters
        LooksLikeCodeRole,      // the body text is drawn monospaced
        IsURLRole,              // the body text is drawn as a link
        TagRole,                // the corner tag; empty for none
        HasRecognizedTextRole,  // the image carries searchable recognised text
        ShortcutBadgeRole,      // "Ctrl+1" … "Ctrl+9" for the first nine rows, else empty
        // What a screen reader says for the card: "<title>, <kind in words>, from <app>",
        // without the "from" part when the clip's app is unknown.
        AccessibleNameRole,
    };

    HistoryListModel(SourceAppCatalog& apps, Clock clock, QObject* parent = nullptr);

    // Makes the rows those of `items` (clips with ids, each id at most once) with the fewest
    // row operations: clips no longer listed are removed, contiguous runs at once; the fewest
    // clips that put the others in order are moved; new clips are inserted, contiguous runs at
    // once; a clip whose fields changed gets dataChanged for its row; a clip whose Ctrl-digit
    // badge changed with its row gets dataChanged for that role alone. Unchanged rows emit
    // nothing. `items` sharing no clip with a non-empty list replaces it by one reset.
    void setItems(const QList<ClipItem>& items);
    // Emits dataChanged of the relative time of every row, for a clock that moved on.
    void refreshTimes();
    const QList<ClipItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool sharesAClipWith(const QList<ClipItem>& items) const;
    void removeUnlisted(const QList<ClipItem>& items);
    void moveIntoOrder(const QList<ClipItem>& items);
    void moveRow(int from, int destination);
    void insertAndUpdate(const QList<ClipItem>& items);
    void refreshBadges(const QHash<int64_t, int>& rowsBefore);
    QString accessibleName(const ClipItem& item) const;
    static QString kindInWords(const ClipItem& item);

    SourceAppCatalog& apps_;
    const Clock clock_;
    QList<ClipItem> items_;
};
