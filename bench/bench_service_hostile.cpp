// The local service under hostile clients: peak memory for an over-long chunked body and for an upload over
// its event's limit, the wait of a normal request while silent connections are open, and memory after a
// thousand requests naming 60,000-character event codes. Loopback only; every scenario is bounded in size and
// time. Usage: bench_service_hostile [service-executable]   (default: the service built with the tests), so
// an older build can be measured the same way for comparison.
#include "TBenchSupport.h"
#include "TServiceFixture.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"
#include "util/TDateTime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;

struct TService {
    QTemporaryDir Dir;
    QProcess Process;
    quint16 Port = 0;

    bool Start(const QString &AExe) {
        Process.setProcessChannelMode(QProcess::SeparateChannels);
        Process.start(AExe,
                      {QStringLiteral("--data"), Dir.path(), QStringLiteral("--port"), QStringLiteral("0")});
        QElapsedTimer Timer;
        Timer.start();
        QByteArray Out;
        // Polls for up to 20 s in 200 ms waits. Output is appended before matching because the
        // line can arrive split across reads. Returns false if no line matches in that time.
        while (Timer.elapsed() < 20000) {
            Process.waitForReadyRead(200);
            Out += Process.readAllStandardOutput();
            const auto Match = QRegularExpression(QStringLiteral("listening on https://[^:]+:(\\d+)"))
                                   .match(QString::fromUtf8(Out));
            if (Match.hasMatch()) {
                Port = quint16(Match.captured(1).toInt());
                return true;
            }
        }
        return false;
    }
    // Terminates the service, kills it if it has not ended within 5 s, then waits up to 2 s more.
    // The body runs before the members are destroyed (Process first, then Dir), so the process is
    // stopped before its data folder is removed.
    ~TService() {
        Process.terminate();
        if (!Process.waitForFinished(5000))
            Process.kill();
        Process.waitForFinished(2000);
    }
    // "VmHWM:" (peak) or "VmRSS:" (now) of the service, in MiB.
    double Memory(const char *AField) const {
        // A negative reading becomes -1; otherwise KiB are divided by 1024, so 65536 KiB is
        // printed as 64 MiB.
        const qint64 kib = StatusKiB(AField, Process.processId());
        return kib < 0 ? -1 : kib / 1024.0;
    }
    // Through the service program's import of the one-file-per-record layout, which works while it runs.
    bool Seed(const QString &AExe, const TDO_Event &AEvent) const {
        // Writes the event into a separate staging folder under events/, encrypted with the
        // network start code. A second run of the same executable then imports it into this
        // service's data folder. Success needs that run to exit with 0 within 60 s. The staging
        // folder disappears when Seed returns.
        QTemporaryDir Staging;
        const QString Path =
            Staging.path() + QStringLiteral("/events/") + AEvent.RecommendedStorageFilename();
        // The staging folder starts empty, so events/ is created before the file is saved into it.
        QDir().mkpath(QFileInfo(Path).absolutePath());
        if (!AEvent.SaveTo_File(Path, TzovCryptoTool::NetworkStartCode()))
            return false;
        QProcess Import;
        Import.start(AExe,
                     {QStringLiteral("--data"), Dir.path(), QStringLiteral("--import"), Staging.path()});
        return Import.waitForFinished(60000) && Import.exitCode() == 0;
    }
};

// Peer verification is off, so the service's certificate is accepted as it is. The result of
// waitForEncrypted is not checked here, so callers test isEncrypted themselves. The handshake may
// take up to 40 s.
std::unique_ptr<QSslSocket> Connect(quint16 APort) {
    auto Socket = std::make_unique<QSslSocket>();
    Socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    Socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), APort);
    Socket->waitForEncrypted(40000);
    return Socket;
}

