#pragma once

#include "app/common/Clock.h"
#include "app/panel/HistoryListModel.h"
#include "app/panel/SourceAppCatalog.h"
#include "core/ClipItem.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DesktopEntries;
class HistoryStore;
class IconTheme;
class PasteStack;
class QMimeData;

// Everything the history panel shows and every action it takes on the history: the search
// text, the Recent/Pinned filter, the clips on the shelf, the selection, the hovered card,
// whether Ctrl is held, and a cache of thumbnails; it composes the paste stack (PasteStack),
// the apps' names and icons (SourceAppCatalog) and what drags carry (DragContents). Lists,
// searches and the reads for drags and thumbnails go to the `listing` store; deletions and
// pins to `store`. It never touches the clipboard: activating a clip, copying it as plain
// text and pasting the stack go to the callbacks the application installs; a missing
// callback makes the action do nothing. Store failures are dropped: a failed fetch shows an
// empty shelf.
//
// Nothing is loaded at construction; the first load is `resetForShow`, from which on the
// views show until `setViewsVisible(false)`. While they show, the historyDidChange notices
// of one turn of the event loop cost one fetch, in a main-thread task of its own (never
// inside the poster's call), and the list models change by rows. While they are hidden, a
// notice only marks the list stale: nothing is fetched and no row changes until they show
// again. Main thread only; the collaborators must outlive the view model.
class HistoryViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY queryChanged)
    Q_PROPERTY(HistoryListModel* items READ itemsModel CONSTANT)
    Q_PROPERTY(HistoryListModel* stackItems READ stackModel CONSTANT)
    // A clip id, or null when nothing is selected / hovered.
    Q_PROPERTY(
        QVariant selectedID READ selectedIDValue WRITE setSelectedIDValue NOTIFY selectedIDChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIDChanged)
    Q_PROPERTY(
        QVariant hoveredID READ hoveredIDValue WRITE setHoveredIDValue NOTIFY hoveredIDChanged)
    Q_PROPERTY(bool commandHeld READ commandHeld WRITE setCommandHeld NOTIFY commandHeldChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QVariantList stack READ stackValue NOTIFY stackChanged)

