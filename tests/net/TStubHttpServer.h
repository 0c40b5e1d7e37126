// A tiny plain-HTTP server on loopback for the agents' failure paths: canned replies by path prefix.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class TStubHttpServer : public QTcpServer {
public:
    // A default reply is 200 OK with an empty body.
    struct TReply {
        int Status = 200;
        QByteArray Reason = "OK";
        QByteArray Body;
        bool Hang = false;     // accept the request and never answer
        bool NoLength = false; // no Content-Length: the body ends when the connection closes
    };

    // Port 0 lets the system pick a free loopback port, which BaseURL reads back.
    TStubHttpServer() { listen(QHostAddress::LocalHost, 0); }

    QString BaseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // The longest matching prefix wins.
    void SetReply(const QByteArray &APathPrefix, const TReply &AReply) { FReplies[APathPrefix] = AReply; }
    // More header lines (each ending in CR LF) for the replies to paths with this prefix.
    void SetHeaders(const QByteArray &APathPrefix, const QByteArray &ALines) {
        // Unlike replies, where one prefix wins, every matching header prefix adds its lines, in
        // the key order of the map.
        FHeaders[APathPrefix] = ALines;
    }
    // Answers every request when set: given the path and the body.
    void SetHandler(const std::function<TReply(const QByteArray &, const QByteArray &)> &AHandler) {
        // The handler's reply replaces whatever a prefix reply matched, Hang included.
        FHandler = AHandler;
    }
    QList<QByteArray> Paths() const { return FPaths; }
    QList<QByteArray> Bodies() const { return FBodies; }
    // Connections accepted so far.
    int Connections() const { return FConnections; }

protected:
    // Each socket is a child of the server and deletes itself once disconnected.
    void incomingConnection(qintptr AHandle) override {
        ++FConnections;
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(AHandle);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void Serve(QTcpSocket *ASocket) {
        QByteArray &buffer = FBuffers[ASocket];
        buffer += ASocket->readAll();
        // Data is gathered per socket until the blank line that ends the headers has arrived.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The request waits until the whole body has arrived.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // This is the second token of the request line, for example "/x" from "POST /x HTTP/1.1".
        const QByteArray path = head.split(' ').value(1);
        FPaths.append(path);
        FBodies.append(buffer.mid(headerEnd + 4, length));
        // The served request is removed from the buffer, leaving any bytes that follow it.
        buffer.remove(0, headerEnd + 4 + length);

        // With no matching prefix the reply is 404. An empty prefix matches every path, because
        // its length 0 exceeds the starting -1.
        TReply reply;
        reply.Status = 404;
        reply.Reason = "Not Found";
        qsizetype best = -1;
        for (auto it = FReplies.cbegin(); it != FReplies.cend(); ++it)
            if (path.startsWith(it.key()) && it.key().size() > best) {
                best = it.key().size();
                reply = it.value();
            }
        if (FHandler)
            reply = FHandler(path, FBodies.last());
        // A hung request is still recorded in Paths and Bodies, and its connection stays open.
        if (reply.Hang)
            return;
        QByteArray headers;
        for (auto it = FHeaders.cbegin(); it != FHeaders.cend(); ++it)
            if (path.startsWith(it.key()))
                headers += it.value();
        // Without a Content-Length header the connection is closed after the write, so the client
        // reads the body until the close.
        const QByteArray framing = reply.NoLength
                                       ? QByteArray("Connection: close")
                                       : "Content-Length: " + QByteArray::number(reply.Body.size());
        ASocket->write("HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + reply.Reason +
                       "\r\nContent-Type: application/octet-stream\r\n" + headers + framing + "\r\n\r\n" +
                       reply.Body);
        if (reply.NoLength)
            ASocket->disconnectFromHost();
    }

    std::function<TReply(const QByteArray &, const QByteArray &)> FHandler;
    QMap<QByteArray, TReply> FReplies;
    QMap<QByteArray, QByteArray> FHeaders;
    // FBuffers holds the partial request bytes of each socket.
    QMap<QTcpSocket *, QByteArray> FBuffers;
    QList<QByteArray> FPaths;
    QList<QByteArray> FBodies;
    int FConnections = 0;
};
