/*
 * Exercises X11Pasteboard against a private Xvfb server, with xclip as the other client. It covers
 * reading what xclip copies, writing what xclip pastes, 20 MiB INCR transfers in both directions,
 * byte budgets, change counting and tracking of clipboard ownership. Each fixture test gets its
 * own server and pasteboard from SetUp. The helpers wait for the change counter to move before
 * reading, because other clients' copies are counted on a watcher thread. RawRequestor sends ICCCM
 * requests that xclip cannot make. ScriptedOwner holds the clipboard on a connection and thread of
 * its own, to act as an owner that stays silent, refuses, hands over mid-read or announces an
 * oversized INCR transfer.
 */
#include "core/PasteboardTypes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Transfer.h"
#include "support/ReportedChanges.h"
#include "support/TestImages.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <future>
#include <list>
#include <optional>

// gtest's PrintTo hook for failure messages: each type of the item, followed by the hex of at most
// its first 40 bytes, or '-' when the item holds no data for that type.
static void PrintTo(const PasteboardItem& item, std::ostream* out) {
    for (const QString& type : item.types) {
        const std::optional<QByteArray> data = item.dataForType(type);
        *out << type.toStdString() << "=" << (data ? data->left(40).toHex().toStdString() : "-")
             << " ";
    }
}

namespace {

using namespace std::chrono_literals;
namespace Types = PasteboardTypes;
using TestItems::item;

// A byte budget that every copy made here fits in, unless a test says otherwise.
constexpr qsizetype kBudget = qsizetype{64} << 20;

// Bytes that no compression shrinks, behind a PNG signature: what matters to a transfer
// is the size, not the picture.
QByteArray largeImageBytes(qsizetype size) {
    // The buffer is left uninitialized because fillRange then writes size / 4 random 32-bit words
    // into it.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failing case repeats.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    // Only the first 8 bytes are overwritten; the size stays as requested.
    bytes.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n"));
    return bytes;
}

// xvfb_ is declared before pasteboard_, so the pasteboard is destroyed first, while its server
// still runs.
class X11PasteboardTest : public testing::Test {
protected:
    // A fatal assertion in SetUp ends the test before its body runs, so no test body ever sees a
    // missing server or a null pasteboard_.
    void SetUp() override {
        ASSERT_TRUE(xvfb_.isRunning());
        Result<std::unique_ptr<X11Pasteboard>> created = X11Pasteboard::create(display());
        ASSERT_TRUE(created) << created.error().message.toStdString();
        pasteboard_ = std::move(*created);
    }

    QByteArray display() const { return xvfb_.display().toLocal8Bit(); }

    // xclip copies `bytes` offered under `target` (its default, UTF8_STRING, when empty);
    // returns once the pasteboard has counted the copy.
    void xclipCopy(const QByteArray& target, const QByteArray& bytes) {
        // The count is recorded before copying so the wait can tell this copy from earlier ones.
        // The counter moves on another thread, so checking right after xclip returns could miss
        // it.
        const int64_t before = pasteboard_->changeCount();
        ASSERT_TRUE(Xclip(xvfb_).copy(target, bytes));
        ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }))
            << "the copy was never counted";
    }

    Xclip::Paste xclipPaste(const QByteArray& target) const { return Xclip(xvfb_).paste(target); }

    QList<QByteArray> xclipTargets() const {
        // xclip prints one target per line. Any empty entries, such as one after a trailing
        // newline, are dropped so the list holds only target names.
        QList<QByteArray> targets = xclipPaste("TARGETS").bytes.split('\n');
        targets.removeAll(QByteArray());
        return targets;
    }

    // Reads with the generous kBudget. On failure it records a non-fatal error and returns empty
    // contents, so the caller's comparisons still run and show what was missing.
    PasteboardContents readOrFail() {
        Result<PasteboardContents> contents = pasteboard_->read(kBudget);
        EXPECT_TRUE(contents) << contents.error().message.toStdString();
        return contents.value_or(PasteboardContents{});
    }

    XvfbServer xvfb_;
    std::unique_ptr<X11Pasteboard> pasteboard_;
};

