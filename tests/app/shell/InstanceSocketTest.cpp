/*
 * Tests the single-instance channel: InstanceMessage's framing, where InstanceSocket::folder
 * places the private socket folder, and how InstanceServer claims the instance, listens and
 * answers clients. Server and client share one process. Each client call therefore runs on a
 * worker thread through whileServing, while the test thread's event loop lets the server read and
 * reply. The raw helpers connectTo and sendRaw bypass InstanceSocket::send to feed in malformed,
 * truncated or idle connections. Every server here is claimed, then listened on, then given a
 * handler.
 */
#include "app/cli/ClipTransfer.h"
#include "app/shell/InstanceServer.h"
#include "app/shell/InstanceSocket.h"
#include "core/CapturePolicy.h"
#include "support/EnvironmentGuard.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

// InstanceServer takes the cap as a callable. This one always returns the policy default.
int64_t defaultCaptureCap() {
    return CapturePolicy::defaultMaxBytes;
}

// Runs `work` on another thread while this thread's event loop serves the socket.
template <typename Work>
auto whileServing(Work work) {
    // launch::async starts a real thread. Polling the future with a zero wait keeps waitUntil
    // spinning until the client call finishes.
    auto result = std::async(std::launch::async, work);
    EXPECT_TRUE(waitUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // If waitUntil gave up, get() still blocks until the worker returns, after the failed
    // expectation has been recorded.
    return result.get();
}

// A client socket connected to the socket in `folder`; -1 when none could be.
int connectTo(const QString& folder) {
    const QByteArray path = QFile::encodeName(InstanceSocket::socketPath(folder));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-filled, so the copied path is followed by a NUL when it is shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends raw `bytes` to the socket in `folder` and returns the answer line.
QByteArray sendRaw(const QString& folder, const QByteArray& bytes) {
    const int fd = connectTo(folder);
    if (fd < 0) {
        return "<no connection>";
    }
    (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    char buffer[256];
    // Reads until the server closes. Because the write side was shut down above, a short or
    // malformed request gets its answer or a close instead of leaving the server waiting for more
    // bytes.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, got);
    }
    ::close(fd);
    return answer;
}

TEST(InstanceMessageTest, HeadersAreAcceptedOnlyWhenTheyAreOursAndWithinBounds) {
    // The edits below treat byte 4 as the kind and the bytes from offset 5 as the payload length,
    // which is 3 here.
    const QByteArray good = InstanceMessage{InstanceMessage::Kind::urls, "abc"}.encode();
    ASSERT_EQ(good.size(), InstanceMessage::headerBytes + 3);

    QByteArray unknownKind = good.left(InstanceMessage::headerBytes);
    unknownKind[4] = 9;
    QByteArray tooLong = good.left(InstanceMessage::headerBytes);
    // Setting the length's top byte announces far more than the limit of 3.
    tooLong[5] = char(0x7f);
    const QByteArray rejected[] = {"XXXX\x01\0\0\0\0", unknownKind, tooLong,
                                   good.left(InstanceMessage::headerBytes - 1),
                                   InstanceMessage{InstanceMessage::Kind::urls, "abcd"}.encode()};
    // parseHeader's second argument acts as the largest payload allowed. With 3, the "abcd"
    // message announcing 4 bytes is refused, and the "abc" header below is accepted.
    for (const QByteArray& header : rejected) {
        EXPECT_FALSE(
            InstanceMessage::parseHeader(header.left(InstanceMessage::headerBytes), 3).has_value())
            << header.toHex().data();
    }
    const auto parsed = InstanceMessage::parseHeader(good.left(InstanceMessage::headerBytes), 3);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->first, InstanceMessage::Kind::urls);
    EXPECT_EQ(parsed->second, 3);
    // The cap of recorded copies plus room for the framing, within what 4 bytes can say.
    EXPECT_EQ(InstanceMessage::maxPayloadBytes(1000), 1000 + InstanceMessage::payloadSlackBytes);
    // An unbounded cap is clamped to the largest 32-bit length, 4294967295.
    EXPECT_EQ(InstanceMessage::maxPayloadBytes(std::numeric_limits<int64_t>::max()),
              int64_t(std::numeric_limits<quint32>::max()));
    EXPECT_EQ(InstanceMessage::urls({"brimwell://show", "x://y"}).urlList(),
              (QStringList{"brimwell://show", "x://y"}));
    // A show without a delay carries none. 2.5 and 0.1 compare exactly equal after the round trip,
    // so the delay is not rounded.
    EXPECT_EQ(InstanceMessage::show(std::nullopt).hideAfterSeconds(), std::nullopt);
    EXPECT_EQ(InstanceMessage::show(2.5).hideAfterSeconds(), 2.5);
    EXPECT_EQ(InstanceMessage::show(0.1).hideAfterSeconds(), 0.1);
}

TEST(InstanceSocketTest, TheFolderIsPrivateAndNeverALink) {
    QTemporaryDir runtime;
    const EnvironmentGuard guard("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString folder = runtime.path() + "/brimwell";

    ASSERT_TRUE(QDir().mkpath(folder));
    // In Qt's flag layout, 0x7755 gives group and others read and execute. folder() must take
    // those back, leaving the 0x0077 group and other bits clear.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    const Result<QString> opened = InstanceSocket::folder();
    ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
    EXPECT_EQ(*opened, folder);
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    // Once the folder is replaced by a symbolic link to another directory, folder() fails instead
    // of following it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_FALSE(InstanceSocket::folder().has_value());
}

TEST(InstanceServerTest, OneProcessHoldsTheInstanceAndAnswersMessagesInBounds) {
    QTemporaryDir folder;
    InstanceServer first(folder.path(), defaultCaptureCap);
    // Claiming succeeds once per folder. A second server over the same folder is told false, not
    // given an error.
    ASSERT_EQ(first.claim(), Result<bool>(true));
    InstanceServer second(folder.path(), defaultCaptureCap);
    EXPECT_EQ(second.claim(), Result<bool>(false));

    // Nobody listens yet: the caller may start the app itself.
    const Result<void> early = InstanceSocket::send(folder.path(), {});
    // Between claim and listen, send reports kNoInstance rather than kFailed.
    ASSERT_FALSE(early.has_value());
    EXPECT_EQ(early.error().code, InstanceSocket::kNoInstance);

    ASSERT_TRUE(first.listen().has_value());
    QList<InstanceMessage> received;
    first.setHandler([&](const InstanceMessage& message) -> Result<void> {
        received.append(message);
        if (message.kind == InstanceMessage::Kind::show) {
            return std::unexpected(Error("cannot show"));
        }
        return {};
    });
    const InstanceMessage urls = InstanceMessage::urls({"brimwell://show"});
    EXPECT_TRUE(whileServing([&] { return InstanceSocket::send(folder.path(), urls); }));
    const Result<void> refused = whileServing([&] {
        return InstanceSocket::send(folder.path(), {InstanceMessage::Kind::show, {}});
    });
    ASSERT_FALSE(refused.has_value());
    // A handler's error reaches the client with its message kept, in the instance domain with code
    // kFailed.
    EXPECT_EQ(refused.error(),
              Error("cannot show", ErrorDomain::instance, InstanceSocket::kFailed));
    EXPECT_EQ(received, (QList<InstanceMessage>{urls, {InstanceMessage::Kind::show, {}}}));

    // A valid message followed by one stray byte is refused as a whole.
    const QByteArray extra = InstanceMessage{InstanceMessage::Kind::toggle, {}}.encode() + "x";
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), extra); }),
              "error not a Brimwell request\n");
    // Bytes that are not a framed request get the refusal naming the byte limit, here
    // maxPayloadBytes of the default cap.
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), "GET / HTTP/1.0\r\n\r\n"); }),
              "error not a Brimwell request of at most " +
                  QByteArray::number(InstanceMessage::maxPayloadBytes(defaultCaptureCap())) +
                  " bytes\n");
    // A message cut short is never handed on.
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), urls.encode().chopped(2)); }), "");
    // Only the urls and show messages reached the handler; the three malformed requests added
    // nothing.
    EXPECT_EQ(received.size(), 2);
}

