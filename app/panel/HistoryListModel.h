#pragma once

#include "core/ClipItem.h"

#include <QAbstractListModel>
#include <QList>

class HistoryViewModel;

// A list of clips as QML reads it: one row per clip, in the given order, with the texts and
// image sources a card draws. App names, dates and image sources come from the view model
// that owns the list. Main thread only.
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
    };

    explicit HistoryListModel(HistoryViewModel& owner);

    // Replaces every row. The same clips in the same order only update their rows, so that
    // views keep their delegates and scroll position.
    void setItems(const QList<ClipItem>& items);
    const QList<ClipItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    HistoryViewModel& owner_;
    QList<ClipItem> items_;
};
