// Bulk download of 1 MiB answer files from the local service: time per file and the agent's peak memory for
// 20 and for 200 files, against the bare reference per file (the same wire bytes over a kept HTTPS connection
// to a trivial handler, and the container and Base64 work of writing and reading the record once); the
// 20-file run is the reference for memory, which must not grow with the number of files.
#include "TBenchReference.h"
#include "TBenchService.h"
#include "TBenchSupport.h"

#include "net/TAgent_Client_DownloadUploadedFiles.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr int MiB = 1024 * 1024;

QByteArray Answer(int AIndex) {
    QByteArray data(MiB, char('a' + AIndex % 26));
    data.replace(0, 16, QByteArray::number(AIndex).leftJustified(16, ' '));
    return data;
}

struct TResult {
    double Seconds = 0;
    long PeakDeltaKiB = 0;
    int Files = 0;
    bool Ok = false;
};

// Runs in a fresh process, so its peak resident size is the download's own and not what preparing left
// behind.
int DownloadChild(const QString &ABaseURL, const QString &AEventID, int ACount, const QString &ATarget) {
    TDO_UploadedFiles entries;
    for (int i = 0; i < ACount; ++i) {
        auto entry = std::make_unique<TDO_UploadedFile>();
        entry->SetEventID(AEventID);
        entry->SetStudentID(StudentID(i));
        entry->SetProtectedInfo(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')));
        entries.push_back(std::move(entry));
    }
    QString error;
    auto *agent =
        TAgent_Client_DownloadUploadedFiles::Create(ABaseURL, ATarget, InstructorPassword, entries, error);
    if (!agent)
        return 1;
    const long before = StatusKiB("VmHWM:");
    QString folder;
    QElapsedTimer timer;
    timer.start();
    auto outcome = RunAgent<TAgent_Client_DownloadUploadedFiles>(
        agent, [&](TAgent_Client_DownloadUploadedFiles *A) { folder = A->Folder(); }, 600000);
    const double seconds = timer.elapsed() / 1000.0;
    const long peakDelta = StatusKiB("VmHWM:") - before;
    // The files and the manifest.
    bool ok = outcome.Success && QDir(folder).entryList(QDir::Files).size() == ACount + 1;
    if (!ok)
        std::fprintf(stderr, "download: %s, %d of %d files\n", outcome.Success ? "done" : "failed",
                     int(QDir(folder).entryList(QDir::Files).size()) - 1, ACount);
    for (int i = 0; i < ACount && ok; ++i) {
        QFile f(folder + StudentID(i) + QStringLiteral("_p%1_1_answer.txt").arg(i, 3, 10, QLatin1Char('0')));
        ok = f.open(QIODevice::ReadOnly) && f.readAll() == Answer(i);
        if (!ok)
            std::fprintf(stderr, "download: %s differs\n", qPrintable(f.fileName()));
    }
    QDir(folder).removeRecursively();
    std::printf("%f %ld %d\n", seconds, peakDelta, ok ? 1 : 0);
    return ok ? 0 : 1;
}

TResult Download(const QString &ABaseURL, const QString &AEventID, int ACount, const QString &ATarget) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--download"), ABaseURL, AEventID, QString::number(ACount), ATarget});
    TResult result;
    if (!child.waitForFinished(600000))
        return result;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return result;
    result.Seconds = figures[0].toDouble();
    result.PeakDeltaKiB = figures[1].toLong();
    result.Ok = figures[2] == "1";
    result.Files = result.Ok ? ACount : 0;
    return result;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--download"))
        return DownloadChild(args[2], args[3], args[4].toInt(), args[5]);
    TServiceFixture service;
    if (!service.Start()) {
        std::printf("service did not start: %s\n", qPrintable(service.ErrorText()));
        return 1;
    }
    constexpr int total = 200;
    QString error;
    auto event = CreateEvent(
        service, TBenchService::EventRequest(QStringLiteral("Download bench"), total, 1100), &error);
    if (!event) {
        std::printf("no event: %s\n", qPrintable(error));
        return 1;
    }
    TDO_UploadedFiles uploads;
    QElapsedTimer uploadTimer;
    uploadTimer.start();
    for (int i = 0; i < total; ++i) {
        auto request = MakeUploadRequest(*event, StudentID(i), "", "answer.txt", Answer(i));
        request.SetProtectedInfo(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')));
        std::unique_ptr<TDO_UploadedFile> stored;
        RunAgent<TAgent_Client_Upload>(new TAgent_Client_Upload(service.BaseURL(), request),
                                       [&](TAgent_Client_Upload *A) {
                                           if (A->Upload())
                                               stored = A->Upload()->Clone();
                                       });
        if (!stored) {
            std::printf("upload %d failed\n", i);
            return 1;
        }
        stored->SetFileData(QByteArray());
        uploads.push_back(std::move(stored));
    }
    std::printf("prepared %d answer files of 1 MiB in %.1f s\n", total, uploadTimer.elapsed() / 1000.0);

    // The bare reference for one file: the request and reply as they travel, and the container and Base64
    // work of the record that travels, written once and read once (the service hands out the stored
    // container as it lies; the agent reads it).
    TDO_UploadedFile_Request request(*uploads.front());
    request.SetAction(TDO_UploadedFile_Request::ufaDownload);
    request.SetPassword(InstructorPassword);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    TDO_UploadedFile reply(*uploads.front());
    reply.SetFileData(Answer(0));
    TBareServer bare;
    if (!bare.Start(service.CertificatePath(), service.KeyPath())) {
        std::printf("bare server did not start\n");
        return 1;
    }
    const double exchangeMs = BareExchangeMs(bare, QByteArray(TBenchService::WireSize(request), 'q'),
                                             TBenchService::WireSize(reply), false);
    const TBareRecordWork work = MeasureBareRecordWork(Answer(0));
    const double bareMs = exchangeMs + work.EncodeMs + work.DecodeMs;

    QTemporaryDir target;
    const TResult small = Download(service.BaseURL(), event->ID(), 20, target.path());
    const TResult large = Download(service.BaseURL(), event->ID(), total, target.path());
    std::printf("bare reference per file: %.2f ms (HTTPS exchange of %lld bytes on a kept connection %.2f, "
                "container and Base64 %.2f to write + %.2f to read)\n",
                bareMs, qint64(TBenchService::WireSize(reply)), exchangeMs, work.EncodeMs, work.DecodeMs);
    std::printf("%-10s %8s %12s %10s %14s %6s\n", "files", "seconds", "ms per file", "x bare", "peak +MiB",
                "ok");
    for (const auto &[n, r] : {std::pair{20, small}, std::pair{total, large}})
        std::printf("%-10d %8.2f %12.2f %10.2f %14.1f %6s\n", n, r.Seconds, 1000.0 * r.Seconds / n,
                    1000.0 * r.Seconds / n / bareMs, r.PeakDeltaKiB / 1024.0,
                    r.Ok && r.Files == n ? "yes" : "NO");
    const double perFile = 1000.0 * large.Seconds / total;
    const double memoryRatio = double(large.PeakDeltaKiB) / double(qMax<long>(1, small.PeakDeltaKiB));
    std::printf("ratio 200/20 (reference: the 20-file run): time per file %.2f, peak memory %.2f\n",
                (large.Seconds / total) / (small.Seconds / 20), memoryRatio);
    std::printf("targets for 200 files: <= 10 ms per file %s, <= 4x bare %s, peak memory within 1.1x %s\n",
                perFile <= 10 ? "met" : "NOT met", perFile <= 4 * bareMs ? "met" : "NOT met",
                memoryRatio <= 1.1 ? "met" : "NOT met");
    return small.Ok && large.Ok ? 0 : 1;
}
