// A clipboard owner is any X client: its TARGETS list, its property replies and its INCR
// chunks may be of any type, format and length. This target replays a recorded
// conversation through the same steps the selection reader takes, without an X server:
// the input gives the read's byte budget and target limit, the TARGETS reply, then one
// reply per target fetched (refused, a value, or an INCR header and its chunks). A reply is
// cut to the length the reader asks for, as the server would cut it.
//
// Asserted for every input:
// - the TARGETS list keeps the reply's non-None atoms in order, no more than the limit,
//   and none at all from a reply not in 32-bit units;
// - no fetched value, and not all of them together, go past the byte budget; an INCR value
//   is exactly its chunks;
// - the contents keep no protocol target, declare every type they carry data for, carry no
//   data for the concealed marker unless a target of that very name was offered, and hold
//   no more items than URIs were offered plus one.
#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"
#include "platform/x11/X11Transfer.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr xcb_atom_t kIncr = 0x4000;

// The atom names the input may refer to: atoms 1 to 255 name these in turn (atom 1 is
// UTF8_STRING, 31 is UTF8_STRING again); larger atoms give names no mapping knows.
const QList<QByteArray> kNames = {"UTF8_STRING",
                                  "text/plain;charset=utf-8",
                                  "text/plain",
                                  "STRING",
                                  "TEXT",
                                  "COMPOUND_TEXT",
                                  "text/html",
                                  "text/rtf",
                                  "application/rtf",
                                  "image/png",
                                  "image/jpeg",
                                  "image/tiff",
                                  "image/heic",
                                  "image/bmp",
                                  "image/svg+xml",
                                  "application/x-qt-image",
                                  "PIXMAP",
                                  "BITMAP",
                                  "text/uri-list",
                                  "x-special/gnome-copied-files",
                                  "x-kde-passwordManagerHint",
                                  "TARGETS",
                                  "TIMESTAMP",
                                  "MULTIPLE",
                                  "SAVE_TARGETS",
                                  "DELETE",
                                  "INCR",
                                  "chromium/x-web-custom-data",
                                  "public.utf8-plain-text",
                                  "org.nspasteboard.ConcealedType"};

QByteArray nameOf(xcb_atom_t atom) {
    if (atom < 0x100) {
        return kNames.at((atom - 1) % kNames.size());
    }
    return "x-raw-" + QByteArray::number(atom);
}

// A reply as the server hands it over when `units` 32-bit units are asked for.
X11Property reply(FuzzInput& input, xcb_atom_t type, uint32_t units) {
    X11Property property;
    property.type = type;
    property.format = input.byte();
    const QByteArray full = input.chunk();
    const qsizetype kept = std::min<qsizetype>(full.size(), qsizetype(units) * 4);
    property.bytes = full.left(kept);
    property.bytesAfter = uint32_t(full.size() - kept);
    return property;
}

class Replay {
public:
    explicit Replay(FuzzInput& input) : input_(input), budget_(input.word() % 0x20000) {}

    qsizetype bytesRead() const { return bytesRead_; }
    qsizetype budget() const { return budget_; }
    int urisOffered() const { return urisOffered_; }

    std::optional<QByteArray> fetch(const QByteArray& target) {
        if (stopped_ || input_.atEnd()) {
            stopped_ = true;
            return std::nullopt;
        }
        const uint8_t kind = input_.byte();
        if (kind % 4 == 0) {
            return std::nullopt;  // refused
        }
        const X11Property answer =
            reply(input_, kind % 4 == 1 ? kIncr : xcb_atom_t{XCB_ATOM_STRING},
                  X11Transfer::unitsFor(room()));
        std::optional<QByteArray> bytes;
        switch (X11Transfer::classify(answer, kIncr, room())) {
            case X11Transfer::Answer::refused:
                return std::nullopt;
            case X11Transfer::Answer::value:
                FUZZ_CHECK(answer.bytes.size() <= room(), "a value went past the budget");
                bytes = answer.bytes;
                break;
            case X11Transfer::Answer::incremental:
                bytes = incremental(answer);
                break;
        }
        if (bytes) {
            bytesRead_ += bytes->size();
            FUZZ_CHECK(bytesRead_ <= budget_, "the values together went past the budget");
            if (target == "text/uri-list") {
                urisOffered_ += int(bytes->count('\n')) + 1;
            }
        }
        return bytes;
    }

private:
    qsizetype room() const { return std::max<qsizetype>(budget_ - bytesRead_, 0); }

