/*
 * Holds the panel's state (query, filter, selection, hover, Ctrl held, paused) and the current
 * listing, kept in `HistoryListModel` and mirrored into `PasteStack`. Edits go to `store_` and
 * reads to `listing_`. Each `reload` fetches a search, recent or pinned list, replaces the items,
 * prunes cached thumbnails, refreshes the stack and repairs the selection. History change notices
 * are merged into one deferred reload, or only mark the model stale while the views are hidden.
 * Activation, plain-text copy and stack paste forward to callbacks, and ids from QML travel as
 * `QVariant`.
 */
#include "app/panel/HistoryViewModel.h"

#include "app/common/RelativeTime.h"
#include "app/common/SignalHub.h"
#include "app/panel/DragContents.h"
#include "app/panel/DragPreview.h"
#include "app/panel/HistoryListModel.h"
#include "app/panel/PasteStack.h"
#include "core/HistoryStore.h"

#include <QBuffer>
#include <QDrag>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace {

// Blanks but not line breaks: a query of spaces and tabs is no search, one with a line
// break is.
bool isBlankQuery(const QString& query) {
    // `"  \t"` is blank, so no search, while `"a\n"` or `"\n"` counts as one. An empty query is
    // blank too.
    return std::all_of(query.cbegin(), query.cend(), [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator &&
               c != QChar::ParagraphSeparator && c != u'\v' && c != u'\f' && c != u'\x85';
    });
}

std::optional<int64_t> idFromValue(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // A null value, or one that does not convert to an integer, means no id, so QML can clear the
    // selection by passing null.
    return value.isNull() || !ok ? std::nullopt : std::optional<int64_t>(id);
}

QVariant valueFromID(std::optional<int64_t> id) {
    return id ? QVariant(static_cast<qint64>(*id)) : QVariant();
}

}  // namespace

HistoryViewModel::HistoryViewModel(HistoryStore& store, HistoryStore& listing,
                                   DesktopEntries& entries, IconTheme& icons, Clock clock,
                                   ModifierProbe ctrlHeld, QObject* parent)
    : QObject(parent),
      store_(store),
      listing_(listing),
      clock_(std::move(clock)),
      ctrlHeld_(ctrlHeld ? std::move(ctrlHeld) : ModifierProbe([] {
          // Reads the live keyboard state, so an opening with Ctrl already down shows the digit
          // badges at once.
          return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      })),
      apps_(entries, icons),
      itemsModel_(new HistoryListModel(apps_, clock_, this)),
      stack_(new PasteStack(apps_, clock_, this)) {
    connect(stack_, &PasteStack::changed, this, &HistoryViewModel::stackChanged);
    connect(&SignalHub::instance(), &SignalHub::historyDidChange, this,
            &HistoryViewModel::historyDidChange);
}

HistoryViewModel::~HistoryViewModel() = default;

QString HistoryViewModel::filterLabel(Filter filter) {
    return filter == Filter::pinned ? tr("Pinned") : tr("Recent");
}

QStringList HistoryViewModel::filterLabels() {
    return {filterLabel(Filter::recent), filterLabel(Filter::pinned)};
}

void HistoryViewModel::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    query_ = query;
    emit queryChanged();
    // Reloads at once for each distinct query; `keepSelection` keeps the selected clip when it is
    // still listed.
    reload();
}

void HistoryViewModel::setFilter(Filter filter) {
    if (filter == filter_) {
        return;
    }
    filter_ = filter;
    emit filterChanged();
    // Dropping the selection lets `keepSelection` put it on the first clip of the new list.
    setSelectedID(std::nullopt);
    reload();
}

void HistoryViewModel::setSelectedID(std::optional<int64_t> id) {
    if (id == selectedID_) {
        return;
    }
    selectedID_ = id;
    emit selectedIDChanged();
}

int HistoryViewModel::selectedIndex() const {
    if (!selectedID_) {
        return -1;
    }
    const QList<ClipItem>& listed = items();
    const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                 [this](const ClipItem& item) { return item.id == selectedID_; });
    // A linear search: −1 when nothing is selected or the selected clip is not listed.
    return it == listed.cend() ? -1 : static_cast<int>(it - listed.cbegin());
}

void HistoryViewModel::setHoveredID(std::optional<int64_t> id) {
    if (id == hoveredID_) {
        return;
    }
    hoveredID_ = id;
    emit hoveredIDChanged();
}

void HistoryViewModel::setCommandHeld(bool held) {
    if (held == commandHeld_) {
        return;
    }
    commandHeld_ = held;
    emit commandHeldChanged();
}

void HistoryViewModel::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    emit isPausedChanged();
}

void HistoryViewModel::resetForShow() {
    // Fields are set here directly instead of through `setQuery` and `setFilter`, so one reload
    // serves the whole reset rather than up to three. The reload also clears `stale_`.
    viewsVisible_ = true;
    if (!query_.isEmpty()) {
        query_.clear();
        emit queryChanged();
    }
    if (filter_ != Filter::recent) {
        filter_ = Filter::recent;
        emit filterChanged();
    }
    setSelectedID(std::nullopt);
    setCommandHeld(ctrlHeld_());
    itemsModel_->refreshTimes();
    reload();
}