TEST(InstanceSocketTest, WithoutARuntimeFolderThePrivateFolderIsInTheCacheFolder) {
    QTemporaryDir home;
    // With the runtime variable unset, the socket folder must come from the cache fallback.
    const EnvironmentGuard runtime("XDG_RUNTIME_DIR", std::nullopt);
    const EnvironmentGuard homeGuard("HOME", home.path().toUtf8());
    struct Case {
        std::optional<QByteArray> cacheHome;
        QString expected;
    };
    // XDG_CACHE_HOME is used when set. When it is unset, the folder falls back to HOME/.cache.
    const Case cases[] = {
        {home.filePath("cache").toUtf8(), home.filePath("cache/brimwell")},
        {std::nullopt, home.filePath(".cache/brimwell")},
    };
    for (const Case& c : cases) {
        const EnvironmentGuard cache("XDG_CACHE_HOME", c.cacheHome);
        const Result<QString> opened = InstanceSocket::folder();
        ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
        EXPECT_EQ(*opened, c.expected);
        // The fallback folder is made private as well, with no group or other bits.
        EXPECT_EQ(QFileInfo(c.expected).permissions() & 0x0077, 0);
    }

    // A socket address holds 108 bytes: a folder too deep for one is refused by name.
    const QString deep = home.filePath(QString(100, u'c'));
    // The home path, 100 characters, "/brimwell" and the socket's own name together pass the
    // 108-byte limit.
    const EnvironmentGuard cache("XDG_CACHE_HOME", deep.toUtf8());
    const Result<QString> tooLong = InstanceSocket::folder();
    ASSERT_FALSE(tooLong.has_value());
    EXPECT_TRUE(tooLong.error().message.contains(deep + "/brimwell"))
        << tooLong.error().message.toStdString();
    // The refusal comes before anything is created: not even the deep cache folder exists
    // afterwards.
    EXPECT_FALSE(QFileInfo::exists(deep));
}

