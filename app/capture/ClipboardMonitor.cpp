#include "app/capture/ClipboardMonitor.h"

#include "app/common/CaptureLog.h"
#include "app/common/SignalHub.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/CapturePolicy.h"
#include "core/ClipBuilder.h"
#include "core/Graphemes.h"
#include "core/HistoryStore.h"
#include "core/PasswordManagers.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

namespace {

QString skipText(SkipReason reason) {
    switch (reason) {
        case SkipReason::paused:
            return QStringLiteral("recording paused");
        case SkipReason::privateMarker:
            return QStringLiteral("concealed, transient or auto-generated");
        case SkipReason::excludedApp:
            return QStringLiteral("excluded app");
        case SkipReason::tooLarge:
            return QStringLiteral("too large");
        case SkipReason::empty:
            return QStringLiteral("empty");
    }
    return {};
}

// A name the desktop gave, none when it gave an empty one.
std::optional<QString> presentOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The clipboard's own type list together with every item's, also types without data:
// the capture policy looks for its marker types here.
QSet<QString> declaredTypes(const PasteboardContents& contents) {
    QSet<QString> types(contents.types.cbegin(), contents.types.cend());
    for (const PasteboardItem& item : contents.items) {
        types.unite(QSet<QString>(item.types.cbegin(), item.types.cend()));
    }
    return types;
}

QString sortedQuoted(const QSet<QString>& types) {
    QStringList sorted(types.cbegin(), types.cend());
    sorted.sort();
    return CaptureLog::quotedList(sorted);
}

QString changeName(int64_t count) {
    return QStringLiteral("change ") + QString::number(count);
}

void traceDropped(int64_t count) {
    CaptureLog::debug([&] {
        return changeName(count) +
               QStringLiteral(" dropped: a newer copy replaced it before it was read");
    });
}

// The most one read of a copy under `policy` takes in: the cap and a little more, so that
// what the owner offers past it is never read only to be refused.
qsizetype readBudget(const CapturePolicy& policy) {
    constexpr qsizetype most =
        std::numeric_limits<qsizetype>::max() - ClipboardMonitor::readByteSlack;
    return std::clamp<qsizetype>(policy.maxBytes, 0, most) + ClipboardMonitor::readByteSlack;
}

QStringList runningPasswordManagers(const Workspace& workspace) {
    QStringList ids;
    for (const AppIdentity& app : workspace.runningApplications()) {
        if (PasswordManagers::ids().contains(app.appId)) {
            ids.append(app.appId);
        }
    }
    return ids;
}

void traceFailure(int64_t count, const Error& error) {
    CaptureLog::debug(
        [&] { return changeName(count) + QStringLiteral(" failed: ") + error.message; });
    qCCritical(monitorLog, "Failed to record clip: %s", qUtf8Printable(error.message));
}

}  // namespace

struct ClipboardMonitor::Change {
    int64_t count = 0;
    std::optional<QString> source;   // the id of the app that made the copy
    std::optional<QString> appName;  // that app's name
    // When the desktop could not tell who made the copy: the ids of the password managers
    // running then, any of which may have made it.
    QStringList passwordManagers;
    bool paused = false;
};

// The half of the monitor that other threads reach: the clipboard's thread notes changes
// here, and queued tasks do their work here. Both check `alive`, which the monitor clears
// (under `noteMutex`) when it goes, so nothing noted or queued before that does anything.
struct ClipboardMonitor::Worker : std::enable_shared_from_this<Worker> {
    HistoryStore& store;
    Pasteboard& pasteboard;
    Workspace& workspace;
    AppSettings& settings;
    TextRecognizer recognizeText;
    Clock clock;
    SerialQueue& readQueue;
    SerialQueue& recordQueue;
    SerialQueue& ocrQueue;
    // Alive as long as any queued work: the queues stop before its QObject part goes.
    ClipboardMonitor* monitor = nullptr;
    std::atomic<bool> alive{true};
    std::atomic<bool> paused{false};
    // Held while a change is noted, so that changes are queued in the order of their counts.
    mutable std::mutex noteMutex;
    int64_t lastChangeCount = 0;