// Each case copies with xclip under one target, then checks the reported types, the split into
// items, the exact bytes and that the contents carry the current change count.
TEST_F(X11PasteboardTest, ReadsWhatXclipCopiesWithStoredTypesItemsAndExactBytes) {
    const QByteArray png = TestImages::solid({40, 30});
    // The explicit length of 12 keeps the embedded zero bytes, which a plain C-string constructor
    // would stop at.
    const QByteArray privateBytes("\x00\x01\xff binary \x00", 12);
    struct Case {
        const char* name;
        QByteArray target;
        QByteArray bytes;
        QStringList types;
        QList<PasteboardItem> items;
    };
    // STRING is read as Latin-1 and stored as UTF-8 text. A two-line uri-list becomes two items
    // without the CRLF separators. An unknown target is kept under its own name with its bytes
    // untouched. The password hint target becomes the concealed type with no data kept.
    const QList<Case> cases = {
        {"text",
         {},
         "hello world",
         {Types::plainText},
         {item({{Types::plainText, "hello world"}})}},
        {"UTF-8 text",
         {},
         "gr\xc3\xbc\xc3\x9f \xe2\x86\x92 \xe6\x97\xa5\xe6\x9c\xac\n",
         {Types::plainText},
         {item(
             {{Types::plainText, "gr\xc3\xbc\xc3\x9f \xe2\x86\x92 \xe6\x97\xa5\xe6\x9c\xac\n"}})}},
        {"Latin-1 STRING",
         "STRING",
         "caf\xe9",
         {Types::plainText},
         {item({{Types::plainText, "caf\xc3\xa9"}})}},
        {"HTML",
         "text/html",
         "<p>a <b>bold</b> move</p>",
         {Types::html},
         {item({{Types::html, "<p>a <b>bold</b> move</p>"}})}},
        {"PNG", "image/png", png, {Types::png}, {item({{Types::png, png}})}},
        {"two files",
         "text/uri-list",
         "file:///home/u/a.txt\r\nfile:///home/u/b%20c.png\r\n",
         {Types::fileURL},
         {item({{Types::fileURL, "file:///home/u/a.txt"}}),
          item({{Types::fileURL, "file:///home/u/b%20c.png"}})}},
        {"an app-private target",
         "application/x-brimwell-private",
         privateBytes,
         {"application/x-brimwell-private"},
         {item({{"application/x-brimwell-private", privateBytes}})}},
        {"a password manager's hint",
         "x-kde-passwordManagerHint",
         "secret",
         {Types::concealed},
         {PasteboardItem{{Types::concealed}, {}}}},
    };
    // All cases share one pasteboard, so each copy replaces the one before it.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        xclipCopy(test.target, test.bytes);
        const PasteboardContents contents = readOrFail();
        EXPECT_EQ(contents.types, test.types);
        EXPECT_EQ(contents.items, test.items);
        EXPECT_EQ(contents.changeCount, pasteboard_->changeCount());
    }
}

// The 20 MiB image arrives in INCR chunks, and the read must join them in order; the equality
// checks every byte.
TEST_F(X11PasteboardTest, ReadsATwentyMegabyteImageThatXclipSendsThroughIncr) {
    const QByteArray image = largeImageBytes(20 << 20);
    xclipCopy("image/png", image);
    const PasteboardContents contents = readOrFail();
    ASSERT_EQ(contents.items.size(), 1);
    const std::optional<QByteArray> read = contents.items[0].dataForType(Types::png);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), image.size());
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing megabytes of bytes on a
    // failure.
    EXPECT_TRUE(*read == image);
}

