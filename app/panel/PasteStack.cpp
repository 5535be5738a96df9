/*
 * Keeps two parallel lists in step: ids_ and the model's clip copies, where position i of each
 * names the same clip. Toggle, remove and clear edit both lists and go through setItems, which
 * emits changed; refresh only swaps in fresher copies.
 */
#include "app/panel/PasteStack.h"

#include "app/panel/HistoryListModel.h"

#include <QHash>

PasteStack::PasteStack(SourceAppCatalog& apps, Clock clock, QObject* parent)
    : QObject(parent), model_(new HistoryListModel(apps, std::move(clock), this)) {}

std::optional<ClipItem> PasteStack::item(int64_t id) const {
    const qsizetype position = ids_.indexOf(id);
    return position < 0 ? std::nullopt : std::optional<ClipItem>(items().at(position));
}

const QList<ClipItem>& PasteStack::items() const {
    return model_->items();
}

void PasteStack::toggle(const ClipItem& item) {
    // A clip without an id could never be found by id again, so it is never stacked.
    if (!item.id) {
        return;
    }
    if (contains(*item.id)) {
        remove(*item.id);
        return;
    }
    ids_.append(*item.id);
    setItems(items() + QList<ClipItem>{item});
}

void PasteStack::remove(int64_t id) {
    const qsizetype position = ids_.indexOf(id);
    if (position < 0) {
        return;
    }
    ids_.remove(position);
    QList<ClipItem> kept = items();
    kept.remove(position);
    setItems(kept);
}

void PasteStack::clear() {
    if (ids_.isEmpty()) {
        return;
    }
    ids_.clear();
    setItems({});
}

void PasteStack::refresh(const QList<ClipItem>& listed) {
    if (ids_.isEmpty()) {
        return;
    }
    // Maps each stacked id to its copy in `listed`; when `listed` holds an id twice, the later
    // copy wins.
    QHash<int64_t, const ClipItem*> stacked;
    for (const ClipItem& item : listed) {
        if (item.id && contains(*item.id)) {
            stacked.insert(*item.id, &item);
        }
    }
    if (stacked.isEmpty()) {
        return;
    }
    QList<ClipItem> copies = items();
    for (ClipItem& copy : copies) {
        if (const ClipItem* fresh = stacked.value(copy.id.value_or(0))) {
            copy = *fresh;
        }
    }
    // Goes straight to the model rather than through setItems: membership and order are unchanged,
    // so changed is not emitted.
    model_->setItems(copies);
}

void PasteStack::setItems(const QList<ClipItem>& items) {
    model_->setItems(items);
    emit changed();
}
