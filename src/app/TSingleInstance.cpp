#include "TSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// What a later start sends; anything else on the socket is ignored.
constexpr char ActivateRequest[] = "activate\n";
constexpr int ConnectMs = 1000;

} // namespace

TSingleInstance::TSingleInstance(const QString &AConfigFolder, QObject *AParent)
    : QObject(AParent), FServerName(ServerName(AConfigFolder)) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const QString &AConfigFolder) {
    // The runtime folder is the user's own (mode 0700), so another user can neither see nor take the name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(QDir(AConfigFolder).absolutePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return folder + QStringLiteral("/tavix-corlan-") + QString::fromLatin1(key);
}

bool TSingleInstance::AskRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(ConnectMs))
        return false;
    socket.write(ActivateRequest);
    socket.flush();
    (void)socket.waitForBytesWritten(ConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool TSingleInstance::Claim() {
    // Two starts at the same moment must not both decide they are first: the check and the listen happen
    // under one lock.
    QLockFile lock(FServerName + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);
    if (AskRunningInstance())
        return false;
    // Nobody answers: a socket file left by a crashed instance must not be in the way of listening.
    QLocalServer::removeServer(FServerName);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer.get(), &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    // Without a socket the program still runs; it only cannot be found by a later start.
    (void)FServer->listen(FServerName);
    if (locked)
        lock.unlock();
    return true;
}

void TSingleInstance::Accept() {
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // One short line is all a later start sends; a peer that sends more is cut off.
            if (socket->canReadLine() || socket->bytesAvailable() >= qint64(sizeof(ActivateRequest))) {
                const QByteArray line = socket->readLine(sizeof(ActivateRequest));
                socket->disconnectFromServer();
                if (line == ActivateRequest)
                    emit Activated();
            }
        });
    }
}
