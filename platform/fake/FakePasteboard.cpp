/*
 * Keeps the clipboard as an in-memory item list and counter behind one mutex. write and
 * simulateCopy replace the items and move the counter, and read returns a snapshot shaped like
 * real contents. The remaining members play events (owner exit, hand-over requests) or record them
 * (reads, writes, hand-over answers) for tests to inspect. Signals are emitted only after the lock
 * is released.
 */
#include "platform/fake/FakePasteboard.h"

int64_t FakePasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

namespace {

// Counts only the bytes held across every type of every item; a declared type without data adds
// nothing.
qsizetype dataSize(const QList<PasteboardItem>& items) {
    qsizetype total = 0;
    for (const PasteboardItem& item : items) {
        for (const QByteArray& bytes : item.data) {
            total += bytes.size();
        }
    }
    return total;
}

}  // namespace

Result<PasteboardContents> FakePasteboard::read(qsizetype maxBytes) {
    // The hook is copied under the lock and run outside it. A hook that calls changeCount or
    // simulateCopy, or that blocks, therefore does not deadlock on the non-recursive mutex.
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        ++readCount_;
        lastReadBudget_ = maxBytes;
        hook = readHook_;
    }
    if (hook) {
        hook();
    }
    std::lock_guard lock(mutex_);
    // A queued failure is used up one read at a time. readCount and lastReadBudget have already
    // been updated, so failed reads are counted too.
    if (failingReads_ > 0) {
        --failingReads_;
        return std::unexpected(readError_);
    }
    PasteboardContents contents;
    contents.changeCount = changeCount_;
    contents.items = items_;
    // Over budget, all data is dropped rather than cut at the limit. For example, two items of 60
    // bytes each read with maxBytes 100 come back with their types but no bytes.
    if (dataSize(items_) > maxBytes) {
        contents.exceedsByteBudget = true;
        for (PasteboardItem& item : contents.items) {
            item.data.clear();
        }
    }
    for (const PasteboardItem& item : items_) {
        for (const QString& type : item.types) {
            if (!contents.types.contains(type)) {
                contents.types.append(type);
            }
        }
    }
    for (const QString& type : extraTypes_) {
        if (!contents.types.contains(type)) {
            contents.types.append(type);
        }
    }
    return contents;
}

void FakePasteboard::write(const QList<PasteboardItem>& items) {
    std::lock_guard lock(mutex_);
    items_ = items;
    extraTypes_.clear();
    ++changeCount_;
    ++writeCount_;
}

void FakePasteboard::simulateCopy(const QList<PasteboardItem>& items,
                                  const QStringList& extraTypes) {
    int64_t count = 0;
    {
        std::lock_guard lock(mutex_);
        items_ = items;
        extraTypes_ = extraTypes;
        // The new count is taken under the lock, so the signal carries this copy's number even if
        // another thread writes before the emit.
        count = ++changeCount_;
    }
    emit changed(count);
}

bool FakePasteboard::reportsChanges() const {
    std::lock_guard lock(mutex_);
    return reportsChanges_;
}

void FakePasteboard::setReportsChanges(bool reports) {
    std::lock_guard lock(mutex_);
    reportsChanges_ = reports;
}

void FakePasteboard::failReads(const Error& error, int times) {
    std::lock_guard lock(mutex_);
    readError_ = error;
    failingReads_ = times;
}

void FakePasteboard::setReadHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    readHook_ = std::move(hook);
}

int FakePasteboard::readCount() const {
    std::lock_guard lock(mutex_);
    return readCount_;
}

qsizetype FakePasteboard::lastReadBudget() const {
    std::lock_guard lock(mutex_);
    return lastReadBudget_;
}

QList<PasteboardItem> FakePasteboard::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

int FakePasteboard::writeCount() const {
    std::lock_guard lock(mutex_);
    return writeCount_;
}

void FakePasteboard::simulateOwnerExit() {
    int64_t count = 0;
    {
        std::lock_guard lock(mutex_);
        items_.clear();
        extraTypes_.clear();
        count = changeCount_;
    }
    emit ownerVanished(count);
}

void FakePasteboard::simulateHandOverRequest() {
    emit handOverRequested(changeCount());
}

void FakePasteboard::finishHandOver(int64_t changeCount, bool kept) {
    std::lock_guard lock(mutex_);
    handOverAnswers_.append({changeCount, kept});
}

QList<std::pair<int64_t, bool>> FakePasteboard::handOverAnswers() const {
    std::lock_guard lock(mutex_);
    return handOverAnswers_;
}
