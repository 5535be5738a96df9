/*
 * Serves one fixed HTTP reply on a free port of 127.0.0.1. Each accepted socket's readyRead goes
 * to serve, which collects bytes until the headers end and counts the request. Unless silent, it
 * then answers with the set status and body and closes the connection.
 */
#include "app/preferences/FeedServer.h"

#include <QTcpSocket>
#include <stdexcept>

FeedServer::FeedServer() {
    if (!server_.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Parenting each socket to the server deletes it with the server, so no socket
            // outlives the object.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl FeedServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server_.serverPort()));
}

void FeedServer::serve(QTcpSocket* socket) {
    // Reads can split a request, so the bytes so far are kept in a dynamic property on the socket
    // until the blank line ending the headers arrives; a request body is not waited for.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) {
        return;
    }
    // Clearing the buffer lets a later request on the same socket start fresh.
    socket->setProperty("request", QByteArray());
    ++requests_;
    if (silent_) {
        return;
    }
    socket->write("HTTP/1.1 " + status_ + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
    socket->disconnectFromHost();
}