public:
    // Which list is shown when not searching; the order is that of the filter tabs.
    enum class Filter { recent, pinned };
    Q_ENUM(Filter)

    // Paste or copy one clip; `plainText` asks for the plain-text reduction.
    using ActivateHandler = std::function<void(const ClipItem& item, bool plainText)>;
    // Copy one clip as plain text without pasting.
    using CopyPlainTextHandler = std::function<void(const ClipItem& item)>;
    // Paste the stack's clips in order.
    using PasteStackHandler = std::function<void(const QList<ClipItem>& items, bool plainText)>;
    // Whether the Ctrl key is down at the moment of the call.
    using ModifierProbe = std::function<bool()>;

    // Recent and search lists hold at most this many clips; Pinned is uncapped.
    static constexpr int64_t listLimit = 500;
    // The edge, in pixels, of the app icons handed out.
    static constexpr int appIconSize = SourceAppCatalog::iconSize;
    // Thumbnails larger than this many bytes or pixels on a side are not decoded.
    static constexpr qsizetype maxThumbnailBytes = 8 * 1024 * 1024;
    static constexpr int maxThumbnailSide = 4096;

    // `store` takes the changes, `listing` (the same history, possibly over a connection of
    // its own) answers the reads; `entries` name apps and find their icons in `icons`;
    // `clock` dates the cards; `ctrlHeld` reports the keyboard at `resetForShow` (the real
    // keyboard when empty).
    HistoryViewModel(HistoryStore& store, HistoryStore& listing, DesktopEntries& entries,
                     IconTheme& icons, Clock clock = Clock(), ModifierProbe ctrlHeld = {},
                     QObject* parent = nullptr);
    ~HistoryViewModel() override;

    // The tab label of `filter`: "Recent" or "Pinned".
    static QString filterLabel(Filter filter);
    // The labels of every filter, in tab order.
    static QStringList filterLabels();

    QString query() const { return query_; }
    // A different value reloads; the same value does nothing.
    void setQuery(const QString& query);
    Filter filter() const { return filter_; }
    // A different value clears the selection and reloads; the same value does nothing.
    void setFilter(Filter filter);

    // The clips on the shelf, in display order.
    const QList<ClipItem>& items() const { return itemsModel_->items(); }
    HistoryListModel* itemsModel() const { return itemsModel_; }
    // The stack's clips in paste order, as `stackItems` gives them.
    HistoryListModel* stackModel() const;

    std::optional<int64_t> selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<int64_t> id);
    // The position of the selected clip in `items`; -1 when none is selected.
    int selectedIndex() const;
    std::optional<int64_t> hoveredID() const { return hoveredID_; }
    void setHoveredID(std::optional<int64_t> id);
    bool commandHeld() const { return commandHeld_; }
    void setCommandHeld(bool held);
    // Capture is paused, as last reported by the panel's pause item.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // The paste stack's clip ids in paste order, each at most once.
    const QList<int64_t>& stack() const;

    void setOnActivate(ActivateHandler handler) { onActivate_ = std::move(handler); }
    void setOnCopyPlainText(CopyPlainTextHandler handler) { onCopyPlainText_ = std::move(handler); }
    void setOnPasteStack(PasteStackHandler handler) { onPasteStack_ = std::move(handler); }

    // Opening the panel: empty query, Recent, Ctrl as the keyboard has it now, the list
    // fetched once (by rows; dates told anew) and the newest clip selected. The views show
    // from now on.
    Q_INVOKABLE void resetForShow();
    // Whether the views show the lists. Hidden ones make history changes only mark the list
    // stale; a stale list is fetched again, once, as soon as they show.
    void setViewsVisible(bool visible);
    bool viewsVisible() const { return viewsVisible_; }
    // Whether a history change went unfetched while the views were hidden.
    bool isStale() const { return stale_; }
    // Fetches the list again (search, Pinned or Recent) and applies it by rows; prunes the
    // thumbnail cache to the clips listed, refreshes the stack's copies of listed clips, and
    // keeps the selection when its clip is still listed, else selects the first clip.
    Q_INVOKABLE void reload();
    // Whether the query holds more than blanks (line breaks count as text).
    bool isSearching() const;

    // The selected clip; none when the selection is not in `items`.
    std::optional<ClipItem> selected() const;
    // Moves the selection `delta` places, stopping at both ends; from no selection any
    // move selects the first clip. Does nothing on an empty list.
    Q_INVOKABLE void moveSelection(int delta);
    // Selects the clip at `index` and returns it; none, with nothing changed, when out of
    // range.
    std::optional<ClipItem> select(int index);
    Q_INVOKABLE bool selectIndex(int index) { return select(index).has_value(); }
    // Hands the selected clip to the activate callback.
    Q_INVOKABLE void activateSelected(bool plainText);
    // Selects the listed clip `id` and hands it to the activate callback.
    Q_INVOKABLE void activate(qint64 id, bool plainText);
    // Hands the listed clip `id` to the copy-as-plain-text callback.
    Q_INVOKABLE void copyPlainText(qint64 id);
    // Hands the stack's clips to the paste-stack callback; nothing when the stack is empty.
    Q_INVOKABLE void pasteStack(bool plainText);

    // Deletes the clip from the store and the stack, reloads, and selects the clip that
    // followed it (the last one when it was last).
    void deleteItem(const ClipItem& item);
    Q_INVOKABLE void deleteItem(qint64 id);
    // Pins or unpins the listed clip `id` and reloads.
    Q_INVOKABLE void setPinned(qint64 id, bool pinned);

    // Adds the clip to the end of the stack, or takes it out when it is in it.
    void toggleStack(const ClipItem& item);
    Q_INVOKABLE void toggleStack(qint64 id);
    Q_INVOKABLE void removeFromStack(qint64 id);
    bool isInStack(const ClipItem& item) const;
    Q_INVOKABLE bool isInStack(qint64 id) const;
    // Empties the stack (after a stack paste that was carried out).
    Q_INVOKABLE void clearStack();
    // The last known copy of every clip in the stack, in paste order, listed or not.
    const QList<ClipItem>& stackItems() const;

    // What dragging the clip hands over (see DragContents), from its representations in the
    // listing store.
    std::unique_ptr<QMimeData> dragContents(const ClipItem& item);
    // Drags the listed clip `id` (blocks until the drop); the pointer carries the clip's
    // DragPreview.
    Q_INVOKABLE void startDrag(qint64 id);

    // The icon of the clip's source app (from its desktop entry and the icon theme), else a
    // generic clipboard icon; see SourceAppCatalog.
    QImage appIcon(const ClipItem& item);
    QImage appIcon(const QString& appId);
    // The display name of the clip's source app; its id when no desktop entry names it;
    // "Unknown app" without a source.
    QString appName(const ClipItem& item);
    // The clip's decoded thumbnail; none without one or when it does not decode. Cached
    // per clip while the clip is listed.
    std::optional<QImage> thumbnail(const ClipItem& item);
    // The thumbnail of the clip `id`, listed, stacked or else read from the listing store.
    std::optional<QImage> thumbnail(int64_t id);

    // The card's date: "now", "5m ago", ... (see shortRelativeTime) at the clock's now.
    QString relativeTime(const ClipItem& item) const;

signals:
    void queryChanged();
    void filterChanged();
    void selectedIDChanged();
    void hoveredIDChanged();
    void commandHeldChanged();
    void isPausedChanged();
    void stackChanged();
    // The list was fetched again and applied.
    void reloaded();

private:
    QVariant selectedIDValue() const;
    void setSelectedIDValue(const QVariant& id);
    QVariant hoveredIDValue() const;
    void setHoveredIDValue(const QVariant& id);
    QVariantList stackValue() const;

    // The listed clip `id`, else the stack's copy of it.
    std::optional<ClipItem> knownItem(int64_t id) const;
    QList<ClipItem> fetch();
    void historyDidChange();
    void scheduleReload();
    void pruneThumbnails();
    void keepSelection(int indexBefore);

    HistoryStore& store_;
    HistoryStore& listing_;
    const Clock clock_;
    const ModifierProbe ctrlHeld_;
    SourceAppCatalog apps_;

    QString query_;
    Filter filter_ = Filter::recent;
    std::optional<int64_t> selectedID_;
    std::optional<int64_t> hoveredID_;
    bool commandHeld_ = false;
    bool paused_ = false;
    bool viewsVisible_ = false;
    bool stale_ = false;
    bool reloadScheduled_ = false;

    ActivateHandler onActivate_;
    CopyPlainTextHandler onCopyPlainText_;
    PasteStackHandler onPasteStack_;

    QHash<int64_t, QImage> thumbnailCache_;

    HistoryListModel* itemsModel_;
    PasteStack* stack_;
};