void HistoryViewModel::setViewsVisible(bool visible) {
    if (visible == viewsVisible_) {
        return;
    }
    viewsVisible_ = visible;
    // Reloads only if history changed while the views were hidden.
    if (visible && stale_) {
        scheduleReload();
    }
}

void HistoryViewModel::historyDidChange() {
    if (!viewsVisible_) {
        stale_ = true;
        return;
    }
    scheduleReload();
}

// One fetch for every change of this turn of the event loop, run as a task of its own so
// that a main-thread poster never sees it inside its call; a reload in between takes its
// place.
void HistoryViewModel::scheduleReload() {
    if (reloadScheduled_) {
        return;
    }
    reloadScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // `reload` clears `reloadScheduled_`, so a direct reload before this timer fires leaves
        // the timer nothing to do.
        if (reloadScheduled_) {
            reload();
        }
    });
}

bool HistoryViewModel::isSearching() const {
    return !isBlankQuery(query_);
}

QList<ClipItem> HistoryViewModel::fetch() {
    if (isSearching()) {
        Result<QList<ClipItem>> found = listing_.search(query_, listLimit);
        if (!found) {
            return {};
        }
        // The pinned filter narrows the store's search results after the search itself.
        if (filter_ == Filter::pinned) {
            found->removeIf([](const ClipItem& item) { return !item.pinned; });
        }
        return *found;
    }
    Result<QList<ClipItem>> listed =
        filter_ == Filter::pinned ? listing_.pinned() : listing_.recent(listLimit);
    return listed ? *listed : QList<ClipItem>();
}

void HistoryViewModel::reload() {
    reloadScheduled_ = false;
    stale_ = false;
    // Taken before the items are replaced so that `keepSelection` can tell whether the selected
    // clip moved.
    const int indexBefore = selectedIndex();
    const QList<ClipItem> listed = fetch();
    itemsModel_->setItems(listed);
    pruneThumbnails();
    stack_->refresh(listed);
    keepSelection(indexBefore);
    emit reloaded();
}

void HistoryViewModel::pruneThumbnails() {
    QSet<int64_t> ids;
    for (const ClipItem& item : items()) {
        // Clips without an id map to key 0; cached images whose ids are no longer listed are
        // dropped.
        ids.insert(item.id.value_or(0));
    }
    thumbnailCache_.removeIf([&ids](const QHash<int64_t, QImage>::iterator& entry) {
        return !ids.contains(entry.key());
    });
}

// A selection no longer listed moves to the first clip; one listed elsewhere than before
// announces its new index.
void HistoryViewModel::keepSelection(int indexBefore) {
    const int index = selectedIndex();
    if (index < 0) {
        // A selected clip that was deleted elsewhere hands the selection to the first clip; an
        // empty list clears it.
        setSelectedID(items().isEmpty() ? std::nullopt : items().first().id);
    } else if (index != indexBefore) {
        // Same id at a new index: re-emitting makes views bound to the index recompute it.
        emit selectedIDChanged();
    }
}

std::optional<ClipItem> HistoryViewModel::selected() const {
    const int index = selectedIndex();
    return index < 0 ? std::nullopt : std::optional<ClipItem>(items().at(index));
}

void HistoryViewModel::moveSelection(int delta) {
    if (items().isEmpty()) {
        return;
    }
    // Clamped to the list: from index 0, −1 stays at 0, and with no selection (−1) either
    // direction lands on 0.
    const qsizetype next = std::min<qsizetype>(
        std::max<qsizetype>(selectedIndex() + qsizetype(delta), 0), items().size() - 1);
    setSelectedID(items().at(next).id);
}

std::optional<ClipItem> HistoryViewModel::select(int index) {
    if (index < 0 || index >= items().size()) {
        return std::nullopt;
    }
    setSelectedID(items().at(index).id);
    return items().at(index);
}

void HistoryViewModel::activateSelected(bool plainText) {
    const std::optional<ClipItem> item = selected();
    if (item && onActivate_) {
        onActivate_(*item, plainText);
    }
}

void HistoryViewModel::activate(qint64 id, bool plainText) {
    const std::optional<ClipItem> item = knownItem(id);
    if (!item) {
        return;
    }
    setSelectedID(id);
    if (onActivate_) {
        onActivate_(*item, plainText);
    }
}

void HistoryViewModel::copyPlainText(qint64 id) {
    const std::optional<ClipItem> item = knownItem(id);
    if (item && onCopyPlainText_) {
        onCopyPlainText_(*item);
    }
}

void HistoryViewModel::pasteStack(bool plainText) {
    const QList<ClipItem> clips = stackItems();
    if (!clips.isEmpty() && onPasteStack_) {
        onPasteStack_(clips, plainText);
    }
}

