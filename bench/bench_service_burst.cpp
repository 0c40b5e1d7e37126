// A deadline burst against the local service: many students send an answer (1 MiB unless told) at the same
// moment (each on its own connection, all released together); the wall time until every one is answered, the
// replies by status, and the service's peak resident memory. The uploads name an event that does not exist,
// so each body is read and decrypted whole and refused with 404 without filling the data folder. Loopback
// only. Usage: bench_service_burst [service-executable [connections [answer-MiB [service arguments...]]]]
// (default: the service built with the tests, 200 connections, 1 MiB), so an older build can be measured
// the same way.
#include "TBenchSupport.h"
#include "TServiceFixture.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDO_UploadedFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Processor time a process has used so far (user and system), in seconds.
double CpuSeconds(qint64 APid) {
    QFile File(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!File.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Stat = File.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
    return (Fields.value(11).toDouble() + Fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication App(argc, argv);
    // A connection the service closed (when it is stopped, say) fails the write that finds it so.
    std::signal(SIGPIPE, SIG_IGN);
    const QString Exe = argc > 1 ? QString::fromLocal8Bit(argv[1]) : TServiceFixture::ServiceExecutable();
    const int Connections = argc > 2 ? QByteArray(argv[2]).toInt() : 200;
    const int AnswerMiB = argc > 3 ? QByteArray(argv[3]).toInt() : 1;
    QStringList Extra;
    for (int i = 4; i < argc; ++i)
        Extra << QString::fromLocal8Bit(argv[i]);

    QTemporaryDir Dir;
    QProcess Service;
    Service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Service.start(Exe, QStringList{QStringLiteral("--data"), Dir.path(), QStringLiteral("--port"),
                                   QStringLiteral("0")} +
                           Extra);
    QByteArray Out;
    int Port = 0;
    QElapsedTimer Wait;
    Wait.start();
    while (Port == 0 && Wait.elapsed() < 20000 && Service.state() != QProcess::NotRunning) {
        Service.waitForReadyRead(200);
        Out += Service.readAllStandardOutput();
        const auto Match = QRegularExpression(QStringLiteral("listening on https://[^:]+:(\\d+)"))
                               .match(QString::fromUtf8(Out));
        if (Match.hasMatch())
            Port = Match.captured(1).toInt();
    }
    if (Port == 0)
        return std::puts("service did not start"), 1;
    // The service's stdout carries a line per request: read it away so a full pipe never holds it up.
    QObject::connect(&Service, &QProcess::readyReadStandardOutput, &Service,
                     [&Service] { Service.readAllStandardOutput(); });

    TDO_UploadedFile_Request Upload;
    Upload.SetAction(TDO_UploadedFile_Request::ufaSubmit);
    Upload.SetClientVersion(QStringLiteral("1.0.0.1"));
    Upload.SetEventID(QStringLiteral("NOSUCH"));
    Upload.SetStudentID(QStringLiteral("s"));
    Upload.SetProtectedInfo(QStringLiteral("1234"));
    Upload.SetFilename(QStringLiteral("answer.pdf"));
    Upload.SetFileData(QByteArray(qMax(1, AnswerMiB) * 1024 * 1024, 'a'));
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Upload.SaveTo_Stream(&Buffer, TzovCryptoTool::NetworkStartCode());
    const std::string Body = Buffer.data().toStdString();

    const double RssBefore = StatusKiB("VmRSS:", Service.processId()) / 1024.0;
    const double CpuBefore = CpuSeconds(Service.processId());
    std::mutex Lock;
    std::condition_variable Go;
    bool Started = false;
    QMap<int, int> Statuses;
    std::vector<std::thread> Clients;
    for (int i = 0; i < Connections; ++i)
        Clients.emplace_back([&] {
            httplib::SSLClient Client("127.0.0.1", Port);
            Client.enable_server_certificate_verification(false);
            Client.set_connection_timeout(60, 0);
            Client.set_read_timeout(120, 0);
            Client.set_write_timeout(120, 0);
            {
                std::unique_lock<std::mutex> Guard(Lock);
                Go.wait(Guard, [&] { return Started; });
            }
            const auto Result = Client.Post("/v1/event/upload", Body, "application/octet-stream");
            std::lock_guard<std::mutex> Guard(Lock);
            ++Statuses[Result ? Result->status : 0];
        });
    QElapsedTimer Timer;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Started = true;
        Timer.start();
    }
    Go.notify_all();
    for (std::thread &Client : Clients)
        Client.join();
    const qint64 Elapsed = Timer.elapsed();
    QString Replies;
    for (auto It = Statuses.cbegin(); It != Statuses.cend(); ++It)
        Replies += QStringLiteral(" %1 x%2")
                       .arg(It.key() ? QString::number(It.key()) : QStringLiteral("failed"))
                       .arg(It.value());
    std::printf(
        "service: %s\n%d simultaneous uploads of %.2f MiB: %lld ms; replies:%s; service resident %.0f MiB "
        "before, peak %.0f MiB; service processor time %.2f s\n",
        qPrintable(Exe), Connections, double(Body.size()) / (1024 * 1024), Elapsed, qPrintable(Replies),
        RssBefore, StatusKiB("VmHWM:", Service.processId()) / 1024.0,
        CpuSeconds(Service.processId()) - CpuBefore);
    Service.terminate();
    Service.waitForFinished(10000);
    return 0;
}
