#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandDataControl.h"
#include "platform/wayland/WaylandPasteboard.h"
#include "support/ReportedChanges.h"
#include "support/SwayServer.h"
#include "support/TestImages.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"
#include "support/WlClipboard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <future>
#include <limits>

namespace {

using namespace std::chrono_literals;
namespace Types = PasteboardTypes;
using TestItems::item;

// A read that takes in whatever the owner offers.
constexpr qsizetype kNoBudget = std::numeric_limits<qsizetype>::max();

class WaylandPasteboardTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sway_.isRunning())
            << "headless sway is needed: " << sway_.failure().toStdString();
        pasteboard_ = open();
        ASSERT_TRUE(pasteboard_);
    }

    std::unique_ptr<WaylandPasteboard> open(const WaylandClipboardLimits& limits = {}) {
        Result<std::unique_ptr<WaylandPasteboard>> created =
            WaylandPasteboard::create(sway_.socket().toLocal8Bit(), limits);
        EXPECT_TRUE(created) << created.error().message.toStdString();
        return created ? std::move(*created) : nullptr;
    }

    // wl-copy copies `bytes` as `mimeType`; returns once `pasteboard` has counted the copy.
    void wlCopy(const QByteArray& bytes, const QString& mimeType = {},
                WaylandPasteboard* pasteboard = nullptr) {
        pasteboard = pasteboard ? pasteboard : pasteboard_.get();
        const int64_t before = pasteboard->changeCount();
        ASSERT_TRUE(WlClipboard(sway_).copy(bytes, mimeType));
        ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() > before; }))
            << "the copy was never counted";
    }

    PasteboardContents readOrFail(WaylandPasteboard* pasteboard = nullptr) {
        Result<PasteboardContents> contents =
            (pasteboard ? pasteboard : pasteboard_.get())->read(kNoBudget);
        EXPECT_TRUE(contents) << contents.error().message.toStdString();
        return contents.value_or(PasteboardContents{});
    }

    SwayServer sway_;
    std::unique_ptr<WaylandPasteboard> pasteboard_;
};

// Another client that owns the clipboard with the given types, as a password manager does.
class RawOwner {
public:
    explicit RawOwner(const SwayServer& sway) {
        auto connection = WaylandConnection::connect(sway.socket().toLocal8Bit());
        if (connection) {
            connection_ = std::move(*connection);
            control_ = WaylandDataControl::bind(*connection_, {});
            connection_->start();
        }
    }
    ~RawOwner() {
        if (connection_) {
            connection_->stop();
        }
        control_.reset();
    }
    bool own(const QList<ClipboardTypeMapping::ServedTarget>& targets) {
        return control_ && connection_->run([&] { control_->setSelection(targets); });
    }

private:
    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<WaylandDataControl> control_;
};