    Worker(HistoryStore& store, Pasteboard& pasteboard, Workspace& workspace, AppSettings& settings,
           TextRecognizer recognizeText, Clock clock, SerialQueue& readQueue,
           SerialQueue& recordQueue, SerialQueue& ocrQueue)
        : store(store),
          pasteboard(pasteboard),
          workspace(workspace),
          settings(settings),
          recognizeText(std::move(recognizeText)),
          clock(std::move(clock)),
          readQueue(readQueue),
          recordQueue(recordQueue),
          ocrQueue(ocrQueue),
          lastChangeCount(pasteboard.changeCount()) {}

    void noteChange(int64_t count);
    // The app whose exclusion decides whether the change may be kept: its source, else an
    // excluded password manager that was running when the desktop could not tell who copied.
    static std::optional<QString> excludingSource(const Change& change,
                                                  const CapturePolicy& policy);
    void readAndRecord(const Change& change);
    // The id of the clip the change was recorded as; none when it was not recorded.
    std::optional<int64_t> record(const Change& change, const QSet<QString>& types,
                                  const QList<ContentBlob>& blobs, bool exceedsByteBudget);
    void announce(int64_t count, std::optional<int64_t> clipId);
    bool isNewest(int64_t count) const { return pasteboard.changeCount() == count; }
    std::optional<PasteboardContents> read(int64_t count);
    void queueRecognition(int64_t id, int64_t count);
    void recognize(int64_t id, int64_t count);
};

ClipboardMonitor::ClipboardMonitor(HistoryStore& store, Pasteboard& pasteboard,
                                   Workspace& workspace, AppSettings& settings,
                                   TextRecognizer recognizeText, Clock clock, QObject* parent)
    : QObject(parent),
      pasteboard_(pasteboard),
      ocrQueue_(QStringLiteral("com.quenmarsh.brimwell.ocr")),
      recordQueue_(QStringLiteral("com.quenmarsh.brimwell.record")),
      // Reads run at the process's own priority: a copy must be read before the next copy
      // replaces it, and a lowered thread starves on a busy machine.
      readQueue_(QStringLiteral("com.quenmarsh.brimwell.pasteboard-read"),
                 SerialQueue::Priority::normal) {
    worker_ =
        std::make_shared<Worker>(store, pasteboard, workspace, settings, std::move(recognizeText),
                                 std::move(clock), readQueue_, recordQueue_, ocrQueue_);
    worker_->monitor = this;
}

ClipboardMonitor::~ClipboardMonitor() {
    // Waits for a change being noted on the clipboard's thread; later ones do nothing.
    std::lock_guard lock(worker_->noteMutex);
    worker_->alive = false;
}

void ClipboardMonitor::start() {
    if (std::exchange(started_, true)) {
        return;
    }
    if (pasteboard_.reportsChanges()) {
        // The lambda holds the worker, not the monitor: a change reported while the monitor
        // goes finds it no longer alive.
        connect(
            &pasteboard_, &Pasteboard::changed, this,
            [worker = worker_](qint64 count) { worker->noteChange(count); }, Qt::DirectConnection);
    } else {
        auto* timer = new QTimer(this);
        timer->setInterval(pollInterval);
        connect(timer, &QTimer::timeout, this, &ClipboardMonitor::poll);
        timer->start();
    }
    poll();
}

void ClipboardMonitor::poll() {
    worker_->noteChange(pasteboard_.changeCount());
}

int64_t ClipboardMonitor::lastChangeCount() const {
    std::lock_guard lock(worker_->noteMutex);
    return worker_->lastChangeCount;
}

void ClipboardMonitor::setLastChangeCount(int64_t count) {
    std::lock_guard lock(worker_->noteMutex);
    worker_->lastChangeCount = std::max(worker_->lastChangeCount, count);
}

bool ClipboardMonitor::isPaused() const {
    return worker_->paused.load();
}

void ClipboardMonitor::setPaused(bool paused) {
    worker_->paused.store(paused);
}

void ClipboardMonitor::waitUntilIdle() {
    readQueue_.waitUntilIdle();
    recordQueue_.waitUntilIdle();
    ocrQueue_.waitUntilIdle();
}