// Three ways past the budget: one byte over, far over through INCR, and a read budget above the
// reader's own 1 MiB limit, where the smaller limit still applies. Each time the PNG type is
// listed and exceedsByteBudget is set, but the item holds no data.
TEST_F(X11PasteboardTest, DataPastTheByteBudgetStopsTheReadWhetherSentWholeOrThroughIncr) {
    X11SelectionReader::Limits limits;
    limits.maxTotalBytes = 1 << 20;
    // A second pasteboard on the same server sees every xclip copy too, but reads at most 1 MiB
    // whatever budget a read passes.
    Result<std::unique_ptr<X11Pasteboard>> limited = X11Pasteboard::create(display(), limits);
    ASSERT_TRUE(limited);
    struct Case {
        const char* name;
        X11Pasteboard* pasteboard;
        qsizetype budget;
        qsizetype size;
    };
    const QList<Case> cases = {
        {"one byte past the read's budget", pasteboard_.get(), 1 << 20, (1 << 20) + 1},
        {"far past the read's budget", pasteboard_.get(), 1 << 20, qsizetype{20} << 20},
        {"a budget above the reader's own limit", limited->get(), kBudget, qsizetype{20} << 20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The count is taken from the pasteboard under test, which in the last case is the limited
        // one, not pasteboard_ that xclipCopy waits on.
        const int64_t before = test.pasteboard->changeCount();
        xclipCopy("image/png", largeImageBytes(test.size));
        // Each pasteboard counts the copy on its own watcher's thread.
        ASSERT_TRUE(waitUntil([&] { return test.pasteboard->changeCount() > before; }));
        Result<PasteboardContents> contents = test.pasteboard->read(test.budget);
        ASSERT_TRUE(contents) << contents.error().message.toStdString();
        EXPECT_TRUE(contents->exceedsByteBudget);
        EXPECT_EQ(contents->types, QStringList{Types::png});
        ASSERT_EQ(contents->items.size(), 1);
        EXPECT_FALSE(contents->items[0].dataForType(Types::png));
    }

    // Exactly 1 << 20 bytes read with a budget of 1 << 20: a size equal to the budget is within
    // it, so the data must arrive whole.
    const QByteArray exact = largeImageBytes(1 << 20);
    xclipCopy("image/png", exact);
    Result<PasteboardContents> whole = pasteboard_->read(1 << 20);
    ASSERT_TRUE(whole) << whole.error().message.toStdString();
    EXPECT_FALSE(whole->exceedsByteBudget);
    ASSERT_EQ(whole->items.size(), 1);
    EXPECT_TRUE(whole->items[0].dataForType(Types::png) == exact);
}

// initialCapacity takes the size an INCR transfer announces and a byte limit. It gives the smaller
// of the two, capped at one MiB. An announcement at the 32-bit maximum reserves one MiB, 4096
// reserves 4096, 8 MiB under a 1000-byte limit reserves 1000, and an announced 0 reserves nothing.
TEST(X11SelectionReaderTest, SetsAsideAtMostAMegabyteForAnAnnouncedTransfer) {
    const qsizetype mib = qsizetype{1} << 20;
    EXPECT_EQ(X11Transfer::initialCapacity(0xffffffffu, 50 * mib), mib);
    EXPECT_EQ(X11Transfer::initialCapacity(4096, 50 * mib), 4096);
    EXPECT_EQ(X11Transfer::initialCapacity(8 * mib, 1000), 1000);
    EXPECT_EQ(X11Transfer::initialCapacity(0, 50 * mib), 0);
}

// After each write, xclip must list exactly the expected targets plus TARGETS, TIMESTAMP and
// MULTIPLE, and pasting each target must give its bytes. Text is offered under five targets,
// STRING holding a single-byte form. RTF goes under two targets. Files go both as a CRLF uri-list
// and as a file list starting with "copy". The concealed marker is never offered.
TEST_F(X11PasteboardTest, XclipPastesWhatWeWriteUnderEveryTargetOfTheFamily) {
    const QByteArray text = "h\xc3\xa9llo \xe2\x9c\x93";
    const QByteArray png = TestImages::solid({16, 16});
    struct Case {
        const char* name;
        QList<PasteboardItem> items;
        QHash<QByteArray, QByteArray> expected;
    };
    const QList<Case> cases = {
        {"text",
         {item({{Types::plainText, text}})},
         {{"UTF8_STRING", text},
          {"text/plain;charset=utf-8", text},
          {"text/plain", text},
          {"STRING", "h\xe9llo ?"},
          {"TEXT", text}}},
        {"rich text, HTML and an image on one item",
         {item({{Types::rtf, "{\\rtf1 x}"}, {Types::html, "<i>x</i>"}, {Types::png, png}})},
         {{"text/rtf", "{\\rtf1 x}"},
          {"application/rtf", "{\\rtf1 x}"},
          {"text/html", "<i>x</i>"},
          {"image/png", png}}},
        {"two files on two items",
         {item({{Types::fileURL, "file:///tmp/a"}}), item({{Types::fileURL, "file:///tmp/b"}})},
         {{"text/uri-list", "file:///tmp/a\r\nfile:///tmp/b\r\n"},
          {"x-special/gnome-copied-files", "copy\nfile:///tmp/a\nfile:///tmp/b"}}},
        {"an app-private type, and a concealed marker that is not written",
         {item({{"com.example.private", "\x01\x02"}, {Types::concealed, ""}})},
         {{"com.example.private", "\x01\x02"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        pasteboard_->write(test.items);
        QList<QByteArray> expectedTargets = test.expected.keys();
        expectedTargets << "TARGETS"
                        << "TIMESTAMP"
                        << "MULTIPLE";
        QList<QByteArray> targets = xclipTargets();
        // Both lists are sorted so the order in which the pasteboard offers targets does not
        // matter.
        std::sort(expectedTargets.begin(), expectedTargets.end());
        std::sort(targets.begin(), targets.end());
        EXPECT_EQ(targets, expectedTargets);
        for (auto [target, bytes] : test.expected.asKeyValueRange()) {
            const Xclip::Paste paste = xclipPaste(target);
            EXPECT_TRUE(paste.succeeded) << target.toStdString();
            EXPECT_EQ(paste.bytes, bytes) << target.toStdString();
        }
    }
}

// The same 20 MiB is first served through INCR to xclip, then read back by this pasteboard while
// it still owns the clipboard.
TEST_F(X11PasteboardTest, ServesTwentyMegabytesThroughIncrToXclipAndToOurOwnReader) {
    const QByteArray image = largeImageBytes(20 << 20);
    pasteboard_->write({item({{Types::png, image}})});
    const Xclip::Paste paste = xclipPaste("image/png");
    EXPECT_TRUE(paste.succeeded);
    EXPECT_EQ(paste.bytes.size(), image.size());
    EXPECT_TRUE(paste.bytes == image);

    const PasteboardContents contents = readOrFail();
    ASSERT_EQ(contents.items.size(), 1);
    EXPECT_TRUE(contents.items[0].dataForType(Types::png) == image);
}

// A write by this pasteboard moves the counter at once and is never reported. Only other clients'
// copies are reported, each with the count it received.
TEST_F(X11PasteboardTest, OurWriteMovesTheCounterOnceAndOnlyOthersCopiesAreReported) {
    EXPECT_TRUE(pasteboard_->reportsChanges());
    const ReportedChanges reported(*pasteboard_);
    const int64_t start = pasteboard_->changeCount();
    pasteboard_->write({item({{Types::plainText, "ours"}})});
    // The write counts before it returns, so no wait is needed here.
    EXPECT_EQ(pasteboard_->changeCount(), start + 1);
    EXPECT_EQ(readOrFail().items, QList{item({{Types::plainText, "ours"}})});

    // XFixes reports owner changes in order: once xclip's copy is counted, the event of
    // our own write has been handled too, and must not have counted.
    xclipCopy({}, "theirs");
    EXPECT_EQ(pasteboard_->changeCount(), start + 2);
    ASSERT_TRUE(waitUntil([&] { return !reported.counts().isEmpty(); }));
    EXPECT_EQ(reported.counts(), QList<qint64>{start + 2});

    // Writing over our own earlier write counts once as well.
    pasteboard_->write({item({{Types::plainText, "one"}})});
    // Two writes in a row count once each, reaching start + 4, and neither is reported.
    pasteboard_->write({item({{Types::plainText, "two"}})});
    EXPECT_EQ(pasteboard_->changeCount(), start + 4);
    xclipCopy({}, "theirs again");
    EXPECT_EQ(pasteboard_->changeCount(), start + 5);
    ASSERT_TRUE(waitUntil([&] { return reported.counts().size() >= 2; }));
    // Only the two xclip copies are reported, with their counts, not the three writes.
    EXPECT_EQ(reported.counts(), (QList<qint64>{start + 2, start + 5}));
    EXPECT_EQ(readOrFail().items, QList{item({{Types::plainText, "theirs again"}})});
}

// Writing no items gives up the clipboard: the read finds nothing and xclip can paste no text. The
// counter still moves once, and a later copy by another client counts once more.
TEST_F(X11PasteboardTest, AnEmptyWriteClearsTheClipboardAndCountsOnce) {
    xclipCopy({}, "something");
    const int64_t before = pasteboard_->changeCount();
    pasteboard_->write({});
    EXPECT_EQ(pasteboard_->changeCount(), before + 1);
    const PasteboardContents contents = readOrFail();
    EXPECT_TRUE(contents.items.isEmpty());
    EXPECT_TRUE(contents.types.isEmpty());
    EXPECT_FALSE(xclipPaste("UTF8_STRING").succeeded);

    xclipCopy({}, "after");
    EXPECT_EQ(pasteboard_->changeCount(), before + 2);
}

TEST_F(X11PasteboardTest, WaitUntilSelectionLostReturnsOnceAnotherClientCopies) {
    pasteboard_->waitUntilSelectionLost();  // nothing written: returns at once
    pasteboard_->write({item({{Types::plainText, "keep serving"}})});
    // waitUntilSelectionLost blocks, so it runs on a separate thread. After 200 ms it must still
    // be waiting while the pasteboard keeps serving xclip.
    std::future<void> lost =
        std::async(std::launch::async, [&] { pasteboard_->waitUntilSelectionLost(); });
    EXPECT_EQ(lost.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(xclipPaste("UTF8_STRING").bytes, "keep serving");
    xclipCopy({}, "taken over");
    // 20 s bounds how long the loss takes to reach the blocked call once xclip has taken over.
    EXPECT_EQ(lost.wait_for(20s), std::future_status::ready);
}

// ownsSelection is set by a non-empty write. It is cleared once another client's copy is seen,
// which happens on the watcher thread, hence the wait, and at once by an empty write.
TEST_F(X11PasteboardTest, OwnsTheSelectionFromAWriteUntilAnotherClientCopies) {
    EXPECT_FALSE(pasteboard_->ownsSelection());  // nothing written yet
    pasteboard_->write({item({{Types::plainText, "ours"}})});
    EXPECT_TRUE(pasteboard_->ownsSelection());
    xclipCopy({}, "theirs");
    EXPECT_TRUE(waitUntil([&] { return !pasteboard_->ownsSelection(); }));

    pasteboard_->write({item({{Types::plainText, "ours again"}})});
    EXPECT_TRUE(pasteboard_->ownsSelection());
    pasteboard_->write({});  // a cleared clipboard belongs to no one
    EXPECT_FALSE(pasteboard_->ownsSelection());
}

// The X server going away takes the clipboard with it, and a write can no longer take it.
TEST(X11PasteboardServerTest, AfterTheServerIsGoneTheClipboardIsNotOurs) {
    // Holding the server in an optional lets reset stop it mid-test while the pasteboard still
    // exists.
    std::optional<XvfbServer> xvfb(std::in_place);
    ASSERT_TRUE(xvfb->isRunning());
    Result<std::unique_ptr<X11Pasteboard>> created =
        X11Pasteboard::create(xvfb->display().toLocal8Bit());
    ASSERT_TRUE(created) << created.error().message.toStdString();
    X11Pasteboard& pasteboard = **created;
    pasteboard.write({item({{Types::plainText, "ours"}})});
    EXPECT_TRUE(pasteboard.ownsSelection());

    // Stopping the server ends the pasteboard's connection: ownership must clear, and a later
    // write with no server to reach must not claim it.
    xvfb.reset();
    EXPECT_TRUE(waitUntil([&] { return !pasteboard.ownsSelection(); }));
    pasteboard.write({item({{Types::plainText, "nowhere to go"}})});
    EXPECT_FALSE(pasteboard.ownsSelection());
}

// A requestor speaking raw ICCCM, for what xclip cannot ask: MULTIPLE and TIMESTAMP.
class RawRequestor {
public:
    // Opens a connection of its own with a window that selects property-change events; answers are
    // written as properties of that window.
    explicit RawRequestor(const QByteArray& display)
        : connection_(X11Connection::open(display).value()),
          window_(connection_->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE)) {}

    xcb_atom_t atom(const QByteArray& name) { return connection_->atom(name); }

    // Asks for `target` into `property`; the property named in the answer, or none.
    xcb_atom_t convert(xcb_atom_t target, xcb_atom_t property) {
        // Asks the CLIPBOARD owner at CurrentTime and waits up to 20 s for a SelectionNotify,
        // skipping other events. It returns the property the owner wrote to, or None when the
        // owner refused. None is also returned when the loop ends without a notify.
        xcb_connection_t* c = connection_->handle();
        xcb_convert_selection(c, window_, atom("CLIPBOARD"), target, property, XCB_CURRENT_TIME);
        connection_->flush();
        const auto deadline = X11Connection::Clock::now() + 20s;
        while (X11Event event = connection_->waitForEvent(deadline)) {
            if (x11EventCode(*event) == XCB_SELECTION_NOTIFY) {
                return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property;
            }
        }
        return XCB_NONE;
    }

    // Replaces the property with `values` as 32-bit items of `type`; used to place the ATOM_PAIR
    // list before a MULTIPLE request.
    void setProperty(xcb_atom_t property, xcb_atom_t type, const QList<xcb_atom_t>& values) {
        xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE, window_, property, type,
                            32, values.size(), values.constData());
    }

    // Reads up to 1 << 20 of the property. It returns empty bytes when nothing is read, and stores
    // the type only when a pointer is given.
    QByteArray property(xcb_atom_t property, xcb_atom_t* type = nullptr) {
        const std::optional<X11Property> value =
            connection_->property(window_, property, 1 << 20, false);
        if (!value) {
            return {};
        }
        if (type != nullptr) {
            *type = value->type;
        }
        return value->bytes;
    }

private:
    std::unique_ptr<X11Connection> connection_;
    xcb_window_t window_;
};

// MULTIPLE asks for three targets in one request through pairs of target and property. The
// pasteboard offers text and HTML but no PNG, so the answer keeps the pairs and puts None in the
// PNG pair's property slot. The text and HTML are written into their own properties. TIMESTAMP is
// then answered with one 32-bit INTEGER.
TEST_F(X11PasteboardTest, AnswersMultipleAndTimestampRequests) {
    pasteboard_->write({item({{Types::plainText, "text"}, {Types::html, "<b>"}})});
    RawRequestor requestor(display());
    const xcb_atom_t pairs = requestor.atom("PAIRS");
    const xcb_atom_t first = requestor.atom("FIRST");
    const xcb_atom_t second = requestor.atom("SECOND");
    const xcb_atom_t third = requestor.atom("THIRD");
    requestor.setProperty(pairs, requestor.atom("ATOM_PAIR"),
                          {requestor.atom("UTF8_STRING"), first, requestor.atom("image/png"),
                           second, requestor.atom("text/html"), third});
    ASSERT_EQ(requestor.convert(requestor.atom("MULTIPLE"), pairs), pairs);
    const QByteArray answer = requestor.property(pairs);
    // Three pairs of 32-bit atoms, each with its property in the odd slot.
    ASSERT_EQ(answer.size(), 6 * 4);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(answer.constData());
    EXPECT_EQ(atoms[1], first);
    EXPECT_EQ(atoms[3], xcb_atom_t{XCB_NONE}) << "an unserved target is marked failed";
    EXPECT_EQ(atoms[5], third);
    EXPECT_EQ(requestor.property(first), "text");
    EXPECT_EQ(requestor.property(third), "<b>");

    xcb_atom_t type = XCB_NONE;
    // Reuses FIRST as the destination, replacing the text stored there.
    ASSERT_EQ(requestor.convert(requestor.atom("TIMESTAMP"), first), first);
    EXPECT_EQ(requestor.property(first, &type).size(), 4);
    EXPECT_EQ(type, xcb_atom_t{XCB_ATOM_INTEGER});
}

// An owner that misbehaves on purpose, on a connection and thread of its own.
class ScriptedOwner {
public:
    // Chooses how requests to the first window are answered. Requests reaching the second window
    // always get a full text answer.
    enum class Behaviour {
        Silent,            // never answers anything
        TargetsOnly,       // lists text and an image, then never delivers them
        HandsOverMidRead,  // gives the selection to a second owner before delivering data
        Scripted           // lists the script's targets and answers each as it says
    };

    // How a scripted target is answered.
    struct Answer {
        enum class Kind {
            data,     // the bytes
            refuse,   // a SelectionNotify without a property
            silent,   // nothing at all
            hugeIncr  // an INCR transfer announced at about 4 GiB, no chunk ever sent
        };
        // Matched against each request's target atom; the first matching entry in the script
        // answers.
        QByteArray target;
        Kind kind = Kind::data;
        QByteArray bytes;
    };

    ScriptedOwner(const QByteArray& display, QList<Answer> script)
        : ScriptedOwner(display, Behaviour::Scripted, std::move(script)) {}

    // Takes the clipboard for the first window at once, then serves on its own thread. Each
    // constructed owner is therefore one owner change for other clients. The second window owns
    // the clipboard only after a HandsOverMidRead hand-over.
    ScriptedOwner(const QByteArray& display, Behaviour behaviour, QList<Answer> script = {})
        : connection_(X11Connection::open(display).value()),
          behaviour_(behaviour),
          script_(std::move(script)) {
        first_ = connection_->createWindow(0);
        second_ = connection_->createWindow(0);
        clipboard_ = connection_->atom("CLIPBOARD");
        xcb_set_selection_owner(connection_->handle(), first_, clipboard_, XCB_CURRENT_TIME);
        connection_->flush();
        thread_.start([this] { serve(); });
    }

    // Stopping the thread in the destructor body ends serve() before connection_ and the other
    // members it uses are destroyed.
    ~ScriptedOwner() { thread_.stop(); }

private:
    // Runs on thread_ until nextEvent yields no optional. Empty events are skipped, and only
    // SelectionRequest is answered, so every other event is ignored.
    void serve() {
        const auto never = X11Connection::Clock::time_point::max();
        while (std::optional<X11Event> event = thread_.nextEvent(*connection_, never)) {
            if (*event && x11EventCode(**event) == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event->get()));
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        const bool wantsTargets = request.target == connection_->atom("TARGETS");
        // Requests to the second window arrive only after a hand-over, and are always answered in
        // full so the newer copy can be read whole.
        if (request.owner == second_) {
            reply(request, wantsTargets ? targets({"TARGETS", "UTF8_STRING"}) : "newer");
            return;
        }
        switch (behaviour_) {
            case Behaviour::Silent:
                return;
            case Behaviour::TargetsOnly:
                if (wantsTargets) {
                    reply(request, targets({"TARGETS", "UTF8_STRING", "image/png"}));
                }
                return;
            case Behaviour::HandsOverMidRead:
                // On a data request, ownership passes to the second window before the old data is
                // sent, so the reader sees an owner change in the middle of its read.
                if (!wantsTargets) {
                    xcb_set_selection_owner(connection_->handle(), second_, clipboard_,
                                            XCB_CURRENT_TIME);
                }
                reply(request, wantsTargets ? targets({"TARGETS", "UTF8_STRING"}) : "older");
                return;
            case Behaviour::Scripted:
                answerFromScript(request, wantsTargets);
                return;
        }
    }

    // TARGETS lists TARGETS and then every script entry in order. A data request is answered by
    // the first entry whose target matches. A target that is not in the script gets a
    // SelectionNotify with a None property.
    void answerFromScript(const xcb_selection_request_event_t& request, bool wantsTargets) {
        if (wantsTargets) {
            QList<QByteArray> names{"TARGETS"};
            for (const Answer& answer : script_) {
                names.append(answer.target);
            }
            reply(request, targets(names));
            return;
        }
        for (const Answer& answer : script_) {
            if (connection_->atom(answer.target) != request.target) {
                continue;
            }
            switch (answer.kind) {
                case Answer::Kind::data:
                    reply(request, answer.bytes);
                    return;
                case Answer::Kind::refuse:
                    connection_->notifyRequestor(request, XCB_NONE);
                    connection_->flush();
                    return;
                case Answer::Kind::silent:
                    return;
                case Answer::Kind::hugeIncr: {
                    const uint32_t announced = 0xfff00000u;
                    // Only the INCR header is written, one 32-bit item typed INCR, and then the
                    // requestor is notified. No chunk ever follows, so the reader can judge the
                    // size only from the announcement.
                    xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE,
                                        request.requestor, request.property,
                                        connection_->atom("INCR"), 32, 1, &announced);
                    connection_->notifyRequestor(request, request.property);
                    connection_->flush();
                    return;
                }
            }
        }
        connection_->notifyRequestor(request, XCB_NONE);
        connection_->flush();
    }

    // Packs the atoms four bytes each, matching the 32-bit format reply() uses for a TARGETS list.
    QByteArray targets(const QList<QByteArray>& names) {
        QList<xcb_atom_t> atoms = connection_->atoms(names);
        return QByteArray(reinterpret_cast<const char*>(atoms.constData()), atoms.size() * 4);
    }

    void reply(const xcb_selection_request_event_t& request, const QByteArray& bytes) {
        // A TARGETS reply is written as 32-bit ATOM items counted as bytes / 4. Any other reply is
        // 8-bit data typed with the requested target. The requestor is then notified with the
        // property, and the flush sends the answer at once.
        const bool isList = request.target == connection_->atom("TARGETS");
        xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, isList ? xcb_atom_t{XCB_ATOM_ATOM} : request.target,
                            isList ? 32 : 8, isList ? bytes.size() / 4 : bytes.size(),
                            bytes.constData());
        connection_->notifyRequestor(request, request.property);
        connection_->flush();
    }

    std::unique_ptr<X11Connection> connection_;
    Behaviour behaviour_;
    QList<Answer> script_;
    // first_ owns the clipboard from construction; second_ owns it only after a hand-over.
    xcb_window_t first_ = XCB_NONE;
    xcb_window_t second_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    X11EventThread thread_;
};

// Far above the one-second answer timeout and far below the ten-second bound of a whole
// read: a read that returns within it gave up after one timeout, not after several.
constexpr auto kOneTimeoutAtMost = 5s;

// The silent owner costs one answer timeout before the read fails with kOwnerTimedOut. The
// pasteboard must not stay stuck on that owner: the next xclip copy reads normally.
TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersIsAbandonedAndTheNextCopyIsReadNormally) {
    const int64_t before = pasteboard_->changeCount();
    ScriptedOwner owner(display(), ScriptedOwner::Behaviour::Silent);
    ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }));

    const auto start = std::chrono::steady_clock::now();
    Result<PasteboardContents> contents = pasteboard_->read(kBudget);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kOneTimeoutAtMost);
    ASSERT_FALSE(contents);
    EXPECT_TRUE(contents.error().is(ErrorDomain::pasteboard, Pasteboard::kOwnerTimedOut));

    xclipCopy({}, "next copy");
    EXPECT_EQ(readOrFail().items, QList{item({{Types::plainText, "next copy"}})});
}