// Sends a request (and, when AChunkTotal > 0, a chunked body of that size, stopping when the service answers
// or closes); the status line of the answer, or an empty text.
QByteArray Exchange(quint16 APort, const QByteArray &AHead, const QByteArray &ABody, qint64 AChunkTotal = 0) {
    auto Socket = Connect(APort);
    // Without a finished TLS handshake nothing is sent, and the result is empty.
    if (!Socket->isEncrypted())
        return QByteArray();
    Socket->write(AHead);
    Socket->write(ABody);
    // Head and body are flushed completely before any chunk, so the service sees the whole header
    // first.
    while (Socket->bytesToWrite() > 0 && Socket->waitForBytesWritten(10000)) {
    }
    // Each pass sends one 1 MiB chunk framed as hex size, CRLF, data, CRLF; 1048576 is written as
    // "100000". The loop stops once the service has sent anything or the connection is no longer
    // connected, so a 512 MiB total is up to 512 chunks but usually ends at the service's answer.
    const QByteArray Chunk(MiB, 'z');
    for (qint64 Sent = 0; Sent < AChunkTotal && Socket->bytesAvailable() == 0 &&
                          Socket->state() == QAbstractSocket::ConnectedState;
         Sent += Chunk.size()) {
        Socket->write(QByteArray::number(Chunk.size(), 16) + "\r\n" + Chunk + "\r\n");
        while (Socket->bytesToWrite() > 0 && Socket->waitForBytesWritten(5000)) {
        }
        // The 1 ms wait lets an answer that has already arrived show up in bytesAvailable before
        // the next chunk is sent.
        Socket->waitForReadyRead(1);
    }
    // The zero-length terminating chunk goes out only when every chunk was sent, nothing was
    // answered and the connection is still open.
    if (AChunkTotal > 0 && Socket->state() == QAbstractSocket::ConnectedState &&
        Socket->bytesAvailable() == 0)
        Socket->write("0\r\n\r\n");
    QByteArray Answer = Socket->readAll();
    QElapsedTimer Timer;
    Timer.start();
    // Waits up to 60 s, in 1 s steps, until a CRLF ends the status line or the connection drops.
    while (!Answer.contains("\r\n") && Timer.elapsed() < 60000 &&
           Socket->state() == QAbstractSocket::ConnectedState) {
        Socket->waitForReadyRead(1000);
        Answer += Socket->readAll();
    }
    // When nothing came back, the socket's error text is returned instead, so the printed result
    // names what went wrong.
    if (Answer.isEmpty())
        return Socket->errorString().toUtf8();
    return Answer.left(Answer.indexOf("\r\n"));
}

// Frames the body with Content-Length and Connection: close; the whole body goes out in one write
// before the answer is read.
QByteArray Post(quint16 APort, const char *APath, const QByteArray &ABody) {
    return Exchange(APort,
                    QByteArray("POST ") + APath +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Content-Type: application/octet-stream\r\nContent-Length: " +
                        QByteArray::number(ABody.size()) + "\r\n\r\n",
                    ABody);
}

