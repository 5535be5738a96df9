#pragma once

#include "platform/Pasteboard.h"

#include <QStringList>
#include <functional>
#include <mutex>
#include <utility>

// An in-memory pasteboard for tests: a change counter and a list of items. Writes move
// the counter once and emit nothing; `simulateCopy` plays another program's copy. Every
// member may be called from any thread.
class FakePasteboard final : public Pasteboard {
    Q_OBJECT

public:
    using Pasteboard::Pasteboard;

    int64_t changeCount() const override;
    // The current items; pasteboard-level types are those of the items followed by the
    // extra types of the last `simulateCopy`. Fails instead while a failure is queued. When
    // the items' data come to more than `maxBytes`, the types stay but no data is returned
    // and the contents say the budget was exceeded. Runs the read hook first.
    Result<PasteboardContents> read(qsizetype maxBytes) override;
    void write(const QList<PasteboardItem>& items) override;

    // Another program copies `items`: replaces the contents, moves the counter once and
    // emits `changed` from the calling thread. `extraTypes` are declared by the
    // pasteboard as a whole without belonging to an item.
    void simulateCopy(const QList<PasteboardItem>& items, const QStringList& extraTypes = {});

    // The program that owned the clipboard exits: the items go, the counter stays, and
    // `ownerVanished` is emitted from the calling thread.
    void simulateOwnerExit();
    // The clipboard's owner asks that its contents be kept; emits `handOverRequested` from
    // the calling thread.
    void simulateHandOverRequest();

    // What `setReportsChanges` said last; true at first, as for the desktops' clipboards.
    // `changed` is emitted either way.
    bool reportsChanges() const override;
    void setReportsChanges(bool reports);

    // Always accepts.
    bool acceptHandOvers() override { return true; }
    void finishHandOver(int64_t changeCount, bool kept) override;
    // Every `finishHandOver` so far, in order.
    QList<std::pair<int64_t, bool>> handOverAnswers() const;

    // The next `times` reads fail with `error`.
    void failReads(const Error& error, int times = 1);

    // Runs `hook` on the reading thread at the start of every read, before the contents are
    // looked at: a test makes a read slow, or lets other copies land while it waits.
    void setReadHook(std::function<void()> hook);
    // How many reads have started, and the byte budget of the last one.
    int readCount() const;
    qsizetype lastReadBudget() const;

    // The current items, whoever put them there.
    QList<PasteboardItem> items() const;
    // How many times `write` was called.
    int writeCount() const;

private:
    mutable std::mutex mutex_;
    int64_t changeCount_ = 0;
    bool reportsChanges_ = true;
    QList<PasteboardItem> items_;
    QStringList extraTypes_;
    Error readError_;
    int failingReads_ = 0;
    int writeCount_ = 0;
    std::function<void()> readHook_;
    int readCount_ = 0;
    qsizetype lastReadBudget_ = 0;
    QList<std::pair<int64_t, bool>> handOverAnswers_;
};
