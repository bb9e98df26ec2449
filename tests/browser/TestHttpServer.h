#pragma once

#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 for the browser tests: fixed pages, a redirect, a 404 and an
// address that never answers.
class TestHttpServer final : public QObject
{
public:
    TestHttpServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool start() { return server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    // Pages by path: their HTML, served with 200.
    QMap<QByteArray, QByteArray> pages;
    // Paths answered with a redirect to another path.
    QMap<QByteArray, QByteArray> redirects;
    // A path whose request is held unanswered.
    QByteArray silent = "/slow";

private:
    void accept()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
        }
    }

    void serve(QTcpSocket& socket)
    {
        QByteArray& request = received[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        received.remove(&socket);
        if (path == silent)
            return;
        QByteArray status = "200 OK";
        QByteArray headers;
        QByteArray body;
        if (redirects.contains(path)) {
            status = "302 Found";
            headers = "Location: " + redirects.value(path) + "\r\n";
        } else if (pages.contains(path)) {
            body = pages.value(path);
        } else {
            status = "404 Not Found";
            body = "<html><head><title>Not Found Here</title></head><body>gone</body></html>";
        }
        socket.write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                     headers + "Content-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
        socket.disconnectFromHost();
    }

    QTcpServer server;
    QMap<QTcpSocket*, QByteArray> received;
};
