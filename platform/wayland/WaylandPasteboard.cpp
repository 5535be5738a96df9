#include "platform/wayland/WaylandPasteboard.h"

#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"
#include "platform/wayland/WaylandConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>

namespace {

Q_LOGGING_CATEGORY(lcPasteboard, "brimwell.pasteboard")

using Clock = std::chrono::steady_clock;

const QByteArray kPasswordHintType = "x-kde-passwordManagerHint";
constexpr qsizetype kReadChunkBytes = 64 * 1024;
// Our own selections not yet announced back; a compositor that never announces them leaves
// them behind, so the list is capped.
constexpr qsizetype kMaxPendingOwnSelections = 64;

// One read of one selection: asks its owner for types one at a time and reads each through
// a pipe, within the read's time and byte limits. An owner that keeps a pipe silent past
// the answer timeout is given up for the rest of the read.
class OfferReader {
public:
    OfferReader(WaylandConnection& connection, WaylandDataControl& control, uint64_t serial,
                const WaylandClipboardLimits& limits, qsizetype maxBytes, int newerSelection)
        : connection_(connection),
          control_(control),
          serial_(serial),
          newerSelection_(newerSelection),
          limits_(limits),
          budget_(std::min(limits.maxTotalBytes, maxBytes)),
          readDeadline_(Clock::now() + limits.totalTimeout) {}

    // The bytes of `mimeType` (an owner that closes the pipe at once gives empty data);
    // nothing when the selection changed, the owner stopped answering, or the bytes would
    // take the read past its budget. After any of those the reader fetches nothing more.
    std::optional<QByteArray> fetch(const QByteArray& mimeType) {
        if (stopped_) {
            return std::nullopt;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return std::nullopt;
        }
        bool asked = false;
        const bool alive =
            connection_.run([&] { asked = control_.receive(serial_, mimeType, fds[1]); });
        close(fds[1]);
        if (!alive || !asked) {
            changed_ = true;
            stopped_ = true;
            close(fds[0]);
            return std::nullopt;
        }
        std::optional<QByteArray> data = drain(fds[0]);
        close(fds[0]);
        return data;
    }

    bool changed() const { return changed_; }
    bool timedOut() const { return timedOut_; }
    bool overBudget() const { return overBudget_; }

private:
    std::optional<QByteArray> drain(int fd) {
        QByteArray data;
        const qsizetype room = budget_ - bytesRead_;
        for (;;) {
            const Clock::time_point now = Clock::now();
            const Clock::time_point deadline = std::min(now + limits_.answerTimeout, readDeadline_);
            pollfd pfds[2] = {{fd, POLLIN, 0}, {newerSelection_, POLLIN, 0}};
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            const int ready = poll(pfds, 2, int(std::max<int64_t>(wait, 0)));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // A newer copy: the rest of this one is not worth waiting for.
            if (ready > 0 && pfds[1].revents != 0) {
                stopped_ = true;
                changed_ = true;
                return std::nullopt;
            }
            if (ready <= 0) {
                stopped_ = true;
                timedOut_ = true;
                return std::nullopt;
            }
            const qsizetype oldSize = data.size();
            data.resize(oldSize + kReadChunkBytes);
            const ssize_t got = ::read(fd, data.data() + oldSize, kReadChunkBytes);
            data.resize(oldSize + std::max<ssize_t>(got, 0));
            if (got == 0) {
                bytesRead_ += data.size();
                return data;
            }
            if (data.size() > room) {
                stopped_ = true;
                overBudget_ = true;
                return std::nullopt;
            }
            if (got < 0 && errno != EINTR && errno != EAGAIN) {
                return std::nullopt;
            }
        }
    }

    WaylandConnection& connection_;
    WaylandDataControl& control_;
    const uint64_t serial_;
    const int newerSelection_;
    const WaylandClipboardLimits& limits_;
    const qsizetype budget_;
    const Clock::time_point readDeadline_;
    qsizetype bytesRead_ = 0;
    bool stopped_ = false;
    bool changed_ = false;
    bool timedOut_ = false;
    bool overBudget_ = false;
};

bool isSecretHint(const std::optional<QByteArray>& hint) {
    return !hint || hint->trimmed() == "secret";
}

PasteboardContents concealedMarkerOnly() {
    PasteboardItem item;
    item.types.append(PasteboardTypes::concealed);
    PasteboardContents contents;
    contents.types = item.types;
    contents.items = {item};
    return contents;
}

// An eventfd that becomes readable when a newer selection is announced, registered with
// the pasteboard for as long as one read lasts.
class NewerSelectionSignal {
public:
    NewerSelectionSignal(std::mutex& mutex, QList<int>& registered)
        : mutex_(mutex), registered_(registered), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        std::lock_guard lock(mutex_);
        registered_.append(fd_);
    }
    ~NewerSelectionSignal() {
        {
            std::lock_guard lock(mutex_);
            registered_.removeOne(fd_);
        }
        if (fd_ != -1) {
            close(fd_);
        }
    }
    NewerSelectionSignal(const NewerSelectionSignal&) = delete;
    NewerSelectionSignal& operator=(const NewerSelectionSignal&) = delete;

    // -1 when the system gave no eventfd: poll then ignores it, and a read runs its course.
    int fd() const { return fd_; }

private:
    std::mutex& mutex_;
    QList<int>& registered_;
    const int fd_;
};

}  // namespace