QList<ContentBlob> ClipboardMonitor::readBlobs(const PasteboardContents& contents) {
    QList<ContentBlob> blobs;
    for (qsizetype index = 0; index < contents.items.size(); ++index) {
        const PasteboardItem& item = contents.items.at(index);
        for (const QString& type : item.types) {
            if (std::optional<QByteArray> data = item.dataForType(type)) {
                blobs.append(ContentBlob(type, *data, index));
            }
        }
    }
    return blobs;
}

void ClipboardMonitor::Worker::noteChange(int64_t count) {
    std::lock_guard lock(noteMutex);
    if (!alive || count <= lastChangeCount) {
        return;
    }
    lastChangeCount = count;
    Change change;
    change.count = count;
    change.paused = paused.load();
    const ClipboardSource source = workspace.clipboardSource(count);
    if (source.app) {
        change.source = presentOrNone(source.app->appId);
        change.appName = presentOrNone(source.app->name);
    } else if (source.unknown) {
        change.passwordManagers = runningPasswordManagers(workspace);
    }
    readQueue.async([worker = shared_from_this(), change] {
        if (worker->alive) {
            worker->readAndRecord(change);
        }
    });
}

std::optional<QString> ClipboardMonitor::Worker::excludingSource(const Change& change,
                                                                 const CapturePolicy& policy) {
    if (change.source) {
        return change.source;
    }
    for (const QString& id : change.passwordManagers) {
        if (policy.excludedBundleIds.contains(id)) {
            return id;
        }
    }
    return std::nullopt;
}

// Reads the clipboard now and hands what it holds on to be recorded: the next copy may
// replace the clipboard's contents while the database still writes this one, so the read
// never waits for the write. A change that is no longer the newest when its turn comes, or
// whose read returns another change's contents, is dropped: its source was noted for a copy
// that is gone.
void ClipboardMonitor::Worker::readAndRecord(const Change& change) {
    if (!isNewest(change.count)) {
        traceDropped(change.count);
        announce(change.count, std::nullopt);
        return;
    }
    const std::optional<PasteboardContents> contents = read(change.count);
    if (!contents) {
        traceDropped(change.count);
        announce(change.count, std::nullopt);
        return;
    }
    recordQueue.async([worker = shared_from_this(), change, types = declaredTypes(*contents),
                       blobs = readBlobs(*contents), over = contents->exceedsByteBudget] {
        if (worker->alive) {
            worker->announce(change.count,
                             worker->record(change, types, ClipBuilder::normalized(blobs), over));
        }
    });
}

std::optional<int64_t> ClipboardMonitor::Worker::record(const Change& change,
                                                        const QSet<QString>& types,
                                                        const QList<ContentBlob>& blobs,
                                                        bool exceedsByteBudget) {
    const CapturePolicy policy = settings.capturePolicy();
    CaptureLog::debug([&] {
        return changeName(change.count) + QStringLiteral(" from ") +
               change.source.value_or(QStringLiteral("unknown")) + QStringLiteral(" types=") +
               sortedQuoted(types) + QStringLiteral(" blobs=") + QString::number(blobs.size());
    });
    std::optional<SkipReason> reason =
        policy.skipReason(types, blobs, excludingSource(change, policy), change.paused);
    // A copy read only in part was larger than the cap: what was read is not the copy.
    if (exceedsByteBudget && (!reason || *reason == SkipReason::empty)) {
        reason = SkipReason::tooLarge;
    }
    if (reason) {
        CaptureLog::debug([&] {
            return changeName(change.count) + QStringLiteral(" skipped: ") + skipText(*reason);
        });
        qCDebug(monitorLog, "Skipped pasteboard change: %s",
                qUtf8Printable(SkipReasons::name(*reason)));
        return std::nullopt;
    }
    const QDateTime now = clock.now();
    ClipItem item = ClipBuilder::makeItem(blobs, change.source, change.appName, now);
    // A file clip's card shows the desktop's icon for its first file; without a readable
    // file URL the clip keeps what makeItem gave it.
    if (item.kind == ClipKind::file) {
        const QList<QUrl> files = ClipBuilder::fileURLs(blobs);
        if (!files.isEmpty()) {
            item.thumbnail = workspace.iconPNG(files.first().path(QUrl::FullyDecoded));
        }
    }
    const Result<HistoryStore::RecordResult> recorded = store.recordDetailed(item, blobs);
    if (!recorded) {
        traceFailure(change.count, recorded.error());
        return std::nullopt;
    }
    const Result<int64_t> trimmed = store.applyRetention(settings.retentionPolicy(), now);
    if (!trimmed) {
        traceFailure(change.count, trimmed.error());
        return std::nullopt;
    }
    const ClipItem& stored = recorded->item;
    CaptureLog::debug([&] {
        QString line = changeName(change.count) +
                       (recorded->isNew ? QStringLiteral(" stored")
                                        : QStringLiteral(" duplicate, moved to top")) +
                       QStringLiteral(" id=") + QString::number(stored.id.value_or(-1)) +
                       QStringLiteral(" kind=") + ClipKinds::rawValue(stored.kind) +
                       QStringLiteral(" title=\"") + stored.title + u'"';
        if (*trimmed > 0) {
            line += QStringLiteral(" trimmed=") + QString::number(*trimmed);
        }
        return line;
    });
    SignalHub::postHistoryDidChange();
    if (recorded->isNew && stored.kind == ClipKind::image && stored.id &&
        settings.boolValue(SettingsKey::ocrImages)) {
        queueRecognition(*stored.id, change.count);
    }
    return stored.id;
}

