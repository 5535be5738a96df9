#include "app/panel/HistoryViewModel.h"

#include "app/common/RelativeTime.h"
#include "app/common/SignalHub.h"
#include "app/panel/DragPreview.h"
#include "app/panel/HistoryListModel.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <QBuffer>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// The generic icon of a clip whose app has none: freedesktop names, most fitting first.
const QStringList kGenericClipIconNames = {QStringLiteral("edit-paste"),
                                           QStringLiteral("edit-copy")};

// Dragged representations go out in this order of their types; other types follow in
// stored order.
const QStringList& dragTypePreference() {
    static const QStringList order = {PasteboardTypes::png,  PasteboardTypes::jpeg,
                                      PasteboardTypes::heic, PasteboardTypes::tiff,
                                      PasteboardTypes::rtfd, PasteboardTypes::rtf,
                                      PasteboardTypes::html, PasteboardTypes::plainText};
    return order;
}

qsizetype dragRank(const QString& type) {
    const qsizetype rank = dragTypePreference().indexOf(type);
    return rank < 0 ? dragTypePreference().size() : rank;
}

// Blanks but not line breaks: a query of spaces and tabs is no search, one with a line
// break is.
bool isBlankQuery(const QString& query) {
    return std::all_of(query.cbegin(), query.cend(), [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator &&
               c != QChar::ParagraphSeparator && c != u'\v' && c != u'\f' && c != u'\x85';
    });
}

std::optional<int64_t> idFromValue(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value.isNull() || !ok ? std::nullopt : std::optional<int64_t>(id);
}

QVariant valueFromID(std::optional<int64_t> id) {
    return id ? QVariant(static_cast<qint64>(*id)) : QVariant();
}

// The MIME types a drop target understands for one stored representation: the MIME-named
// targets the clipboard serves it under.
QList<ClipboardTypeMapping::ServedTarget> mimeTargetsFor(const ContentBlob& blob) {
    PasteboardItem item;
    item.setData(blob.type, blob.data);
    QList<ClipboardTypeMapping::ServedTarget> targets =
        ClipboardTypeMapping::servedTargetsFor({item});
    targets.removeIf([](const ClipboardTypeMapping::ServedTarget& target) {
        return !target.name.contains('/');
    });
    return targets;
}

// Drop targets look for PNG first: an image stored only in another format gets a PNG made
// from its first image, when that one decodes within the decoding limits.
void addPngTwin(QList<ContentBlob>& blobs) {
    const bool hasPng = std::any_of(blobs.cbegin(), blobs.cend(), [](const ContentBlob& blob) {
        return blob.type == PasteboardTypes::png && !blob.data.isEmpty();
    });
    const std::optional<ContentBlob> image = ClipBuilder::imageBlob(blobs);
    if (hasPng || !image) {
        return;
    }
    QBuffer source;
    source.setData(image->data);
    const QImage decoded = QImageReader(&source).read();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!decoded.isNull() && decoded.save(&png, "PNG")) {
        blobs.append(ContentBlob(PasteboardTypes::png, png.data(), image->itemIndex));
    }
}

// Whether the file a file clip refers to is still there to be dragged; a drag hands the
// file over by its URL, so the file itself is never read here.
bool isDraggableFile(const QUrl& url) {
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

}  // namespace

HistoryViewModel::HistoryViewModel(HistoryStore& store, DesktopEntries& entries, IconTheme& icons,
                                   Clock clock, ModifierProbe ctrlHeld, QObject* parent)
    : QObject(parent),
      store_(store),
      entries_(entries),
      icons_(icons),
      clock_(std::move(clock)),
      ctrlHeld_(ctrlHeld ? std::move(ctrlHeld) : ModifierProbe([] {
          return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      })),
      itemsModel_(new HistoryListModel(*this)),
      stackModel_(new HistoryListModel(*this)) {
    itemsModel_->setParent(this);
    stackModel_->setParent(this);
    // The hub delivers queued on the main thread; the reload still runs as a task of its
    // own so that a main-thread poster never sees it inside its call.
    connect(&SignalHub::instance(), &SignalHub::historyDidChange, this,
            [this] { QTimer::singleShot(0, this, [this] { reload(); }); });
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
    reload();
}

void HistoryViewModel::setFilter(Filter filter) {
    if (filter == filter_) {
        return;
    }
    filter_ = filter;
    emit filterChanged();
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
    const auto it = std::find_if(items_.cbegin(), items_.cend(),
                                 [this](const ClipItem& item) { return item.id == selectedID_; });
    return it == items_.cend() ? -1 : static_cast<int>(it - items_.cbegin());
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
    setQuery(QString());
    setFilter(Filter::recent);
    setSelectedID(std::nullopt);
    setCommandHeld(ctrlHeld_());
    reload();
}

