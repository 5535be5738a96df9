#include "app/capture/ClipboardMonitor.h"

#include "app/common/CaptureLog.h"
#include "app/common/SignalHub.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/CapturePolicy.h"
#include "core/ClipBuilder.h"
#include "core/Graphemes.h"
#include "core/HistoryStore.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <atomic>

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

void traceFailure(int64_t count, const Error& error) {
    CaptureLog::debug(
        [&] { return changeName(count) + QStringLiteral(" failed: ") + error.message; });
    qCCritical(monitorLog, "Failed to record clip: %s", qUtf8Printable(error.message));
}

}  // namespace

struct ClipboardMonitor::Change {
    int64_t count = 0;
    std::optional<QString> source;   // the front app's id
    std::optional<QString> appName;  // the front app's name
    bool paused = false;
};

// The background half of the monitor. Queued tasks hold it and check `alive`, which the
// monitor clears when it goes, so a task queued before that does nothing.
struct ClipboardMonitor::Worker : std::enable_shared_from_this<Worker> {
    HistoryStore& store;
    Pasteboard& pasteboard;
    Workspace& workspace;
    AppSettings& settings;
    TextRecognizer recognizeText;
    SerialQueue& recordQueue;
    SerialQueue& ocrQueue;
    // Alive as long as any queued work: the queues stop before its QObject part goes.
    ClipboardMonitor* monitor = nullptr;
    std::atomic<bool> alive{true};

    Worker(HistoryStore& store, Pasteboard& pasteboard, Workspace& workspace, AppSettings& settings,
           TextRecognizer recognizeText, SerialQueue& recordQueue, SerialQueue& ocrQueue)
        : store(store),
          pasteboard(pasteboard),
          workspace(workspace),
          settings(settings),
          recognizeText(std::move(recognizeText)),
          recordQueue(recordQueue),
          ocrQueue(ocrQueue) {}

    void readAndRecord(const Change& change);
    // The id of the clip the change was recorded as; none when it was not recorded.
    std::optional<int64_t> record(const Change& change, const QSet<QString>& types,
                                  const QList<ContentBlob>& blobs);
    void announce(int64_t count, std::optional<int64_t> clipId);
    PasteboardContents read(int64_t count);
    void queueRecognition(int64_t id, const QList<ContentBlob>& blobs, int64_t count);
    void recognize(int64_t id, const QList<ContentBlob>& blobs, int64_t count);
};

ClipboardMonitor::ClipboardMonitor(HistoryStore& store, Pasteboard& pasteboard,
                                   Workspace& workspace, AppSettings& settings,
                                   TextRecognizer recognizeText, QObject* parent)
    : QObject(parent),
      pasteboard_(pasteboard),
      workspace_(workspace),
      lastChangeCount_(pasteboard.changeCount()),
      ocrQueue_(QStringLiteral("com.quenmarsh.brimwell.ocr")),
      recordQueue_(QStringLiteral("com.quenmarsh.brimwell.record")),
      // Reads run at the process's own priority: a copy must be read before the next copy
      // replaces it, and a lowered thread starves on a busy machine.
      readQueue_(QStringLiteral("com.quenmarsh.brimwell.pasteboard-read"),
                 SerialQueue::Priority::normal) {
    worker_ = std::make_shared<Worker>(store, pasteboard, workspace, settings,
                                       std::move(recognizeText), recordQueue_, ocrQueue_);
    worker_->monitor = this;
}

ClipboardMonitor::~ClipboardMonitor() {
    worker_->alive = false;
}

void ClipboardMonitor::start() {
    if (timer_) {
        return;
    }
    timer_ = new QTimer(this);
    timer_->setInterval(pollInterval);
    connect(timer_, &QTimer::timeout, this, &ClipboardMonitor::poll);
    // A clipboard that reports its changes is looked at at once, so that copies made in
    // quick succession are each read before the next one replaces them.
    connect(&pasteboard_, &Pasteboard::changed, this, &ClipboardMonitor::poll);
    timer_->start();
}

void ClipboardMonitor::poll() {
    const int64_t count = pasteboard_.changeCount();
    if (count == lastChangeCount_) {
        return;
    }
    lastChangeCount_ = count;
    Change change;
    change.count = count;
    change.paused = paused_;
    if (const std::optional<AppIdentity> front = workspace_.frontmostApplication()) {
        change.source = presentOrNone(front->appId);
        change.appName = presentOrNone(front->name);
    }
    readQueue_.async([worker = worker_, change] {
        if (worker->alive) {
            worker->readAndRecord(change);
        }
    });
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

// Reads the clipboard now and hands what it holds on to be recorded: the next copy may
// replace the clipboard's contents while the database still writes this one, so the read
// never waits for the write.
void ClipboardMonitor::Worker::readAndRecord(const Change& change) {
    const PasteboardContents contents = read(change.count);
    recordQueue.async([worker = shared_from_this(), change, types = declaredTypes(contents),
                       blobs = readBlobs(contents)] {
        if (worker->alive) {
            worker->announce(change.count,
                             worker->record(change, types, ClipBuilder::normalized(blobs)));
        }
    });
}

std::optional<int64_t> ClipboardMonitor::Worker::record(const Change& change,
                                                        const QSet<QString>& types,
                                                        const QList<ContentBlob>& blobs) {
    const CapturePolicy policy = settings.capturePolicy();
    CaptureLog::debug([&] {
        return changeName(change.count) + QStringLiteral(" from ") +
               change.source.value_or(QStringLiteral("unknown")) + QStringLiteral(" types=") +
               sortedQuoted(types) + QStringLiteral(" blobs=") + QString::number(blobs.size());
    });
    if (const std::optional<SkipReason> reason =
            policy.skipReason(types, blobs, change.source, change.paused)) {
        CaptureLog::debug([&] {
            return changeName(change.count) + QStringLiteral(" skipped: ") + skipText(*reason);
        });
        qCDebug(monitorLog, "Skipped pasteboard change: %s",
                qUtf8Printable(SkipReasons::name(*reason)));
        return std::nullopt;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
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
        queueRecognition(*stored.id, blobs, change.count);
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

// The clipboard as it is now. A read that another copy interrupts is tried again, so that
// the newer copy is read whole; a read that still fails counts as a copy with nothing
// readable.
PasteboardContents ClipboardMonitor::Worker::read(int64_t count) {
    Result<PasteboardContents> contents = pasteboard.read();
    for (int attempt = 1; attempt < maxReadAttempts && !contents &&
                          contents.error().code == Pasteboard::kOwnerChangedDuringRead;
         ++attempt) {
        contents = pasteboard.read();
    }
    if (contents) {
        return *contents;
    }
    CaptureLog::debug([&] {
        return changeName(count) + QStringLiteral(" read failed: ") + contents.error().message;
    });
    return {};
}

void ClipboardMonitor::Worker::queueRecognition(int64_t id, const QList<ContentBlob>& blobs,
                                                int64_t count) {
    ocrQueue.async([worker = shared_from_this(), id, blobs, count] {
        if (worker->alive) {
            worker->recognize(id, blobs, count);
        }
    });
}

void ClipboardMonitor::Worker::recognize(int64_t id, const QList<ContentBlob>& blobs,
                                         int64_t count) {
    const std::optional<QString> text = recognizeText(blobs);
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