Result<std::unique_ptr<WaylandPasteboard>> WaylandPasteboard::create(
    const QByteArray& socket, const WaylandClipboardLimits& limits) {
    Result<std::unique_ptr<WaylandConnection>> connection = WaylandConnection::connect(socket);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<WaylandPasteboard> pasteboard(
        new WaylandPasteboard(std::move(*connection), limits));
    WaylandPasteboard* target = pasteboard.get();
    pasteboard->control_ = WaylandDataControl::bind(
        *pasteboard->connection_, [target] { target->selectionAnnounced(); }, limits);
    if (!pasteboard->control_) {
        return std::unexpected(
            Error(QStringLiteral("the compositor offers no clipboard data-control protocol")));
    }
    pasteboard->selectionEmpty_ = pasteboard->control_->selectionTypes().isEmpty();
    pasteboard->connection_->start();
    return pasteboard;
}

WaylandPasteboard::WaylandPasteboard(std::unique_ptr<WaylandConnection> connection,
                                     const WaylandClipboardLimits& limits)
    : connection_(std::move(connection)), limits_(limits) {}

WaylandPasteboard::~WaylandPasteboard() {
    connection_->stop();
    control_.reset();
}

int64_t WaylandPasteboard::changeCount() const {
    return changeCount_.load();
}

QString WaylandPasteboard::protocolName() const {
    return QString::fromLatin1(control_->protocolName());
}

Result<PasteboardContents> WaylandPasteboard::read(qsizetype maxBytes) {
    // Registered before the selection is looked at, so no newer one can slip past it.
    const NewerSelectionSignal newer(readsMutex_, readSignals_);
    uint64_t serial = 0;
    QList<QByteArray> types;
    if (!connection_->run([&] {
            serial = control_->selectionSerial();
            types = control_->selectionTypes();
        })) {
        return std::unexpected(Error(QStringLiteral("the connection to the compositor is gone")));
    }
    types = types.mid(0, limits_.maxTargets);
    OfferReader reader(*connection_, *control_, serial, limits_, maxBytes, newer.fd());
    PasteboardContents contents;
    bool concealed = false;
    if (types.contains(kPasswordHintType)) {
        const std::optional<QByteArray> hint = reader.fetch(kPasswordHintType);
        concealed = isSecretHint(hint);
        contents = concealed
                       ? concealedMarkerOnly()
                       : ClipboardTypeMapping::contentsFor(types, [&](const QByteArray& type) {
                             return type == kPasswordHintType ? hint : reader.fetch(type);
                         });
    } else {
        contents = ClipboardTypeMapping::contentsFor(
            types, [&reader](const QByteArray& type) { return reader.fetch(type); });
    }
    uint64_t serialAfter = 0;
    connection_->run([&] { serialAfter = control_->selectionSerial(); });
    if (reader.changed() || serialAfter != serial) {
        return std::unexpected(ownerChangedDuringRead());
    }
    // A read cut short by a silent owner is not a copy: what was not read may have been the
    // part that mattered (a marker that keeps the copy out of the history).
    if (reader.timedOut() && !concealed) {
        return std::unexpected(ownerTimedOut());
    }
    contents.exceedsByteBudget = reader.overBudget();
    contents.changeCount = changeCount();
    return contents;
}

void WaylandPasteboard::write(const QList<PasteboardItem>& items) {
    const QList<ClipboardTypeMapping::ServedTarget> targets =
        ClipboardTypeMapping::servedTargetsFor(items);
    const bool sent = connection_->run([&] {
        // Clearing a clipboard that is already empty (or will be, once our last clearing is
        // announced) is no change, and is not announced.
        if (targets.isEmpty() && selectionEmpty_) {
            return;
        }
        selectionEmpty_ = targets.isEmpty();
        QList<QByteArray> types;
        for (const ClipboardTypeMapping::ServedTarget& target : targets) {
            types.append(target.name);
        }
        if (pendingOwnSelections_.size() == kMaxPendingOwnSelections) {
            pendingOwnSelections_.removeFirst();
        }
        pendingOwnSelections_.append(types);
        control_->setSelection(targets);
    });
    ++changeCount_;
    if (!sent) {
        qCWarning(lcPasteboard) << "cannot write the clipboard: the connection to the compositor "
                                   "is gone";
    }
}

void WaylandPasteboard::selectionAnnounced() {
    // The selection announced while binding is the state we start from, not a change.
    if (!control_) {
        return;
    }
    const QList<QByteArray> types = control_->selectionTypes();
    // Announcements come in the order the selections were made, so our next own one is the
    // first pending; one that lists other types is another program's copy that came between
    // our request and its announcement, and is counted.
    if (!pendingOwnSelections_.isEmpty() && pendingOwnSelections_.front() == types) {
        pendingOwnSelections_.removeFirst();
        return;
    }
    if (pendingOwnSelections_.isEmpty()) {
        selectionEmpty_ = types.isEmpty();
    }
    const int64_t count = ++changeCount_;
    {
        std::lock_guard lock(readsMutex_);
        const uint64_t one = 1;
        for (const int fd : std::as_const(readSignals_)) {
            [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
        }
    }
    emit changed(count);
}
