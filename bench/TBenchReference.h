// The bare reference the transfer benchmarks compare against, measured in the same run on the same machine:
// the same wire bytes over one HTTPS request to a trivial handler of the service's own HTTP server library in
// this process, and the container and Base64 work of a record without the record around it.
#pragma once

#include "crypto/TBase64.h"
#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "net/TNetHTTPClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <httplib.h>
#include <memory>
#include <thread>

// Answers every POST to "/bare" with a reply of the size set beforehand; nothing else.
class TBareServer {
public:
    // The service's own certificate and key, so both handshakes cost the same.
    bool Start(const QString &ACertPath, const QString &AKeyPath) {
        FServer = std::make_unique<httplib::SSLServer>(QFile::encodeName(ACertPath).constData(),
                                                       QFile::encodeName(AKeyPath).constData());
        if (!FServer->is_valid())
            return false;
        FServer->set_tcp_nodelay(true);
        FServer->set_keep_alive_max_count(1000);
        FServer->set_payload_max_length(size_t(256) * 1024 * 1024);
        FServer->Post("/bare", [this](const httplib::Request &, httplib::Response &ARes) {
            ARes.set_content(FReply.data(), FReply.size(), "application/octet-stream");
        });
        FPort = FServer->bind_to_any_port("127.0.0.1");
        if (FPort <= 0)
            return false;
        FThread = std::thread([this] { FServer->listen_after_bind(); });
        return true;
    }
    ~TBareServer() {
        if (FServer)
            FServer->stop();
        if (FThread.joinable())
            FThread.join();
    }
    void SetReplyBytes(qsizetype ASize) { FReply.assign(size_t(ASize), 'r'); }
    QString URL() const { return QStringLiteral("https://127.0.0.1:%1/bare").arg(FPort); }

private:
    std::unique_ptr<httplib::SSLServer> FServer;
    std::thread FThread;
    std::string FReply;
    int FPort = 0;
};

// Best wall time in milliseconds of one POST of ARequest with a reply of AReplyBytes. AFreshConnection gives
// every exchange its own client (and so its own connection and handshake), as each student's upload has;
// otherwise one client carries them all, as a bulk download does.
inline double BareExchangeMs(TBareServer &AServer, const QByteArray &ARequest, qsizetype AReplyBytes,
                             bool AFreshConnection, int ARepeats = 7) {
    AServer.SetReplyBytes(AReplyBytes);
    double best = 1e18;
    auto kept = std::make_unique<TNetHTTPClient>();
    kept->SetAcceptAllCertificates(true);
    kept->Post(AServer.URL(), QByteArray("warm")); // the kept connection is open before timing
    for (int i = 0; i < ARepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TNetHTTPClient> fresh;
        TNetHTTPClient *client = kept.get();
        if (AFreshConnection) {
            fresh = std::make_unique<TNetHTTPClient>();
            fresh->SetAcceptAllCertificates(true);
            client = fresh.get();
        }
        const TNetHTTPResponse reply = client->Post(AServer.URL(), ARequest);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (reply.StatusCode != 200 || reply.Body.size() != AReplyBytes)
            return -1;
        best = std::min(best, ms);
    }
    return best;
}

// The record work one side of an exchange cannot avoid for AData: Base64 lines (the fastest way this program
// has) and the container to send it, the container and Base64 to take it back. Best wall times in
// milliseconds.
struct TBareRecordWork {
    double EncodeMs = 0; // Base64, then encryption
    double DecodeMs = 0; // decryption, then Base64 back
    qsizetype WireBytes = 0;
};

inline TBareRecordWork MeasureBareRecordWork(const QByteArray &AData, int ARepeats = 7) {
    const QString code = TzovCryptoTool::NetworkStartCode();
    TBareRecordWork work;
    work.EncodeMs = work.DecodeMs = 1e18;
    for (int i = 0; i < ARepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        QByteArray base64 = TBase64::EncodeLines(AData);
        QBuffer plainIn(&base64);
        plainIn.open(QIODevice::ReadOnly);
        QByteArray wire;
        QBuffer cipherOut(&wire);
        cipherOut.open(QIODevice::WriteOnly);
        TzovCryptoStreamTool::Encrypt(&plainIn, &cipherOut, code);
        work.EncodeMs = std::min(work.EncodeMs, double(timer.nsecsElapsed()) / 1e6);
        work.WireBytes = wire.size();

        timer.restart();
        QBuffer cipherIn(&wire);
        cipherIn.open(QIODevice::ReadOnly);
        QByteArray plain;
        QBuffer plainOut(&plain);
        plainOut.open(QIODevice::WriteOnly);
        TzovCryptoStreamTool::Decrypt(&cipherIn, &plainOut, code);
        QByteArray back;
        TBase64::Decode(plain.constData(), size_t(plain.size()), back);
        work.DecodeMs = std::min(work.DecodeMs, double(timer.nsecsElapsed()) / 1e6);
        if (back.size() != AData.size())
            return {};
    }
    return work;
}
