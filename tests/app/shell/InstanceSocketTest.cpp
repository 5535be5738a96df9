#include "app/shell/InstanceServer.h"
#include "app/shell/InstanceSocket.h"
#include "support/EnvironmentGuard.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <future>
#include <thread>

namespace {

// Runs `work` on another thread while this thread's event loop serves the socket.
template <typename Work>
auto whileServing(Work work) {
    auto result = std::async(std::launch::async, work);
    EXPECT_TRUE(waitUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

// Sends raw `bytes` to the socket in `folder` and returns the answer line.
QByteArray sendRaw(const QString& folder, const QByteArray& bytes) {
    const QByteArray path = QFile::encodeName(InstanceSocket::socketPath(folder));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, got);
    }
    ::close(fd);
    return answer;
}

TEST(InstanceMessageTest, HeadersAreAcceptedOnlyWhenTheyAreOursAndWithinBounds) {
    const QByteArray good = InstanceMessage{InstanceMessage::Kind::urls, "abc"}.encode();
    ASSERT_EQ(good.size(), InstanceMessage::headerBytes + 3);
    const auto parsed = InstanceMessage::parseHeader(good.left(InstanceMessage::headerBytes));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->first, InstanceMessage::Kind::urls);
    EXPECT_EQ(parsed->second, 3);

    QByteArray unknownKind = good.left(InstanceMessage::headerBytes);
    unknownKind[4] = 9;
    QByteArray tooLong = good.left(InstanceMessage::headerBytes);
    tooLong[5] = char(0x7f);
    const QByteArray rejected[] = {"XXXX\x01\0\0\0\0", unknownKind, tooLong,
                                   good.left(InstanceMessage::headerBytes - 1)};
    for (const QByteArray& header : rejected) {
        EXPECT_FALSE(InstanceMessage::parseHeader(header).has_value()) << header.toHex().data();
    }
    EXPECT_EQ(InstanceMessage::urls({"brimwell://show", "x://y"}).urlList(),
              (QStringList{"brimwell://show", "x://y"}));
}

TEST(InstanceSocketTest, TheFolderIsPrivateAndNeverALink) {
    QTemporaryDir runtime;
    const EnvironmentGuard guard("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString folder = runtime.path() + "/brimwell";

    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    const Result<QString> opened = InstanceSocket::folder();
    ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
    EXPECT_EQ(*opened, folder);
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_FALSE(InstanceSocket::folder().has_value());
}

TEST(InstanceServerTest, OneProcessHoldsTheInstanceAndAnswersMessagesInBounds) {
    QTemporaryDir folder;
    InstanceServer first(folder.path());
    ASSERT_EQ(first.claim(), Result<bool>(true));
    InstanceServer second(folder.path());
    EXPECT_EQ(second.claim(), Result<bool>(false));

    // Nobody listens yet: the caller may start the app itself.
    const Result<void> early = InstanceSocket::send(folder.path(), {});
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
    EXPECT_EQ(refused.error(),
              Error("cannot show", ErrorDomain::instance, InstanceSocket::kFailed));
    EXPECT_EQ(received, (QList<InstanceMessage>{urls, {InstanceMessage::Kind::show, {}}}));

    const QByteArray extra = InstanceMessage{InstanceMessage::Kind::toggle, {}}.encode() + "x";
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), extra); }),
              "error not a Brimwell request\n");
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), "GET / HTTP/1.0\r\n\r\n"); }),
              "error not a Brimwell request\n");
    // A message cut short is never handed on.
    EXPECT_EQ(whileServing([&] { return sendRaw(folder.path(), urls.encode().chopped(2)); }), "");
    EXPECT_EQ(received.size(), 2);
}

TEST(InstanceServerTest, AStaleSocketFileIsReplaced) {
    QTemporaryDir folder;
    QFile stale(InstanceSocket::socketPath(folder.path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceServer server(folder.path());
    ASSERT_EQ(server.claim(), Result<bool>(true));
    ASSERT_TRUE(server.listen().has_value());
    server.setHandler([](const InstanceMessage&) -> Result<void> { return {}; });
    EXPECT_TRUE(whileServing([&] { return InstanceSocket::send(folder.path(), {}); }));
}

}  // namespace