// Serializes the record into memory with the same network start code used for seeding, which gives
// the request body a client would send.
QByteArray Encrypted(const TDOX_BaseQuenmark &ARecord) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    ARecord.SaveTo_Stream(&Buffer, TzovCryptoTool::NetworkStartCode());
    return Buffer.data();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication App(argc, argv);
    const QString Exe = argc > 1 ? QString::fromLocal8Bit(argv[1]) : TServiceFixture::ServiceExecutable();
    std::printf("service: %s\n", qPrintable(Exe));

    {
        // Each scenario gets its own service process, so peak resident memory (VmHWM) starts fresh
        // for every measurement.
        TService Service;
        if (!Service.Start(Exe))
            return std::puts("service did not start"), 1;
        const double Before = Service.Memory("VmHWM:");
        const QByteArray Status =
            Exchange(Service.Port,
                     "POST /v1/event HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                     "Content-Type: application/octet-stream\r\n\r\n",
                     QByteArray(), 512 * MiB);
        std::printf(
            "chunked body of up to 512 MiB (limit 64 MiB): \"%s\", peak resident %.0f MiB (%.0f at start)\n",
            Status.constData(), Service.Memory("VmHWM:"), Before);
    }
    {
        TService Service;
        if (!Service.Start(Exe))
            return std::puts("service did not start"), 1;
        const TDateTime Now = TClock::NowUTC();
        TDO_Event Event;
        Event.SetID(QStringLiteral("BIG234"));
        Event.SetName(QStringLiteral("Limit 1 KB"));
        Event.SetPassword(QStringLiteral("pw"));
        Event.Covid19().SetResourceFilename(QStringLiteral("q.pdf"));
        Event.Covid19().SetResourceFileData("%PDF");
        // The availability window runs from five minutes ago to one day ahead, so the event is
        // open when the upload arrives.
        Event.Covid19().SetAvailabilityStartUTC(Now.AddMinutes(-5));
        Event.Covid19().SetAvailabilityStopUTC(Now.AddDays(1));
        Event.Covid19().SetUploadFileExtenstions({QStringLiteral(".pdf")});
        Event.Covid19().SetUploadKilobyteLimit(1);
        Event.Covid19().SetUploadCountLimit(3);
        if (!Service.Seed(Exe, Event))
            return std::puts("event could not be seeded"), 1;
        TDO_UploadedFile_Request Upload;
        Upload.SetAction(TDO_UploadedFile_Request::ufaSubmit);
        Upload.SetClientVersion(QStringLiteral("1.0.0.1"));
        Upload.SetEventID(Event.ID());
        Upload.SetStudentID(QStringLiteral("s"));
        Upload.SetProtectedInfo(QStringLiteral("1234"));
        Upload.SetFilename(QStringLiteral("a.pdf"));
        // The body is encoded from a 44 MiB file, and the event allows 1 KB. The printed body size
        // is taken from the encoded bytes, so it includes the container.
        Upload.SetFileData(QByteArray(44 * MiB, 'u'));
        const QByteArray Body = Encrypted(Upload);
        Upload.SetFileData(QByteArray());
        const double Before = Service.Memory("VmHWM:");
        QElapsedTimer Timer;
        Timer.start();
        const QByteArray Status = Post(Service.Port, "/v1/event/upload", Body);
        std::printf(
            "44 MiB answer (%.1f MiB body) to an event limited to 1 KB: \"%s\" in %lld ms, peak resident "
            "%.0f MiB (%.0f at start)\n",
            double(Body.size()) / MiB, Status.constData(), Timer.elapsed(), Service.Memory("VmHWM:"), Before);
    }
    {
        TService Service;
        if (!Service.Start(Exe))
            return std::puts("service did not start"), 1;
        // Twenty plain TCP connections that never start TLS and never send anything; the printout
        // compares them with 16 base workers.
        constexpr int Silent = 20;
        std::vector<std::unique_ptr<QTcpSocket>> Sockets;
        for (int i = 0; i < Silent; ++i) {
            Sockets.push_back(std::make_unique<QTcpSocket>());
            Sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), Service.Port);
            Sockets.back()->waitForConnected(5000);
        }
        // Pauses 300 ms so the silent connections are in place before timing starts.
        QThread::msleep(300);
        QElapsedTimer Timer;
        Timer.start();
        // The measured time includes the new connection and its TLS handshake, because Exchange
        // connects itself.
        const QByteArray Status =
            Exchange(Service.Port,
                     "GET /v1/client/check_version/1.0.0.1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Connection: close\r\n\r\n",
                     QByteArray());
        std::printf(
            "normal request while %d connections stay silent (16 base workers): \"%s\" after %lld ms\n",
            Silent, Status.constData(), Timer.elapsed());
    }
    {
        TService Service;
        if (!Service.Start(Exe))
            return std::puts("service did not start"), 1;
        // VmRSS is current, not peak, resident memory, so comparing before and after shows what
        // the service still holds after the 1000 fetches.
        const double Before = Service.Memory("VmRSS:");
        constexpr int Requests = 1000;
        QElapsedTimer Timer;
        Timer.start();
        QByteArray Status;
        for (int i = 0; i < Requests; ++i) {
            TDO_Event_Request Fetch;
            Fetch.SetAction(TDO_Event_Request::raFetch);
            Fetch.SetClientVersion(QStringLiteral("1.0.0.1"));
            // Pads the decimal index with 'Q' to 60,000 characters, so each code is distinct. For
            // example, i = 7 gives "7" followed by 59,999 Qs.
            Fetch.SetID(QString::number(i).leftJustified(60000, QLatin1Char('Q')));
            Fetch.SetPassword(QStringLiteral("pw"));
            // Each fetch opens its own connection; only the last status line is kept for printing.
            Status = Post(Service.Port, "/v1/event", Encrypted(Fetch));
        }
        std::printf("%d fetches naming distinct 60,000-character codes: last \"%s\", %lld ms, resident %.0f "
                    "-> %.0f MiB\n",
                    Requests, Status.constData(), Timer.elapsed(), Before, Service.Memory("VmRSS:"));
    }
    return 0;
}
