// How transfer time grows with the size of a file: one student upload and one instructor download of answer
// files from 1 to 16 MiB, and a student fetching a 10 MiB question document, each against the bare reference
// for the same bytes measured in the same run (the same wire bytes over HTTPS to a trivial handler, and the
// container and Base64 work the operation cannot avoid).
#include "TBenchReference.h"
#include "TBenchService.h"

#include "net/TAgent_Client_DownloadUploadedFiles.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr int MiB = 1024 * 1024;
constexpr int Repeats = 3;

// Fills the buffer with a deterministic pattern from the index and the seed. For example, seed 1
// gives 7 at i = 0 and 38 at i = 1. The i / 4093 term shifts the pattern every 4093 bytes, and
// different seeds give different contents for each size.
QByteArray Content(int AMiB, int ASeed) {
    QByteArray data(qsizetype(AMiB) * MiB, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 31 + ASeed * 7 + i / 4093) & 0xff);
    return data;
}

// Times the whole agent run, including the reply. On success, the reply's stored record is cloned
// into AStored. AStored is left as it was when the agent reports no upload.
double UploadMs(const QString &ABaseURL, const TDO_UploadedFile_Request &ARequest,
                std::unique_ptr<TDO_UploadedFile> &AStored) {
    QElapsedTimer timer;
    timer.start();
    RunAgent<TAgent_Client_Upload>(
        new TAgent_Client_Upload(ABaseURL, ARequest),
        [&](TAgent_Client_Upload *A) {
            if (A->Upload())
                AStored = A->Upload()->Clone();
        },
        600000);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Asks for a copy of the entry with its file data emptied, so the request names the file without
// carrying it. The timer starts after Create, so only the run is measured. Returns -1 when the
// agent cannot be created, the run fails, or the saved file is missing or differs from AExpected.
double DownloadMs(const QString &ABaseURL, const TDO_UploadedFile &AEntry, const QByteArray &AExpected) {
    QTemporaryDir target;
    QString error;
    TDO_UploadedFiles entries;
    entries.push_back(AEntry.Clone());
    entries.back()->SetFileData(QByteArray());
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(ABaseURL, target.path(), InstructorPassword,
                                                              entries, error);
    if (!agent)
        return -1;
    QString folder;
    QElapsedTimer timer;
    timer.start();
    const auto outcome = RunAgent<TAgent_Client_DownloadUploadedFiles>(
        agent, [&](TAgent_Client_DownloadUploadedFiles *A) { folder = A->Folder(); }, 600000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The downloaded file lies at the agent's folder joined with the entry's target filename.
    QFile f(folder + TAgent_Client_DownloadUploadedFiles::TargetFilename(AEntry));
    return outcome.Success && f.open(QIODevice::ReadOnly) && f.readAll() == AExpected ? ms : -1;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TServiceFixture service;
    TBareServer bare;
    // The bare server uses the service's certificate and key, so both sides do the same TLS work.
    if (!service.Start({QStringLiteral("--max-body-mib"), QStringLiteral("256")}) ||
        !bare.Start(service.CertificatePath(), service.KeyPath())) {
        std::printf("service did not start: %s\n", qPrintable(service.ErrorText()));
        return 1;
    }
    const QList<int> sizes{1, 2, 4, 8, 16};
    QString error;
    auto event = CreateEvent(
        service, TBenchService::EventRequest(QStringLiteral("Sizes bench"), 64, 17 * 1024), &error);
    if (!event) {
        std::printf("no event: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("best of %d; bare = HTTPS exchange of the same bytes + container and Base64 work\n", Repeats);
    std::printf("%6s %12s %10s %8s %14s %10s %8s\n", "MiB", "upload ms", "bare ms", "x bare", "download ms",
                "bare ms", "x bare");
    bool ok = true;
    QList<double> uploadPerMiB, downloadPerMiB;
    int student = 0;
    // For each size, upload is the best of Repeats runs, and each run uses a new student so no
    // upload replaces an earlier one. ok stays true only if every reply carries the data back
    // unchanged.
    for (const int size : sizes) {
        // Starting at 1e18 makes the first measured time become the minimum.
        double upload = 1e18, download = 1e18;
        const QByteArray data = Content(size, size);
        std::unique_ptr<TDO_UploadedFile> stored;
        for (int r = 0; r < Repeats; ++r) {
            auto request = MakeUploadRequest(*event, StudentID(student++), "", "answer.pdf", data);
            std::unique_ptr<TDO_UploadedFile> got;
            upload = std::min(upload, UploadMs(service.BaseURL(), request, got));
            ok = ok && got && got->FileData() == data;
            if (got)
                stored = std::move(got);
        }
        // Downloads run only when some upload returned a record, and they use the last one
        // returned.
        for (int r = 0; r < Repeats && stored; ++r) {
            const double ms = DownloadMs(service.BaseURL(), *stored, data);
            ok = ok && ms > 0;
            download = std::min(download, ms);
        }
        const auto request = MakeUploadRequest(*event, StudentID(0), "", "answer.pdf", data);
        // A reply built from the request gives the wire size of an answer that carries the file
        // back, without another round trip.
        const TDO_UploadedFile reply(request);
        const TBareRecordWork work = MeasureBareRecordWork(data, Repeats);
        const QByteArray wire(TBenchService::WireSize(request), 'q');
        // The bare upload sends request-sized bytes, receives reply-sized bytes, and adds one
        // encode and one decode each for the request and the reply.
        const double bareUpload = BareExchangeMs(bare, wire, TBenchService::WireSize(reply), true, Repeats) +
                                  2 * (work.EncodeMs + work.DecodeMs);
        // A download reads the stored container as it lies; the agent decrypts and decodes the reply.
        const double bareDownload =
            BareExchangeMs(bare, QByteArray(600, 'q'), TBenchService::WireSize(reply), true, Repeats) +
            work.DecodeMs;
        std::printf("%6d %12.1f %10.1f %8.2f %14.1f %10.1f %8.2f\n", size, upload, bareUpload,
                    upload / bareUpload, download, bareDownload, download / bareDownload);
        // Time per MiB for each size. For example, 60 ms at 1 MiB and 800 ms at 16 MiB give 60 and
        // 50, and a 16-against-1 ratio of 0.83.
        uploadPerMiB << upload / size;
        downloadPerMiB << download / size;
    }
    std::printf("time per MiB, 16 MiB against 1 MiB (linear: 1.00 or less): upload %.2f, download %.2f\n",
                uploadPerMiB.last() / uploadPerMiB.first(), downloadPerMiB.last() / downloadPerMiB.first());

    // A student fetching the question: a 10 MiB document inside the event.
    TDO_Event_Request questionEvent = TBenchService::EventRequest(QStringLiteral("Question bench"), 1, 1000);
    const QByteArray question = Content(10, 99);
    questionEvent.Covid19().SetResourceFileData(question);
    auto withQuestion = CreateEvent(service, questionEvent, &error);
    if (!withQuestion) {
        std::printf("no event with a question: %s\n", qPrintable(error));
        return 1;
    }
    TDO_Event_Request fetch;
    // This action asks for the resources too, so the reply carries the 10 MiB document.
    fetch.SetAction(TDO_Event_Request::raFetchForStudent_IncludeResources);
    fetch.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    fetch.SetID(withQuestion->ID());
    fetch.SetStudentID(StudentID(0));
    fetch.SetStudentProtectedInfo(QStringLiteral("1234"));
    double fetchMs = 1e18;
    // The wire size of the last returned event becomes the reply size of the bare fetch.
    qsizetype replyBytes = 0;
    for (int r = 0; r < Repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        RunAgent<TAgent_Client_Event>(
            new TAgent_Client_Event(service.BaseURL(), fetch),
            [&](TAgent_Client_Event *A) {
                // ok requires the fetched document to equal the one stored with the event.
                ok = ok && A->Event() && A->Event()->Covid19().ResourceFileData() == question;
                if (A->Event())
                    replyBytes = TBenchService::WireSize(*A->Event());
            },
            600000);
        fetchMs = std::min(fetchMs, double(timer.nsecsElapsed()) / 1e6);
    }
    const TBareRecordWork questionWork = MeasureBareRecordWork(question, Repeats);
    // The service writes the reply, the agent reads it.
    const double bareFetch =
        BareExchangeMs(bare, QByteArray(TBenchService::WireSize(fetch), 'q'), replyBytes, true, Repeats) +
        questionWork.EncodeMs + questionWork.DecodeMs;
    // The target is met when the best fetch takes no more than three times the bare fetch.
    std::printf("10 MiB question fetched by a student: %.1f ms, bare %.1f ms, x%.2f (target <= 3x %s)\n",
                fetchMs, bareFetch, fetchMs / bareFetch, fetchMs <= 3 * bareFetch ? "met" : "NOT met");
    std::printf("%s\n",
                ok ? "all transfers complete and unchanged" : "FAILED: a transfer was lost or changed");
    return ok ? 0 : 1;
}
