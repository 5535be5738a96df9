#pragma once

#include "app/shell/InstanceMessage.h"
#include "core/Error.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

// The running app's end of the instance socket (see InstanceSocket). Being the app is
// decided by a lock held for the life of the process on a file in the private folder, so
// two starts at the same moment never both become the app, and a crashed app's lock goes
// with it; its socket file is then replaced. Connections from other users are closed
// unread, and so is every connection beyond maxConnections being read at once; each
// message is read within a byte bound (see InstanceMessage::maxPayloadBytes) and a time
// bound and answered once. Main thread.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    // Answers one message: success, or the message sent back to the asking process.
    using Handler = std::function<Result<void>(const InstanceMessage&)>;
    // The size cap in bytes of the copies the history records now.
    using CaptureCap = std::function<int64_t()>;

    // How long a peer may take to send its whole message.
    static constexpr std::chrono::milliseconds readTimeout{30'000};
    // Connections read at the same time; one more is closed at once.
    static constexpr size_t maxConnections = 8;

    // Serves the socket in `folder`; each message may be as large as
    // InstanceMessage::maxPayloadBytes of what `captureCap` says when its header arrives.
    InstanceServer(QString folder, CaptureCap captureCap, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Becomes the app: true once this process holds the lock; false when another process
    // holds it (the app runs, or is starting). Needs no event loop.
    Result<bool> claim();

    // Listens on the socket, replacing a crashed app's socket file. After `claim`, with the
    // application object created.
    Result<void> listen();

    // Messages that arrive before a handler is set are answered with an error.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const Result<void>& result);

    // What has arrived on one connection so far.
    struct Incoming {
        QByteArray bytes;
        std::optional<std::pair<InstanceMessage::Kind, int64_t>> header;
    };

    QString folder_;
    CaptureCap captureCap_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    Handler handler_;
    std::unordered_map<QLocalSocket*, Incoming> incoming_;
};