TEST_F(WaylandPasteboardTest, ReadsWhatWlCopyCopiesWithStoredTypesAndExactBytes) {
    EXPECT_EQ(pasteboard_->protocolName(), "wlr-data-control-unstable-v1");
    const QByteArray png = TestImages::solid({40, 30});
    // wl-copy also offers text types for every text/* copy; each case names the types that
    // must be read, item by item, with their bytes.
    using Expected = QList<std::pair<QString, QByteArray>>;
    struct Case {
        const char* name;
        QString mimeType;
        QByteArray bytes;
        QList<Expected> items;
    };
    const QList<Case> cases = {
        {"text", {}, "hello world", {{{Types::plainText, "hello world"}}}},
        {"UTF-8 text",
         "text/plain;charset=utf-8",
         "gr\xc3\xbc\xc3\x9f \xe2\x86\x92\n",
         {{{Types::plainText, "gr\xc3\xbc\xc3\x9f \xe2\x86\x92\n"}}}},
        {"HTML",
         "text/html",
         "<p>a <b>bold</b> move</p>",
         {{{Types::html, "<p>a <b>bold</b> move</p>"}}}},
        {"PNG", "image/png", png, {{{Types::png, png}}}},
        {"two files",
         "text/uri-list",
         "file:///home/u/a.txt\r\nfile:///home/u/b%20c.png\r\n",
         {{{Types::fileURL, "file:///home/u/a.txt"}},
          {{Types::fileURL, "file:///home/u/b%20c.png"}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        wlCopy(test.bytes, test.mimeType);
        const PasteboardContents contents = readOrFail();
        ASSERT_EQ(contents.items.size(), test.items.size());
        for (qsizetype i = 0; i < test.items.size(); ++i) {
            for (const auto& [type, bytes] : test.items[i]) {
                EXPECT_EQ(contents.items[i].dataForType(type), bytes) << type.toStdString();
            }
        }
        EXPECT_EQ(contents.changeCount, pasteboard_->changeCount());
    }
}

TEST_F(WaylandPasteboardTest, CountsEachCopyOnceAndReportsIt) {
    EXPECT_TRUE(pasteboard_->reportsChanges());
    const ReportedChanges reported(*pasteboard_);
    const int64_t start = pasteboard_->changeCount();
    wlCopy("one");
    wlCopy("two");
    EXPECT_EQ(pasteboard_->changeCount(), start + 2);
    EXPECT_TRUE(waitUntil([&] { return reported.counts().size() >= 2; }));
    EXPECT_EQ(reported.counts(), (QList<qint64>{start + 1, start + 2}));
}

TEST_F(WaylandPasteboardTest, OurWriteIsServedUnderEveryTypeOfItsFamilyAndCountedOnce) {
    const QByteArray png = TestImages::solid({16, 16});
    const ReportedChanges reported(*pasteboard_);
    const int64_t before = pasteboard_->changeCount();
    pasteboard_->write({item({{Types::plainText, "caf\xc3\xa9"},
                              {Types::html, "<i>caf\xc3\xa9</i>"},
                              {Types::png, png}})});
    EXPECT_EQ(pasteboard_->changeCount(), before + 1);

    const WlClipboard peer(sway_);
    const QStringList types = peer.types();
    for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING",
                             "TEXT", "text/html", "image/png"}) {
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    }
    const QList<std::pair<QString, QByteArray>> expected = {
        {"text/plain;charset=utf-8", "caf\xc3\xa9"},
        {"text/plain", "caf\xc3\xa9"},
        {"UTF8_STRING", "caf\xc3\xa9"},
        {"STRING", "caf\xe9"},
        {"TEXT", "caf\xc3\xa9"},
        {"text/html", "<i>caf\xc3\xa9</i>"},
        {"image/png", png}};
    for (const auto& [type, bytes] : expected) {
        const WlClipboard::Paste paste = peer.paste(type);
        EXPECT_TRUE(paste.succeeded) << type.toStdString();
        EXPECT_EQ(paste.bytes, bytes) << type.toStdString();
    }
    // The compositor announced our own selection back long before the pastes were served.
    EXPECT_EQ(pasteboard_->changeCount(), before + 1);
    EXPECT_EQ(reported.counts(), QList<qint64>());

    // Read back by a second pasteboard, as another instance would.
    std::unique_ptr<WaylandPasteboard> other = open();
    ASSERT_TRUE(other);
    const PasteboardContents contents = readOrFail(other.get());
    EXPECT_EQ(contents.items, QList<PasteboardItem>{item({{Types::plainText, "caf\xc3\xa9"},
                                                          {Types::html, "<i>caf\xc3\xa9</i>"},
                                                          {Types::png, png}})});
}

TEST_F(WaylandPasteboardTest, LargeWritesAndReadsGoThroughInChunks) {
    QByteArray image(20 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
    pasteboard_->write({item({{Types::png, image}})});
    const WlClipboard::Paste paste = WlClipboard(sway_).paste("image/png");
    EXPECT_TRUE(paste.succeeded);
    EXPECT_TRUE(paste.bytes == image) << "wl-paste got " << paste.bytes.size() << " bytes";

    wlCopy(image, "image/png");
    const PasteboardContents contents = readOrFail();
    ASSERT_EQ(contents.items.size(), 1);
    EXPECT_TRUE(contents.items[0].dataForType(Types::png) == image);
}

TEST_F(WaylandPasteboardTest, AReadOverItsByteBudgetStopsThereAndSaysSo) {
    wlCopy(QByteArray(5000, 'x'), "text/html");
    Result<PasteboardContents> contents = pasteboard_->read(1000);
    ASSERT_TRUE(contents) << contents.error().message.toStdString();
    EXPECT_TRUE(contents->exceedsByteBudget);
    EXPECT_TRUE(contents->types.contains(Types::html));
    ASSERT_EQ(contents->items.size(), 1);
    EXPECT_FALSE(contents->items[0].dataForType(Types::html));
    EXPECT_FALSE(readOrFail().exceedsByteBudget);
}

// A wl-copy that is stopped once it owns the clipboard: it never answers a request. Ended
// when the object goes.
class SilentOwner {
public:
    SilentOwner(const SwayServer& sway, const QStringList& arguments,
                const WaylandPasteboard& pasteboard) {
        owner_.setProcessEnvironment(sway.environment());
        const int64_t before = pasteboard.changeCount();
        owner_.start("wl-copy", QStringList{"--foreground"} + arguments);
        owning_ = owner_.waitForStarted() &&
                  waitUntil([&] { return pasteboard.changeCount() > before; }) &&
                  kill(pid_t(owner_.processId()), SIGSTOP) == 0;
    }
    ~SilentOwner() {
        kill(pid_t(owner_.processId()), SIGKILL);
        owner_.waitForFinished();
    }
    bool owning() const { return owning_; }

private:
    QProcess owner_;
    bool owning_ = false;
};

TEST_F(WaylandPasteboardTest, AnOwnerThatNeverWritesCostsOneTimeoutAndTheNextCopyIsRead) {
    WaylandClipboardLimits limits;
    limits.answerTimeout = 2s;
    std::unique_ptr<WaylandPasteboard> pasteboard = open(limits);
    ASSERT_TRUE(pasteboard);
    const SilentOwner owner(sway_, {"stuck text"}, *pasteboard);
    ASSERT_TRUE(owner.owning());

    QElapsedTimer timer;
    timer.start();
    const Result<PasteboardContents> stuck = pasteboard->read(kNoBudget);
    // wl-copy offers its text under five types; each would cost the timeout again.
    EXPECT_LT(timer.elapsed(), 3 * 2000);
    ASSERT_FALSE(stuck);
    EXPECT_EQ(stuck.error().code, Pasteboard::kOwnerTimedOut);

    wlCopy("fresh", {}, pasteboard.get());
    EXPECT_EQ(readOrFail(pasteboard.get()).items,
              QList<PasteboardItem>{item({{Types::plainText, "fresh"}})});
}

TEST_F(WaylandPasteboardTest, AReadWaitingForASilentOwnerStopsWhenANewerCopyLands) {
    // Timeouts far longer than the test may take: only the newer copy can end the read.
    WaylandClipboardLimits limits;
    limits.answerTimeout = 10min;
    limits.totalTimeout = 10min;
    std::unique_ptr<WaylandPasteboard> pasteboard = open(limits);
    ASSERT_TRUE(pasteboard);
    const SilentOwner owner(sway_, {"stuck text"}, *pasteboard);
    ASSERT_TRUE(owner.owning());

    // The read starts while wl-copy is still being launched for the newer copy; should it
    // start after the newer copy landed, it reads that copy instead, also without waiting.
    std::future<Result<PasteboardContents>> stuck =
        std::async(std::launch::async, [&] { return pasteboard->read(kNoBudget); });
    wlCopy("newer", {}, pasteboard.get());
    ASSERT_EQ(stuck.wait_for(60s), std::future_status::ready) << "the read never stopped";
    const Result<PasteboardContents> contents = stuck.get();
    if (contents) {
        EXPECT_EQ(contents->items, QList<PasteboardItem>{item({{Types::plainText, "newer"}})});
    } else {
        EXPECT_EQ(contents.error().code, Pasteboard::kOwnerChangedDuringRead);
    }
    EXPECT_EQ(readOrFail(pasteboard.get()).items,
              QList<PasteboardItem>{item({{Types::plainText, "newer"}})});
}

TEST_F(WaylandPasteboardTest, APasswordManagersHintMakesTheCopyConcealedWithNothingElseRead) {
    RawOwner owner(sway_);
    const PasteboardItem concealed{{Types::concealed}, {}};
    struct Case {
        const char* name;
        QByteArray hint;
        QList<PasteboardItem> items;
    };
    const QList<Case> cases = {
        {"secret", "secret", {concealed}},
        {"secret with a newline", "secret\n", {concealed}},
        {"not secret", "public", {item({{Types::plainText, "hunter2"}})}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const int64_t before = pasteboard_->changeCount();
        ASSERT_TRUE(owner.own({{"text/plain;charset=utf-8", {}, "hunter2"},
                               {"x-kde-passwordManagerHint", {}, test.hint}}));
        ASSERT_TRUE(waitUntil([&] { return pasteboard_->changeCount() > before; }));
        EXPECT_EQ(readOrFail().items, test.items);
    }
}

TEST_F(WaylandPasteboardTest, ACopyRacingOurWriteIsCountedWhicheverLandsFirst) {
    RawOwner owner(sway_);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const int64_t before = pasteboard_->changeCount();
        ASSERT_TRUE(owner.own({{"text/html", {}, "<p>theirs</p>"}}));
        pasteboard_->write({item({{Types::plainText, "ours"}})});
        EXPECT_TRUE(waitUntil([&] { return pasteboard_->changeCount() >= before + 2; }));
        WlClipboard(sway_).types();
        EXPECT_EQ(pasteboard_->changeCount(), before + 2);
    }
}

TEST_F(WaylandPasteboardTest, AHintThatCannotBeReadIsTakenAsConcealed) {
    WaylandClipboardLimits limits;
    limits.answerTimeout = 300ms;
    std::unique_ptr<WaylandPasteboard> pasteboard = open(limits);
    ASSERT_TRUE(pasteboard);
    const SilentOwner owner(sway_, {"--type", "x-kde-passwordManagerHint", "secret"}, *pasteboard);
    ASSERT_TRUE(owner.owning());
    const QList<PasteboardItem> concealed{PasteboardItem{{Types::concealed}, {}}};
    EXPECT_EQ(readOrFail(pasteboard.get()).items, concealed);
}

TEST(WaylandPasteboardLifetimeTest, ACompositorThatGoesAwayFailsReadsAndWritesWithoutHarm) {
    auto sway = std::make_unique<SwayServer>();
    ASSERT_TRUE(sway->isRunning()) << sway->failure().toStdString();
    Result<std::unique_ptr<WaylandPasteboard>> pasteboard =
        WaylandPasteboard::create(sway->socket().toLocal8Bit());
    ASSERT_TRUE(pasteboard) << pasteboard.error().message.toStdString();
    sway.reset();
    EXPECT_TRUE(waitUntil([&] { return !(*pasteboard)->read(kNoBudget).has_value(); }));
    const int64_t before = (*pasteboard)->changeCount();
    (*pasteboard)->write({item({{Types::plainText, "nowhere"}})});
    EXPECT_EQ((*pasteboard)->changeCount(), before + 1);
}

TEST(WaylandPasteboardLifetimeTest, NoCompositorIsAClearError) {
    Result<std::unique_ptr<WaylandPasteboard>> pasteboard =
        WaylandPasteboard::create("/nonexistent/wayland-socket");
    ASSERT_FALSE(pasteboard);
    EXPECT_TRUE(pasteboard.error().message.contains("cannot connect"));
}

TEST_F(WaylandPasteboardTest, ClearingTheClipboardIsOneChange) {
    wlCopy("something");
    const int64_t before = pasteboard_->changeCount();
    pasteboard_->write({});
    pasteboard_->write({});
    EXPECT_EQ(pasteboard_->changeCount(), before + 2);
    EXPECT_TRUE(WlClipboard(sway_).types().isEmpty());
    wlCopy("after");
    EXPECT_EQ(pasteboard_->changeCount(), before + 3);
}

}  // namespace
