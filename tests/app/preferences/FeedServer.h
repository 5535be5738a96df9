#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP server on 127.0.0.1 that answers every request with the same status ("200
// OK" unless set) and body, or, when silent, never answers. Runs on the event loop of the thread
// that made it.
class FeedServer : public QObject {
    Q_OBJECT

public:
    FeedServer();

    QUrl url() const;
    void setBody(const QByteArray& body) { body_ = body; }
    // The status code and reason phrase, as in "503 Down for maintenance".
    void setStatus(const QByteArray& status) { status_ = status; }
    void setSilent(bool silent) { silent_ = silent; }
    int requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray body_;
    QByteArray status_ = "200 OK";
    bool silent_ = false;
    int requests_ = 0;
};
