#pragma once

#include "app/common/Clock.h"
#include "core/ClipItem.h"

#include <QList>
#include <QObject>
#include <cstdint>
#include <optional>

class HistoryListModel;
class SourceAppCatalog;

// The paste stack: clips chosen to be pasted one after the other, in paste order, each at
// most once. It keeps the last known copy of every stacked clip, listed on the shelf or
// not, and shows those copies in its own list model. Main thread only; `apps` must outlive
// the stack.
class PasteStack : public QObject {
    Q_OBJECT

public:
    PasteStack(SourceAppCatalog& apps, Clock clock, QObject* parent = nullptr);

    // The stacked clips' ids in paste order.
    const QList<int64_t>& ids() const { return ids_; }
    bool isEmpty() const { return ids_.isEmpty(); }
    bool contains(int64_t id) const { return ids_.contains(id); }
    // The last known copy of the stacked clip `id`; none when it is not stacked.
    std::optional<ClipItem> item(int64_t id) const;
    // The last known copies of the stacked clips, in paste order.
    const QList<ClipItem>& items() const;
    // The stacked clips as the stack bar lists them (the copies of `items`).
    HistoryListModel* model() const { return model_; }

    // Adds the clip to the end, or takes it out when it is stacked; nothing without an id.
    void toggle(const ClipItem& item);
    // Takes the clip `id` out; nothing when it is not stacked.
    void remove(int64_t id);
    void clear();
    // Takes the copies in `listed` of stacked clips as their last known copies; their rows
    // in the model change, nothing else does.
    void refresh(const QList<ClipItem>& listed);

signals:
    // A clip was added or taken out.
    void changed();

private:
    void setItems(const QList<ClipItem>& items);

    QList<int64_t> ids_;
    HistoryListModel* model_;
};