void HistoryViewModel::deleteItem(const ClipItem& item) {
    if (!item.id) {
        return;
    }
    const QList<ClipItem>& listed = items();
    const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                 [&item](const ClipItem& clip) { return clip.id == item.id; });
    // The old position decides what is selected next. Deleting the third of three clips selects
    // index 1 of the remaining two; a clip that was not listed counts as position 0.
    const qsizetype position = it == listed.cend() ? 0 : it - listed.cbegin();
    (void)store_.remove(*item.id);
    removeFromStack(*item.id);
    reload();
    if (!items().isEmpty()) {
        setSelectedID(items().at(std::min(position, items().size() - 1)).id);
    }
}

void HistoryViewModel::deleteItem(qint64 id) {
    if (const std::optional<ClipItem> item = knownItem(id)) {
        deleteItem(*item);
    }
}

void HistoryViewModel::setPinned(qint64 id, bool pinned) {
    (void)store_.setPinned(id, pinned);
    reload();
}

HistoryListModel* HistoryViewModel::stackModel() const {
    return stack_->model();
}

const QList<int64_t>& HistoryViewModel::stack() const {
    return stack_->ids();
}

void HistoryViewModel::toggleStack(const ClipItem& item) {
    stack_->toggle(item);
}

void HistoryViewModel::toggleStack(qint64 id) {
    if (const std::optional<ClipItem> item = knownItem(id)) {
        toggleStack(*item);
    }
}

void HistoryViewModel::removeFromStack(qint64 id) {
    stack_->remove(id);
}

bool HistoryViewModel::isInStack(const ClipItem& item) const {
    return item.id && stack_->contains(*item.id);
}

bool HistoryViewModel::isInStack(qint64 id) const {
    return stack_->contains(id);
}

void HistoryViewModel::clearStack() {
    stack_->clear();
}

const QList<ClipItem>& HistoryViewModel::stackItems() const {
    return stack_->items();
}

std::unique_ptr<QMimeData> HistoryViewModel::dragContents(const ClipItem& item) {
    const QList<ContentBlob> blobs =
        item.id ? listing_.contents(*item.id).value_or(QList<ContentBlob>()) : QList<ContentBlob>();
    return DragContents::mimeData(item, blobs);
}

void HistoryViewModel::startDrag(qint64 id) {
    const std::optional<ClipItem> item = knownItem(id);
    if (!item) {
        return;
    }
    // `exec` blocks until the drop ends; the drag takes the released MIME data and is deleted
    // afterwards.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragContents(*item).release());
    drag->setPixmap(QPixmap::fromImage(DragPreview::image(thumbnail(*item), item->title)));
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

QImage HistoryViewModel::appIcon(const ClipItem& item) {
    return apps_.icon(item.sourceBundleId.value_or(QString()));
}

QImage HistoryViewModel::appIcon(const QString& appId) {
    return apps_.icon(appId);
}

QString HistoryViewModel::appName(const ClipItem& item) {
    return apps_.name(item.sourceBundleId);
}

std::optional<QImage> HistoryViewModel::thumbnail(const ClipItem& item) {
    if (!item.id) {
        return std::nullopt;
    }
    const auto cached = thumbnailCache_.constFind(*item.id);
    if (cached != thumbnailCache_.constEnd()) {
        return *cached;
    }
    // Limits apply before decoding: first the encoded byte size, then the dimensions
    // `QImageReader::size` reads from the header. A rejected image is not cached, so it is checked
    // again next time.
    if (!item.thumbnail || item.thumbnail->size() > maxThumbnailBytes) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(*item.thumbnail);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxThumbnailSide || size.height() > maxThumbnailSide) {
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Cached until the clip leaves the listing (see `pruneThumbnails`).
    thumbnailCache_.insert(*item.id, image);
    return image;
}

std::optional<QImage> HistoryViewModel::thumbnail(int64_t id) {
    if (std::optional<ClipItem> item = knownItem(id)) {
        return thumbnail(*item);
    }
    // A clip that is neither listed nor stacked is looked up in the store by id.
    const Result<std::optional<ClipItem>> stored = listing_.item(id);
    if (!stored || !*stored) {
        return std::nullopt;
    }
    return thumbnail(**stored);
}

QString HistoryViewModel::relativeTime(const ClipItem& item) const {
    return shortRelativeTime(item.createdAt, clock_.now());
}

QVariant HistoryViewModel::selectedIDValue() const {
    return valueFromID(selectedID_);
}

void HistoryViewModel::setSelectedIDValue(const QVariant& id) {
    setSelectedID(idFromValue(id));
}

QVariant HistoryViewModel::hoveredIDValue() const {
    return valueFromID(hoveredID_);
}

void HistoryViewModel::setHoveredIDValue(const QVariant& id) {
    setHoveredID(idFromValue(id));
}

QVariantList HistoryViewModel::stackValue() const {
    QVariantList ids;
    for (int64_t id : stack_->ids()) {
        ids.append(static_cast<qint64>(id));
    }
    return ids;
}

std::optional<ClipItem> HistoryViewModel::knownItem(int64_t id) const {
    const QList<ClipItem>& listed = items();
    const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                 [id](const ClipItem& item) { return item.id == id; });
    // Listed clips are checked first, then the stack, so stacked clips hidden by a search or
    // filter stay reachable by id.
    return it != listed.cend() ? std::optional<ClipItem>(*it) : stack_->item(id);
}