bool HistoryViewModel::isSearching() const {
    return !isBlankQuery(query_);
}

QList<ClipItem> HistoryViewModel::fetch() {
    if (isSearching()) {
        Result<QList<ClipItem>> found = store_.search(query_, listLimit);
        if (!found) {
            return {};
        }
        if (filter_ == Filter::pinned) {
            found->removeIf([](const ClipItem& item) { return !item.pinned; });
        }
        return *found;
    }
    Result<QList<ClipItem>> listed =
        filter_ == Filter::pinned ? store_.pinned() : store_.recent(listLimit);
    return listed ? *listed : QList<ClipItem>();
}

void HistoryViewModel::reload() {
    items_ = fetch();
    QSet<int64_t> ids;
    for (const ClipItem& item : std::as_const(items_)) {
        ids.insert(*item.id);
    }
    thumbnailCache_.removeIf([&ids](const QHash<int64_t, QImage>::iterator& entry) {
        return !ids.contains(entry.key());
    });
    bool stackRefreshed = false;
    for (const ClipItem& item : std::as_const(items_)) {
        if (stackCache_.contains(*item.id)) {
            stackCache_.insert(*item.id, item);
            stackRefreshed = true;
        }
    }
    itemsModel_->setItems(items_);
    if (stackRefreshed) {
        stackModel_->setItems(stackItems());
    }
    if (!selectedID_ || !ids.contains(*selectedID_)) {
        setSelectedID(items_.isEmpty() ? std::nullopt : items_.first().id);
    } else {
        // The selected clip may have moved in the list.
        emit selectedIDChanged();
    }
    emit reloaded();
}

std::optional<ClipItem> HistoryViewModel::selected() const {
    const int index = selectedIndex();
    return index < 0 ? std::nullopt : std::optional<ClipItem>(items_.at(index));
}

void HistoryViewModel::moveSelection(int delta) {
    if (items_.isEmpty()) {
        return;
    }
    const qsizetype next = std::min<qsizetype>(
        std::max<qsizetype>(selectedIndex() + qsizetype(delta), 0), items_.size() - 1);
    setSelectedID(items_.at(next).id);
}