void ClipboardMonitor::Worker::announce(int64_t count, std::optional<int64_t> clipId) {
    QMetaObject::invokeMethod(
        monitor,
        [monitor = monitor, count, id = clipId.value_or(0)] {
            emit monitor->changeHandled(count, id);
        },
        Qt::QueuedConnection);
}

// The clipboard's contents for change `count`, within the size cap of this moment; none
// when they belong to another change. A read that another copy interrupts is tried again
// while the change is still the newest; a read that still fails counts as a copy with
// nothing readable.
std::optional<PasteboardContents> ClipboardMonitor::Worker::read(int64_t count) {
    const qsizetype budget = readBudget(settings.capturePolicy());
    Result<PasteboardContents> contents = pasteboard.read(budget);
    for (int attempt = 1;
         attempt < maxReadAttempts && !contents &&
         contents.error().is(ErrorDomain::pasteboard, Pasteboard::kOwnerChangedDuringRead);
         ++attempt) {
        if (!isNewest(count)) {
            return std::nullopt;
        }
        contents = pasteboard.read(budget);
    }
    if (contents) {
        return contents->changeCount == count ? std::optional(*contents) : std::nullopt;
    }
    CaptureLog::debug([&] {
        return changeName(count) + QStringLiteral(" read failed: ") + contents.error().message;
    });
    PasteboardContents nothing;
    nothing.changeCount = count;
    return nothing;
}

// Only the id waits on the recognition queue; the image is loaded when its turn comes, so a
// backlog of images holds no image data, and a clip deleted meanwhile is not recognised.
void ClipboardMonitor::Worker::queueRecognition(int64_t id, int64_t count) {
    ocrQueue.async([worker = shared_from_this(), id, count] {
        if (worker->alive) {
            worker->recognize(id, count);
        }
    });
}

void ClipboardMonitor::Worker::recognize(int64_t id, int64_t count) {
    const Result<QList<ContentBlob>> blobs = store.contents(id);
    if (!blobs || blobs->isEmpty()) {
        CaptureLog::debug([&] {
            return changeName(count) + QStringLiteral(" ocr skipped: ") +
                   (blobs ? QStringLiteral("id=%1 is no longer stored").arg(id)
                          : blobs.error().message);
        });
        return;
    }
    const std::optional<QString> text = recognizeText(*blobs);
    if (!text) {
        return;
    }
    if (const Result<void> saved = store.setOCRText(id, *text); !saved) {
        CaptureLog::debug([&] {
            return changeName(count) + QStringLiteral(" ocr save failed: ") + saved.error().message;
        });
        return;
    }
    CaptureLog::debug([&] {
        return changeName(count) + QStringLiteral(" ocr: ") +
               QString::number(Graphemes::count(*text)) + QStringLiteral(" chars for id=") +
               QString::number(id);
    });
    SignalHub::postHistoryDidChange();
}
