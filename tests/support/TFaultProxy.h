// A loopback TLS proxy in front of the local service that loses replies, cuts or stalls connections on
// request, and counts connections and the Idempotency-Key of every request it saw.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <memory>
#include <vector>

class QSslSocket;

// It terminates TLS with the service's own certificate and key and talks TLS to the service, so it sees
// whole HTTP requests. Faults are taken one per request, in the order added; a request with none passes.
// Lives on the thread that made it (the test's), whose event loop must run.
class TServiceFixture;

class TFaultProxy : public QTcpServer {
    Q_OBJECT

public:
    enum TFault {
        fPass,
        fDropReply,  // forwards the whole request, then closes the client's connection at the reply
        fCutRequest, // forwards only Bytes of the request, then closes both sides
        fCutReply,   // passes only Bytes of the reply to the client, then closes both sides
        fStall,      // takes the whole request and never answers nor forwards it
        fBusy,       // answers 503 with Retry-After: Bytes (seconds) itself, forwarding nothing
        // passes the whole reply with one byte of its body inverted: at offset Bytes, or for a negative
        // Bytes that far back from the body's end
        fCorruptReply
    };
    struct TSeen {
        QByteArray Method;
        QByteArray Path;
        QByteArray Key; // the Idempotency-Key header, empty when absent
        TFault Fault = fPass;
    };

    TFaultProxy(int AServicePort, const QString &ACertificatePath, const QString &AKeyPath,
                QObject *AParent = nullptr);
    // In front of a started test service, with its certificate.
    explicit TFaultProxy(const TServiceFixture &AService, QObject *AParent = nullptr);
    ~TFaultProxy() override;

    // Listens on a free loopback port; false when it cannot.
    bool Start();
    QString BaseURL() const;

    void AddFault(TFault AFault, qint64 ABytes = 0);
    void ClearFaults() { FFaults.clear(); }
    // Client connections accepted so far.
    int Connections() const { return FConnections; }
    // Every whole request the proxy read from a client, in order.
    const QList<TSeen> &Seen() const { return FSeen; }
    // Whether requests were seen and every one carried AKey as its Idempotency-Key.
    bool AllCarried(const QString &AKey) const {
        if (FSeen.isEmpty())
            return false;
        for (const TSeen &seen : FSeen)
            if (QString::fromLatin1(seen.Key) != AKey)
                return false;
        return true;
    }
    void ResetCounts();
    // Closes every open connection (ends stalls).
    void CloseAll();

protected:
    void incomingConnection(qintptr ADescriptor) override;

private:
    struct TLink;
    void ClientData(TLink *ALink);
    void ServiceData(TLink *ALink);
    void Close(TLink *ALink);

    int FServicePort;
    QSslCertificate FCertificate;
    QSslKey FKey;
    struct TPending {
        TFault Fault;
        qint64 Bytes;
    };
    QList<TPending> FFaults;
    QList<TSeen> FSeen;
    int FConnections = 0;
    std::vector<std::unique_ptr<TLink>> FLinks;
};