// A server whose history records copies of up to 1 MiB, serving `folder`.
class BoundedServer {
public:
    // 1 << 20 is 1048576 bytes, the size the restore test below fills exactly.
    static constexpr int64_t kCaptureCap = 1 << 20;

    explicit BoundedServer(const QString& folder) : server_(folder, [] { return kCaptureCap; }) {
        EXPECT_EQ(server_.claim(), Result<bool>(true));
        EXPECT_TRUE(server_.listen().has_value());
        // Every message is recorded and accepted, so tests can compare received with what was
        // sent.
        server_.setHandler([this](const InstanceMessage& message) -> Result<void> {
            received.append(message);
            return {};
        });
    }

    QList<InstanceMessage> received;

private:
    InstanceServer server_;
};

TEST(InstanceServerTest, AnOversizedRequestIsRefusedByItsHeaderAndARestoreAtTheCapIsTaken) {
    QTemporaryDir folder;
    BoundedServer server(folder.path());
    const int64_t most = InstanceMessage::maxPayloadBytes(BoundedServer::kCaptureCap);

    // Only the header is sent: the refusal comes without waiting for the bytes announced.
    QByteArray header = InstanceMessage{InstanceMessage::Kind::restore, {}}.encode();
    // Overwrites the four-byte big-endian length at offset 5 with most + 1, one byte past 1048576
    // + payloadSlackBytes.
    qToBigEndian(quint32(most + 1), header.data() + 5);
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), header); }),
              "error not a Brimwell request of at most " + QByteArray::number(most) + " bytes\n");
    // The handler was never called for the refused header.
    EXPECT_TRUE(server.received.isEmpty());

    // A text clip of exactly the cap. The test relies on payloadSlackBytes covering ClipTransfer's
    // framing, so the restore stays within most and is taken.
    const QList<ContentBlob> clip{
        {"public.utf8-plain-text", QByteArray(BoundedServer::kCaptureCap, 'x'), 0}};
    const InstanceMessage restore{InstanceMessage::Kind::restore, ClipTransfer::encode(clip)};
    EXPECT_TRUE(whileServing([&] { return InstanceSocket::send(folder.path(), restore); }));
    ASSERT_EQ(server.received.size(), 1);
    // The payload comes through ClipTransfer's encode and decode unchanged.
    EXPECT_EQ(ClipTransfer::decode(server.received.front().payload), clip);
}

TEST(InstanceServerTest, AConnectionBeyondTheEightBeingReadIsClosedUnread) {
    QTemporaryDir folder;
    BoundedServer server(folder.path());
    // Eight peers that connect and send nothing hold every place.
    std::vector<int> idle;
    // maxConnections peers connect and stay silent, so the server holds that many connections
    // open.
    for (size_t i = 0; i < InstanceServer::maxConnections; ++i) {
        idle.push_back(connectTo(folder.path()));
        ASSERT_GE(idle.back(), 0);
    }
    const InstanceMessage show{InstanceMessage::Kind::show, {}};
    const Result<void> refused =
        whileServing([&] { return InstanceSocket::send(folder.path(), show); });
    ASSERT_FALSE(refused.has_value());
    // The next client is closed unread, which send reports as kFailed and the handler never sees.
    EXPECT_EQ(refused.error().code, InstanceSocket::kFailed);
    EXPECT_TRUE(server.received.isEmpty());

    for (const int fd : idle) {
        ::close(fd);
    }
    // Once the idle peers are gone, requests are read again.
    EXPECT_TRUE(waitUntil([&] {
        // Retried because the server notices the closed peers only while its event loop runs.
        return whileServing([&] { return InstanceSocket::send(folder.path(), show); }).has_value();
    }));
    EXPECT_EQ(server.received, QList<InstanceMessage>{show});
}

TEST(InstanceServerTest, AStaleSocketFileIsReplaced) {
    QTemporaryDir folder;
    // An ordinary empty file sits at the socket path. Claim and listen must still succeed, and a
    // default message must get through.
    QFile stale(InstanceSocket::socketPath(folder.path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceServer server(folder.path(), defaultCaptureCap);
    ASSERT_EQ(server.claim(), Result<bool>(true));
    ASSERT_TRUE(server.listen().has_value());
    server.setHandler([](const InstanceMessage&) -> Result<void> { return {}; });
    EXPECT_TRUE(whileServing([&] { return InstanceSocket::send(folder.path(), {}); }));
}

}  // namespace