std::optional<ClipItem> HistoryViewModel::select(int index) {
    if (index < 0 || index >= items_.size()) {
        return std::nullopt;
    }
    setSelectedID(items_.at(index).id);
    return items_.at(index);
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
    const auto it = std::find_if(items_.cbegin(), items_.cend(),
                                 [&item](const ClipItem& listed) { return listed.id == item.id; });
    const qsizetype position = it == items_.cend() ? 0 : it - items_.cbegin();
    (void)store_.remove(*item.id);
    removeFromStack(*item.id);
    reload();
    if (!items_.isEmpty()) {
        setSelectedID(items_.at(std::min(position, items_.size() - 1)).id);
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

void HistoryViewModel::toggleStack(const ClipItem& item) {
    if (!item.id) {
        return;
    }
    if (stack_.contains(*item.id)) {
        stack_.removeOne(*item.id);
        stackCache_.remove(*item.id);
    } else {
        stack_.append(*item.id);
        stackCache_.insert(*item.id, item);
    }
    stackDidChange();
}

void HistoryViewModel::toggleStack(qint64 id) {
    if (const std::optional<ClipItem> item = knownItem(id)) {
        toggleStack(*item);
    }
}

void HistoryViewModel::removeFromStack(qint64 id) {
    if (stack_.removeAll(id) == 0 && !stackCache_.contains(id)) {
        return;
    }
    stackCache_.remove(id);
    stackDidChange();
}

bool HistoryViewModel::isInStack(const ClipItem& item) const {
    return item.id && stack_.contains(*item.id);
}

bool HistoryViewModel::isInStack(qint64 id) const {
    return stack_.contains(id);
}

void HistoryViewModel::clearStack() {
    if (stack_.isEmpty() && stackCache_.isEmpty()) {
        return;
    }
    stack_.clear();
    stackCache_.clear();
    stackDidChange();
}

QList<ClipItem> HistoryViewModel::stackItems() const {
    QList<ClipItem> clips;
    for (int64_t id : stack_) {
        const auto it = stackCache_.constFind(id);
        if (it != stackCache_.constEnd()) {
            clips.append(*it);
        }
    }
    return clips;
}

void HistoryViewModel::stackDidChange() {
    stackModel_->setItems(stackItems());
    emit stackChanged();
}

std::unique_ptr<QMimeData> HistoryViewModel::dragContents(const ClipItem& item) {
    auto mime = std::make_unique<QMimeData>();
    QList<ContentBlob> blobs;
    if (item.id) {
        blobs = store_.contents(*item.id).value_or(QList<ContentBlob>());
    }
    if (item.kind == ClipKind::file) {
        const QList<QUrl> files = ClipBuilder::fileURLs(blobs);
        if (!files.isEmpty() && isDraggableFile(files.first())) {
            mime->setUrls({files.first()});
            return mime;
        }
    }
    if (item.kind == ClipKind::image) {
        addPngTwin(blobs);
    }
    std::stable_sort(blobs.begin(), blobs.end(), [](const ContentBlob& a, const ContentBlob& b) {
        return dragRank(a.type) < dragRank(b.type);
    });
    QSet<QString> offeredTypes;
    for (const ContentBlob& blob : std::as_const(blobs)) {
        if (blob.data.isEmpty() || blob.type.startsWith(QStringLiteral("dyn.")) ||
            offeredTypes.contains(blob.type)) {
            continue;
        }
        offeredTypes.insert(blob.type);
        for (const ClipboardTypeMapping::ServedTarget& target : mimeTargetsFor(blob)) {
            const QString format = QString::fromLatin1(target.name);
            if (!mime->hasFormat(format)) {
                mime->setData(format, target.data);
            }
        }
    }
    return mime;
}

void HistoryViewModel::startDrag(qint64 id) {
    const std::optional<ClipItem> item = knownItem(id);
    if (!item) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragContents(*item).release());
    drag->setPixmap(QPixmap::fromImage(DragPreview::image(thumbnail(*item), item->title)));
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

QImage HistoryViewModel::appIcon(const ClipItem& item) {
    return appIcon(item.sourceBundleId.value_or(QString()));
}

QImage HistoryViewModel::appIcon(const QString& appId) {
    const auto cached = iconCache_.constFind(appId);
    if (cached != iconCache_.constEnd()) {
        return *cached;
    }
    QImage icon;
    if (!appId.isEmpty()) {
        if (const std::optional<DesktopEntries::Entry> entry = entries_.entryForApp(appId)) {
            if (QFileInfo(entry->icon).isAbsolute()) {
                QImageReader reader(entry->icon);
                reader.setScaledSize(QSize(appIconSize, appIconSize));
                icon = reader.read();
            } else if (!entry->icon.isEmpty()) {
                icon = icons_.image({entry->icon}, appIconSize);
            }
        }
    }
    if (icon.isNull()) {
        icon = icons_.image(kGenericClipIconNames, appIconSize);
    }
    if (icon.isNull()) {
        // A desktop whose icon theme has no clipboard icon gets our own.
        QImageReader reader(QStringLiteral(":/brimwell/shell/icons/paperclip.svg"));
        reader.setScaledSize(QSize(appIconSize, appIconSize));
        icon = reader.read();
    }
    iconCache_.insert(appId, icon);
    return icon;
}

QString HistoryViewModel::appName(const ClipItem& item) {
    if (!item.sourceBundleId || item.sourceBundleId->isEmpty()) {
        return tr("Unknown app");
    }
    const QString& appId = *item.sourceBundleId;
    const auto cached = nameCache_.constFind(appId);
    if (cached != nameCache_.constEnd()) {
        return *cached;
    }
    const std::optional<DesktopEntries::Entry> entry = entries_.entryForApp(appId);
    const QString name = entry ? entry->name : appId;
    nameCache_.insert(appId, name);
    return name;
}

std::optional<QImage> HistoryViewModel::thumbnail(const ClipItem& item) {
    if (!item.id) {
        return std::nullopt;
    }
    const auto cached = thumbnailCache_.constFind(*item.id);
    if (cached != thumbnailCache_.constEnd()) {
        return *cached;
    }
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
    thumbnailCache_.insert(*item.id, image);
    return image;
}

std::optional<QImage> HistoryViewModel::thumbnail(int64_t id) {
    if (std::optional<ClipItem> item = knownItem(id)) {
        return thumbnail(*item);
    }
    const Result<std::optional<ClipItem>> stored = store_.item(id);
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
    for (int64_t id : stack_) {
        ids.append(static_cast<qint64>(id));
    }
    return ids;
}

std::optional<ClipItem> HistoryViewModel::knownItem(int64_t id) const {
    const auto listed = std::find_if(items_.cbegin(), items_.cend(),
                                     [id](const ClipItem& item) { return item.id == id; });
    if (listed != items_.cend()) {
        return *listed;
    }
    const auto stacked = stackCache_.constFind(id);
    return stacked == stackCache_.constEnd() ? std::nullopt : std::optional<ClipItem>(*stacked);
}
