// Fifty students uploading a 1 MiB answer each one after another, then fifty others at the same moment, to
// the local service: every file stored once, under its own student, with its own content. One upload is
// compared with the bare reference (the same wire bytes over a fresh HTTPS connection to a trivial handler,
// and the container and Base64 work of the request and of the reply, which carries the file back), the
// simultaneous round with the sequential one divided by the number of cores.
#include "TBenchReference.h"
#include "TBenchService.h"

#include "net/TAgent_Client_DownloadUploadedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr int Students = 50;
constexpr int MiB = 1024 * 1024;

// One MiB of a single letter chosen by (index + round) % 26, with the first 32 bytes replaced by a
// padded label. Round 2, student 3 gives 'F' and starts with "round 2 student 3". Every file in a
// round differs from the others, and the labels differ across rounds.
QByteArray Answer(int ARound, int AIndex) {
    QByteArray data(MiB, char('A' + (AIndex + ARound) % 26));
    data.replace(
        0, 32, QStringLiteral("round %1 student %2").arg(ARound).arg(AIndex).toUtf8().leftJustified(32, ' '));
    return data;
}

// Gives, for example, "r2-03" for round 2, student 3. The code checks it in the reply and uses it
// in the downloaded filename.
QString ProtectedInfo(int ARound, int AIndex) {
    return QStringLiteral("r%1-%2").arg(ARound).arg(AIndex, 2, 10, QLatin1Char('0'));
}

// Each round has its own fifty students.
QString Student(int ARound, int AIndex) { return StudentID((ARound - 1) * Students + AIndex); }

struct TRound {
    double Seconds = 0;
    int Stored = 0;
    int Wrong = 0; // a reply naming another student or size
    // Clones of the returned records without their file data; Verify downloads them.
    TDO_UploadedFiles Uploads;
};

// All at once (AConcurrent) or one after the other.
TRound Upload(const QString &ABaseURL, const TDO_Event &AEvent, int ARound, bool AConcurrent) {
    TRound round;
    // pending counts agents still running; the loop quits when it drops to zero.
    int pending = 0;
    QEventLoop loop;
    // The Completed handler is connected before start(). AIndex is captured by value because the
    // lambda's parameter ends with each call; everything else is captured by reference and stays
    // valid while the loop runs.
    auto start = [&](int AIndex) {
        auto request =
            MakeUploadRequest(AEvent, Student(ARound, AIndex), "", "answer.txt", Answer(ARound, AIndex));
        request.SetProtectedInfo(ProtectedInfo(ARound, AIndex));
        auto *agent = new TAgent_Client_Upload(ABaseURL, request);
        QObject::connect(agent, &TAgent_Client_Base::Completed, &loop,
                         [&, AIndex](TAgent_Client_Base *ASender) {
                             auto *a = static_cast<TAgent_Client_Upload *>(ASender);
                             if (a->Success() && a->Upload()) {
                                 ++round.Stored;
                                 // A stored reply counts as wrong when its protected info or
                                 // student differs from what this index sent.
                                 if (a->Upload()->ProtectedInfo() != ProtectedInfo(ARound, AIndex) ||
                                     a->Upload()->StudentID() != Student(ARound, AIndex))
                                     ++round.Wrong;
                                 auto kept = a->Upload()->Clone();
                                 // File data is dropped from the kept clone, so the fifty kept
                                 // records do not hold fifty MiB.
                                 kept->SetFileData(QByteArray());
                                 round.Uploads.push_back(std::move(kept));
                             } else {
                                 std::printf("  %s: %d %s\n", qPrintable(ProtectedInfo(ARound, AIndex)),
                                             a->StatusCode(), qPrintable(a->StatusText()));
                             }
                             // One after another, pending goes from 1 to 0 after each upload and
                             // ends each loop run. At the same moment, the loop ends only after
                             // the fiftieth completion.
                             if (--pending == 0)
                                 loop.quit();
                         });
        ++pending;
        agent->start();
    };
    QElapsedTimer timer;
    timer.start();
    // The timing also covers building each request and starting its agent.
    if (AConcurrent) {
        for (int i = 0; i < Students; ++i)
            start(i);
        loop.exec();
    } else {
        for (int i = 0; i < Students; ++i) {
            start(i);
            loop.exec();
        }
    }
    round.Seconds = timer.elapsed() / 1000.0;
    return round;
}