    std::optional<QByteArray> incremental(const X11Property& header) {
        X11Property value;
        if (const std::optional<uint32_t> announced = X11Transfer::announcedSize(header)) {
            if (qsizetype{*announced} > room()) {
                stopped_ = true;  // over the budget before the first chunk
                return std::nullopt;
            }
            value.bytes.reserve(X11Transfer::initialCapacity(*announced, room()));
        }
        FUZZ_CHECK(value.bytes.capacity() <= std::min(room(), X11Transfer::maxReservedBytes) + 64,
                   "an INCR header reserved past the budget or the reservation bound");
        QByteArray chunks;
        for (;;) {
            if (input_.atEnd()) {
                stopped_ = true;  // the owner stopped answering
                return std::nullopt;
            }
            const X11Property chunk =
                reply(input_, XCB_ATOM_STRING, X11Transfer::unitsFor(room() - value.bytes.size()));
            switch (X11Transfer::append(value, chunk, room())) {
                case X11Transfer::Chunk::overBudget:
                    stopped_ = true;
                    return std::nullopt;
                case X11Transfer::Chunk::done:
                    FUZZ_CHECK(value.bytes == chunks, "an INCR value is not its chunks");
                    FUZZ_CHECK(value.bytes.size() <= room(), "an INCR value went past the budget");
                    return value.bytes;
                case X11Transfer::Chunk::more:
                    chunks.append(chunk.bytes);
                    break;
            }
        }
    }

    FuzzInput& input_;
    qsizetype budget_;
    qsizetype bytesRead_ = 0;
    int urisOffered_ = 0;
    bool stopped_ = false;
};

QList<QByteArray> targets(FuzzInput& input) {
    const qsizetype maxTargets = input.byte() % 48;
    const X11Property list = reply(input, XCB_ATOM_ATOM, 0x10000);
    const QList<xcb_atom_t> atoms = X11Transfer::targetAtoms(list, maxTargets);
    FUZZ_CHECK(atoms.size() <= maxTargets, "more targets than the limit");
    if (list.format != 32) {
        FUZZ_CHECK(atoms.isEmpty(), "targets from a reply not in 32-bit units");
    }
    QList<xcb_atom_t> expected;
    for (qsizetype i = 0; i + 4 <= list.bytes.size() && i / 4 < maxTargets; i += 4) {
        xcb_atom_t atom = 0;
        std::memcpy(&atom, list.bytes.constData() + i, 4);
        if (atom != XCB_ATOM_NONE && list.format == 32) {
            expected.append(atom);
        }
    }
    FUZZ_CHECK(atoms == expected, "the TARGETS list lost or reordered atoms");
    QList<QByteArray> names;
    for (xcb_atom_t atom : atoms) {
        names.append(nameOf(atom));
    }
    return names;
}

void checkContents(const PasteboardContents& contents, const QList<QByteArray>& offered,
                   int urisOffered) {
    FUZZ_CHECK(contents.items.size() <= urisOffered + 1, "%lld items from %d URIs",
               qlonglong(contents.items.size()), urisOffered);
    for (const PasteboardItem& item : contents.items) {
        for (const QString& type : item.types) {
            FUZZ_CHECK(!ClipboardTypeMapping::isMetaTarget(type.toUtf8()), "kept the target %s",
                       qPrintable(type));
        }
        for (auto it = item.data.cbegin(); it != item.data.cend(); ++it) {
            FUZZ_CHECK(item.types.contains(it.key()), "data for the undeclared type %s",
                       qPrintable(it.key()));
        }
        // An owner may offer a target of that very name, which is kept raw like any other.
        FUZZ_CHECK(!item.data.contains(PasteboardTypes::concealed) ||
                       offered.contains(PasteboardTypes::concealed.toUtf8()),
                   "the concealed marker carries data");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    Replay replay(input);
    const QList<QByteArray> offered = targets(input);
    const PasteboardContents contents = ClipboardTypeMapping::contentsFor(
        offered, [&](const QByteArray& target) { return replay.fetch(target); });
    checkContents(contents, offered, replay.urisOffered());
    ClipboardTypeMapping::servedTargetsFor(contents.items);
    return 0;
}
