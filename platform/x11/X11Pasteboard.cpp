#include "platform/x11/X11Pasteboard.h"

#include "platform/ClipboardTypeMapping.h"
#include "platform/x11/X11ClipboardManager.h"
#include "platform/x11/X11ClipboardWatcher.h"
#include "platform/x11/X11SelectionOwner.h"

#include <QLoggingCategory>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcPasteboard, "brimwell.pasteboard")

// Our own owner changes not yet seen from XFixes. A write whose change the server dropped
// leaves its entry behind only until then, so a handful is plenty; the cap bounds it anyway.
constexpr qsizetype kMaxPendingOwnChanges = 64;

}  // namespace

Result<std::unique_ptr<X11Pasteboard>> X11Pasteboard::create(
    const QByteArray& display, const X11SelectionReader::Limits& limits) {
    std::unique_ptr<X11Pasteboard> pasteboard(
        new X11Pasteboard(display.isEmpty() ? qgetenv("DISPLAY") : display, limits));
    X11Pasteboard* target = pasteboard.get();
    Result<std::unique_ptr<X11ClipboardWatcher>> watcher = X11ClipboardWatcher::start(
        pasteboard->display_, [target](xcb_window_t owner, xcb_timestamp_t time, bool ownerGone) {
            target->ownerChanged(owner, time, ownerGone);
        });
    if (!watcher) {
        return std::unexpected(watcher.error());
    }
    pasteboard->watcher_ = std::move(*watcher);
    return pasteboard;
}

X11Pasteboard::X11Pasteboard(QByteArray display, const X11SelectionReader::Limits& limits)
    : display_(std::move(display)), limits_(limits) {}

X11Pasteboard::~X11Pasteboard() {
    // The watcher and the manager first: no owner change may be counted, and no request
    // announced, by a half-destroyed object.
    watcher_.reset();
    manager_.reset();
    owner_.reset();
}

int64_t X11Pasteboard::changeCount() const {
    return changeCount_.load();
}

Result<PasteboardContents> X11Pasteboard::read(qsizetype maxBytes) {
    X11SelectionReader::Limits limits = limits_;
    limits.maxTotalBytes = std::clamp<qsizetype>(maxBytes, 0, limits_.maxTotalBytes);
    // The change this read belongs to, and the owner that made it as far as the watcher
    // has seen: a reader that finds another owner was opened after a change not yet counted.
    const auto [count, countedOwner] = countedChange();
    Result<std::unique_ptr<X11SelectionReader>> opened = takeReader(limits);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    // Kept for the next read once this one is over, however it ends.
    const std::unique_ptr<X11SelectionReader, ReaderReturn> reader(opened->release(),
                                                                   ReaderReturn{this});
    // A newer copy not counted yet: reading it now would only be thrown away.
    if (countedOwner && *countedOwner != reader->initialOwner()) {
        return std::unexpected(ownerChangedDuringRead());
    }
    PasteboardContents contents;
    if (reader->hasOwner()) {
        contents = ClipboardTypeMapping::contentsFor(
            reader->targets(),
            [&reader](const QByteArray& target) { return reader->fetch(target); });
    }
    if (reader->ownerChanged()) {
        return std::unexpected(ownerChangedDuringRead());
    }
    switch (reader->stopped()) {
        case X11SelectionReader::Stop::none:
            break;
        case X11SelectionReader::Stop::ownerChanged:
            return std::unexpected(ownerChangedDuringRead());
        case X11SelectionReader::Stop::timedOut:
            return std::unexpected(ownerTimedOut());
        case X11SelectionReader::Stop::broken:
            return std::unexpected(
                Error(QStringLiteral("the clipboard owner broke off a transfer")));
        case X11SelectionReader::Stop::overBudget:
            contents.exceedsByteBudget = true;
            break;
    }
    contents.changeCount = count;
    return contents;
}

Result<std::unique_ptr<X11SelectionReader>> X11Pasteboard::takeReader(
    const X11SelectionReader::Limits& limits) {
    std::unique_ptr<X11SelectionReader> kept;
    {
        std::lock_guard lock(readerMutex_);
        kept = std::move(idleReader_);
    }
    if (kept && kept->restart(limits)) {
        return kept;
    }
    return X11SelectionReader::open(display_, limits);
}