// Downloads what was stored and compares every file with what its student sent.
int Verify(const QString &ABaseURL, const TRound &ARound, int ARoundNumber) {
    // Returns 0 when the download agent cannot be created. Otherwise it counts students whose
    // file, named student, "_", protected info, "_1_answer.txt", has exactly the bytes Answer
    // gives.
    QTemporaryDir target;
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(ABaseURL, target.path(), InstructorPassword,
                                                              ARound.Uploads, error);
    if (!agent)
        return 0;
    QString folder;
    RunAgent<TAgent_Client_DownloadUploadedFiles>(
        agent, [&](TAgent_Client_DownloadUploadedFiles *A) { folder = A->Folder(); }, 600000);
    int same = 0;
    for (int i = 0; i < Students; ++i) {
        QFile f(folder + Student(ARoundNumber, i) +
                QStringLiteral("_%1_1_answer.txt").arg(ProtectedInfo(ARoundNumber, i)));
        same += f.open(QIODevice::ReadOnly) && f.readAll() == Answer(ARoundNumber, i) ? 1 : 0;
    }
    return same;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TServiceFixture service;
    if (!service.Start()) {
        std::printf("service did not start: %s\n", qPrintable(service.ErrorText()));
        return 1;
    }
    QString error;
    auto event = CreateEvent(
        service, TBenchService::EventRequest(QStringLiteral("Upload bench"), 2 * Students, 1100), &error);
    if (!event) {
        std::printf("no event: %s\n", qPrintable(error));
        return 1;
    }
    // The sequential round runs first with round 1's students, then the concurrent round with
    // round 2's. Both are verified only after both have run.
    const TRound sequential = Upload(service.BaseURL(), *event, 1, false);
    const TRound concurrent = Upload(service.BaseURL(), *event, 2, true);
    const int sequentialSame = Verify(service.BaseURL(), sequential, 1);
    const int concurrentSame = Verify(service.BaseURL(), concurrent, 2);
    std::printf("%-26s %8s %8s %10s %14s\n", "uploads of 1 MiB", "seconds", "stored", "mixed up",
                "content checked");
    std::printf("%-26s %8.2f %8d %10d %14d\n", "50 one after another", sequential.Seconds, sequential.Stored,
                sequential.Wrong, sequentialSame);
    std::printf("%-26s %8.2f %8d %10d %14d\n", "50 at the same moment", concurrent.Seconds, concurrent.Stored,
                concurrent.Wrong, concurrentSame);
    // The bare reference for one upload.
    auto request = MakeUploadRequest(*event, Student(1, 0), "", "answer.txt", Answer(1, 0));
    TDO_UploadedFile reply(request);
    TBareServer bare;
    if (!bare.Start(service.CertificatePath(), service.KeyPath())) {
        std::printf("bare server did not start\n");
        return 1;
    }
    // One exchange on a fresh connection, with the request size going up and the size of the reply
    // carrying the file coming down.
    const double exchangeMs = BareExchangeMs(bare, QByteArray(TBenchService::WireSize(request), 'q'),
                                             TBenchService::WireSize(reply), true);
    const TBareRecordWork work = MeasureBareRecordWork(Answer(1, 0));
    // Adds encode and decode twice, once for the request and once for the reply.
    const double bareMs = exchangeMs + 2 * (work.EncodeMs + work.DecodeMs);
    // For example, 0.5 s for fifty uploads gives 10 ms per upload.
    const double perUpload = 1000.0 * sequential.Seconds / Students;
    const int cores = QThread::idealThreadCount();
    std::printf(
        "bare reference per upload: %.2f ms (HTTPS exchange of %lld bytes up and %lld down on a fresh "
        "connection %.2f, container and Base64 2 x (%.2f to write + %.2f to read))\n",
        bareMs, qint64(TBenchService::WireSize(request)), qint64(TBenchService::WireSize(reply)), exchangeMs,
        work.EncodeMs, work.DecodeMs);
    std::printf("one after another: %.2f ms per upload, x%.2f bare; targets <= 15 ms %s, <= 4x bare %s\n",
                perUpload, perUpload / bareMs, perUpload <= 15 ? "met" : "NOT met",
                perUpload <= 4 * bareMs ? "met" : "NOT met");
    // Compares the concurrent time with the sequential time spread over the cores. For example,
    // 0.8 s on 8 cores gives 0.1 s, so the target is met at 0.2 s or less.
    std::printf("at the same moment: %.2f s for 50 on %d cores, x%.2f of sequential/cores; target <= 2x %s\n",
                concurrent.Seconds, cores, concurrent.Seconds / (sequential.Seconds / cores),
                concurrent.Seconds <= 2 * sequential.Seconds / cores ? "met" : "NOT met");
    // Success needs all fifty stored and matching the sent content in both rounds, and no mixed-up
    // reply in the concurrent round.
    const bool ok = concurrent.Stored == Students && concurrent.Wrong == 0 && concurrentSame == Students &&
                    sequential.Stored == Students && sequentialSame == Students;
    std::printf("%s\n", ok ? "all stored, none lost or mixed up" : "FAILED: lost or mixed-up uploads");
    return ok ? 0 : 1;
}