// The owner answers TARGETS but neither data target. The whole read fails after one timeout rather
// than one per target, and returns no partial contents.
TEST_F(X11PasteboardTest, AnOwnerThatStopsAnsweringCostsOneTimeoutAndFailsTheWholeRead) {
    const int64_t before = pasteboard_->changeCount();
    ScriptedOwner owner(display(), ScriptedOwner::Behaviour::TargetsOnly);
    ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }));

    const auto start = std::chrono::steady_clock::now();
    Result<PasteboardContents> contents = pasteboard_->read(kBudget);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kOneTimeoutAtMost);
    ASSERT_FALSE(contents);
    EXPECT_EQ(contents.error().code, Pasteboard::kOwnerTimedOut);
}

// A copy that a password manager marks is never read as an unmarked one, whatever stops
// the read: either the read fails or the marker is there.
TEST_F(X11PasteboardTest, APasswordHintThatIsOfferedIsNeverLostToTheRestOfTheRead) {
    using Kind = ScriptedOwner::Answer::Kind;
    const ScriptedOwner::Answer text{"UTF8_STRING", Kind::data, "hunter2"};
    const ScriptedOwner::Answer hint{"x-kde-passwordManagerHint", Kind::data, "secret"};
    struct Case {
        const char* name;
        QList<ScriptedOwner::Answer> script;
        qsizetype budget;
        std::optional<int> failure;  // the read's error code, or none when it succeeds
        bool exceedsByteBudget;
    };
    // A timeout anywhere fails the read, even one before the hint is reached. A refused hint still
    // marks the copy concealed, because its target was offered. A budget overrun or an oversized
    // INCR announcement drops the image, but the read goes on to the hint.
    const QList<Case> cases = {
        {"text, a target that never answers, then the hint",
         {text, {"image/png", Kind::silent, {}}, hint},
         kBudget,
         Pasteboard::kOwnerTimedOut,
         false},
        {"text and a refused hint", {text, {hint.target, Kind::refuse, {}}}, kBudget, {}, false},
        {"text and a hint that never answers",
         {text, {hint.target, Kind::silent, {}}},
         kBudget,
         Pasteboard::kOwnerTimedOut,
         false},
        {"text, more than the budget, then the hint",
         {text, {"image/png", Kind::data, QByteArray(4096, 'p')}, hint},
         1024,
         {},
         true},
        {"text, a transfer announced at 4 GiB, then the hint",
         {text, {"image/png", Kind::hugeIncr, {}}, hint},
         kBudget,
         {},
         true},
    };
    // Each owner takes the selection from the one before, which stays until the end: one
    // owner change per case, never one to no owner at all.
    std::list<ScriptedOwner> owners;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const int64_t before = pasteboard_->changeCount();
        // std::list keeps each owner at a fixed address, which its serving thread uses through
        // `this`, and emplace_back never moves earlier owners.
        owners.emplace_back(display(), test.script);
        ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }));
        Result<PasteboardContents> contents = pasteboard_->read(test.budget);
        // When a failure is expected, only its error code is checked before the next case.
        if (test.failure) {
            ASSERT_FALSE(contents);
            EXPECT_EQ(contents.error().code, *test.failure);
            continue;
        }
        ASSERT_TRUE(contents) << contents.error().message.toStdString();
        EXPECT_TRUE(contents->types.contains(Types::concealed));
        EXPECT_EQ(contents->exceedsByteBudget, test.exceedsByteBudget);
    }
}

// The owner hands the clipboard to its second window when asked for data, so the read fails with
// kOwnerChangedDuringRead. The hand-over is a second counted change, after which the newer owner
// is read whole.
TEST_F(X11PasteboardTest, AReadSpanningAnOwnerChangeIsReportedAndTheNewerCopyIsReadWhole) {
    const int64_t before = pasteboard_->changeCount();
    ScriptedOwner owner(display(), ScriptedOwner::Behaviour::HandsOverMidRead);
    ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }));

    Result<PasteboardContents> spanning = pasteboard_->read(kBudget);
    ASSERT_FALSE(spanning);
    EXPECT_TRUE(spanning.error().is(ErrorDomain::pasteboard, Pasteboard::kOwnerChangedDuringRead));

    // before + 2: one count for the first window taking the clipboard, one for the hand-over.
    ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() == before + 2; }));
    EXPECT_EQ(readOrFail().items, QList{item({{Types::plainText, "newer"}})});
}

}  // namespace