void X11Pasteboard::ReaderReturn::operator()(X11SelectionReader* reader) const {
    std::unique_ptr<X11SelectionReader> returned(reader);
    std::lock_guard lock(pasteboard->readerMutex_);
    if (!pasteboard->idleReader_) {
        pasteboard->idleReader_ = std::move(returned);
    }
}

std::pair<int64_t, std::optional<xcb_window_t>> X11Pasteboard::countedChange() const {
    std::lock_guard lock(mutex_);
    return {changeCount_.load(), countedOwner_};
}

std::optional<xcb_window_t> X11Pasteboard::ownerOfChange(int64_t changeCount) const {
    const auto [count, owner] = countedChange();
    return count == changeCount ? owner : std::nullopt;
}

void X11Pasteboard::write(const QList<PasteboardItem>& items) {
    Result<std::unique_ptr<X11SelectionOwner>> created =
        X11SelectionOwner::create(display_, ClipboardTypeMapping::servedTargetsFor(items));
    if (!created) {
        qCWarning(lcPasteboard) << "cannot write the clipboard:" << created.error().message;
        ++changeCount_;
        return;
    }
    std::shared_ptr<X11SelectionOwner> owner = std::move(*created);
    const std::pair change{owner->ownerWindow(), owner->timestamp()};
    {
        // Noted before the change exists, so the watcher cannot see it first.
        std::lock_guard lock(mutex_);
        if (ownChanges_.size() == kMaxPendingOwnChanges) {
            ownChanges_.removeFirst();
        }
        ownChanges_.append(change);
    }
    const bool owned = owner->takeOwnership();
    ++changeCount_;
    // The owner this write replaces; it has lost the selection, and its thread is joined
    // when it goes out of scope, outside the lock.
    std::shared_ptr<X11SelectionOwner> previous;
    {
        std::lock_guard lock(mutex_);
        if (!owned) {
            qCWarning(lcPasteboard) << "another program took the clipboard first";
            ownChanges_.removeOne(change);
        }
        if (owned) {
            countedOwner_ = owner->ownerWindow();
        }
        // A cleared clipboard has no owner to keep.
        previous =
            std::exchange(owner_, owned && owner->ownerWindow() != XCB_NONE ? owner : nullptr);
    }
}

void X11Pasteboard::waitUntilSelectionLost() {
    std::shared_ptr<X11SelectionOwner> owner;
    {
        std::lock_guard lock(mutex_);
        owner = owner_;
    }
    if (owner) {
        owner->waitUntilLost();
    }
}

bool X11Pasteboard::ownsSelection() const {
    std::lock_guard lock(mutex_);
    return owner_ && !owner_->isLost();
}

bool X11Pasteboard::acceptHandOvers() {
    if (manager_) {
        return true;
    }
    Result<std::unique_ptr<X11ClipboardManager>> started =
        X11ClipboardManager::start(display_, [this] {
            const int64_t count = changeCount();
            QMetaObject::invokeMethod(
                this, [this, count] { emit handOverRequested(count); }, Qt::QueuedConnection);
            return count;
        });
    if (!started) {
        qCInfo(lcPasteboard) << "not the clipboard manager:" << started.error().message;
        return false;
    }
    manager_ = std::move(*started);
    return true;
}

void X11Pasteboard::finishHandOver(int64_t changeCount, bool kept) {
    if (manager_) {
        manager_->answer(changeCount, kept);
    }
}

void X11Pasteboard::ownerChanged(xcb_window_t owner, xcb_timestamp_t selectionTime,
                                 bool ownerGone) {
    if (ownerGone) {
        // The contents of the current change are gone with their owner; nothing new was
        // copied, so the counter stays, and the change now has no owner.
        int64_t count = 0;
        {
            std::lock_guard lock(mutex_);
            countedOwner_ = XCB_NONE;
            count = changeCount_.load();
        }
        QMetaObject::invokeMethod(
            this, [this, count] { emit ownerVanished(count); }, Qt::QueuedConnection);
        return;
    }
    int64_t count = 0;
    {
        std::lock_guard lock(mutex_);
        countedOwner_ = owner;
        if (ownChanges_.removeOne(std::pair{owner, selectionTime})) {
            return;
        }
        count = ++changeCount_;
    }
    emit changed(count);
}
