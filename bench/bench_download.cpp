// Bulk download of answer files from the local service by the download agent, against curl fetching the same
// stored answers (the same request bytes, over one kept connection) in the same run: wall time, CPU time and
// the agent's peak memory, for a short and a long list (memory must not grow with the number of files).
// Arguments: [files (200)] [MiB per answer (5)] [rounds (3)].
#include "TBenchService.h"
#include "TBenchSupport.h"

#include "crypto/TzovCryptoTool.h"
#include "net/TAgent_Client_DownloadUploadedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr qint64 MiB = 1024 * 1024;

// Each answer is ABytes copies of one letter, picked by the index modulo 26. Its first 16 bytes
// are then replaced by the decimal index padded with spaces, so every file differs and the child
// can compare each one with a freshly built copy. For example, index 27 gives a fill of 'b' and a
// header of "27" plus 14 spaces.
QByteArray Answer(int AIndex, qint64 ABytes) {
    QByteArray data(ABytes, char('a' + AIndex % 26));
    data.replace(0, 16, QByteArray::number(AIndex).leftJustified(16, ' '));
    return data;
}

// Zero-pads the index to at least three digits, so 7 gives "p007" and 1234 gives "p1234". The
// upload loop and the download child both call it, so the file names the child expects match the
// stored records.
QString ProtectedInfo(int AIndex) { return QStringLiteral("p%1").arg(AIndex, 3, 10, QLatin1Char('0')); }

// Adds user and system CPU time. RUSAGE_CHILDREN counts only child processes that have ended and
// been waited for, which is why RunCurl reads it after waitForFinished. If getrusage fails, the
// zeroed struct yields 0.
double CpuSeconds(int AWho) {
    rusage usage{};
    getrusage(AWho, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run's figures. PeakDeltaKiB is only filled for the agent child and stays 0 for curl. Ok is
// false until every check of the run has passed.
struct TResult {
    double Seconds = 0;
    double Cpu = 0;
    long PeakDeltaKiB = 0;
    qint64 Bytes = 0;
    bool Ok = false;
};

// Runs in a fresh process, so its peak resident size and CPU time are the download's own.
int DownloadChild(const QString &ABaseURL, const QString &AEventID, int ACount, qint64 ASize,
                  const QString &ATarget) {
    // Builds one entry for each answer, with the event, student ID and protected info used at
    // upload, so the agent asks for exactly the stored answers.
    TDO_UploadedFiles entries;
    for (int i = 0; i < ACount; ++i) {
        auto entry = std::make_unique<TDO_UploadedFile>();
        entry->SetEventID(AEventID);
        entry->SetStudentID(StudentID(i));
        entry->SetProtectedInfo(ProtectedInfo(i));
        entries.push_back(std::move(entry));
    }
    QString error;
    auto *agent =
        TAgent_Client_DownloadUploadedFiles::Create(ABaseURL, ATarget, InstructorPassword, entries, error);
    // A null agent prints nothing on stdout, so the parent's parse finds fewer than four figures
    // and marks the run as failed.
    if (!agent)
        return 1;
    // The peak is read after the entries and the agent exist, so the delta counts only what the
    // download itself adds.
    const long before = StatusKiB("VmHWM:");
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    QString folder;
    QElapsedTimer timer;
    timer.start();
    // The callback keeps the agent's output folder for the checks below. The 600000 ms limit is
    // the same one the parent waits with.
    auto outcome = RunAgent<TAgent_Client_DownloadUploadedFiles>(
        agent, [&](TAgent_Client_DownloadUploadedFiles *A) { folder = A->Folder(); }, 600000);
    const double seconds = timer.elapsed() / 1000.0;
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    const long peakDelta = StatusKiB("VmHWM:") - before;
    // The files and the manifest.
    bool ok = outcome.Success && QDir(folder).entryList(QDir::Files).size() == ACount + 1;
    if (!ok)
        std::fprintf(stderr, "download: %s, %d of %d files\n", outcome.Success ? "done" : "failed",
                     int(QDir(folder).entryList(QDir::Files).size()) - 1, ACount);
    for (int i = 0; i < ACount && ok; ++i) {
        // The folder string is joined directly to the file name, so this relies on Folder() ending
        // in a separator. The loop stops at the first missing or differing file.
        QFile f(folder + StudentID(i) + QLatin1Char('_') + ProtectedInfo(i) +
                QStringLiteral("_1_answer.txt"));
        ok = f.open(QIODevice::ReadOnly) && f.readAll() == Answer(i, ASize);
        if (!ok)
            std::fprintf(stderr, "download: %s differs\n", qPrintable(f.fileName()));
    }
    // Removes the downloads before reporting, so the next run into the same target folder starts
    // empty and its file count stays exact.
    QDir(folder).removeRecursively();
    // This single line of four space-separated figures is all the parent parses. Anything else
    // written to stdout would break its split.
    std::printf("%f %f %ld %d\n", seconds, cpu, peakDelta, ok ? 1 : 0);
    return ok ? 0 : 1;
}

TResult RunAgentChild(const QString &ABaseURL, const QString &AEventID, int ACount, qint64 ASize,
                      const QString &ATarget) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program with "--download", which main sends to DownloadChild, so the
    // child's peak memory and CPU time are not mixed with the service's or curl's.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--download"), ABaseURL, AEventID, QString::number(ACount),
                 QString::number(ASize), ATarget});
    TResult result;
    // On timeout or bad output, the result keeps its defaults with Ok false.
    if (!child.waitForFinished(600000))
        return result;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 4)
        return result;
    result.Seconds = figures[0].toDouble();
    result.Cpu = figures[1].toDouble();
    result.PeakDeltaKiB = figures[2].toLong();
    result.Ok = figures[3] == "1";
    // Bytes is computed from the request, not measured: for example, 200 files of 5 MiB give 1000
    // MiB.
    result.Bytes = result.Ok ? ACount * ASize : 0;
    return result;
}

// curl with the agent's own request bytes for every answer, one operation each ("next"), which curl runs over
// one kept connection; the replies are written to files as they come, not read.
TResult RunCurl(const QString &ABaseURL, const QString &AConfig, const QString &AOutputs, int ACount) {
    TResult result;
    QProcess curl;
    // Earlier agent children have already been waited for and are inside cpuBefore, so the
    // difference covers only this curl process.
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("--config"), AConfig});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl: %s\n", curl.readAllStandardError().constData());
        return result;
    }
    result.Seconds = timer.elapsed() / 1000.0;
    result.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    int replies = 0;
    // A reply counts only if its file is non-empty. Each file is deleted so a later run cannot
    // count a stale reply.
    for (int i = 0; i < ACount; ++i) {
        const qint64 size = QFileInfo(AOutputs + QStringLiteral("/reply%1").arg(i)).size();
        replies += size > 0 ? 1 : 0;
        result.Bytes += size;
        QFile::remove(AOutputs + QStringLiteral("/reply%1").arg(i));
    }
    // The write-out option prints each status code on its own line, so a full run must show "200"
    // once per operation.
    result.Ok = replies == ACount && curl.readAllStandardOutput().count("200") == ACount;
    Q_UNUSED(ABaseURL);
    return result;
}

// The request files and the curl configuration for the first ACount answers.
bool WriteCurlConfig(const QString &ABaseURL, const TDO_UploadedFiles &AUploads, int ACount,
                     const QString &AFolder, QString &AConfig) {
    QByteArray config;
    // Each request body comes from the agent's own DownloadRequest, so curl sends the same bytes
    // the agent would. "next" is written before every operation but the first, to separate them.
    for (int i = 0; i < ACount; ++i) {
        QByteArray body;
        // Both calls use the same request file names, so the second call's bytes serve both
        // configurations.
        QFile file(AFolder + QStringLiteral("/request%1").arg(i));
        if (!TAgent_Client_DownloadUploadedFiles::DownloadRequest(*AUploads[size_t(i)], InstructorPassword,
                                                                  body) ||
            !file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            return false;
        if (i > 0)
            config += "next\n";
        config += "url = \"" + ABaseURL.toUtf8() + "/v1/event/upload\"\n";
        config += "insecure\nsilent\nshow-error\n";
        config += "header = \"Content-Type: application/octet-stream\"\n";
        config += "data-binary = \"@" + file.fileName().toUtf8() + "\"\n";
        config += "output = \"" + AFolder.toUtf8() + "/reply" + QByteArray::number(i) + "\"\n";
        config += "write-out = \"%{http_code}\\n\"\n";
    }
    // The count in the configuration's name keeps the 20-file and full configurations apart in the
    // shared folder.
    AConfig = AFolder + QStringLiteral("/curl-%1.conf").arg(ACount);
    QFile file(AConfig);
    return file.open(QIODevice::WriteOnly) && file.write(config) == config.size();
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode needs exactly seven arguments; any other count runs the benchmark.
    if (args.size() == 7 && args[1] == QLatin1String("--download"))
        return DownloadChild(args[2], args[3], args[4].toInt(), args[5].toLongLong(), args[6]);
    // Each argument has a floor: at least 20 files so the short list fits inside the long one, at
    // least 1 MiB per answer, and at least one round. For example, "5 0 0" becomes 20 files, 1 MiB
    // and 1 round.
    const int total = args.size() > 1 ? qMax(20, args[1].toInt()) : 200;
    const qint64 size = args.size() > 2 ? qMax<qint64>(1, args[2].toLongLong()) * MiB : 5 * MiB;
    const int rounds = args.size() > 3 ? qMax(1, args[3].toInt()) : 3;
    TServiceFixture service;
    if (!service.Start()) {
        std::printf("service did not start: %s\n", qPrintable(service.ErrorText()));
        return 1;
    }
    QString error;
    auto event = CreateEvent(
        service, TBenchService::EventRequest(QStringLiteral("Download bench"), total, int(size / 1024) + 64),
        &error);
    if (!event) {
        std::printf("no event: %s\n", qPrintable(error));
        return 1;
    }
    TDO_UploadedFiles uploads;
    QElapsedTimer uploadTimer;
    uploadTimer.start();
    for (int i = 0; i < total; ++i) {
        auto request = MakeUploadRequest(*event, StudentID(i), "", "answer.txt", Answer(i, size));
        request.SetProtectedInfo(ProtectedInfo(i));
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
        // Drops the answer bytes from the kept record, so holding every record does not hold the
        // total times the answer size in memory.
        stored->SetFileData(QByteArray());
        uploads.push_back(std::move(stored));
    }
    std::printf("prepared %d answer files of %lld MiB in %.1f s\n", total, size / MiB,
                uploadTimer.elapsed() / 1000.0);

    // The curl configurations, request files, replies and the child's downloads all go into this
    // folder, which is removed when the program exits.
    QTemporaryDir work;
    const int small = 20;
    QString configSmall;
    QString configLarge;
    if (!WriteCurlConfig(service.BaseURL(), uploads, small, work.path(), configSmall) ||
        !WriteCurlConfig(service.BaseURL(), uploads, total, work.path(), configLarge)) {
        std::printf("curl configuration not written\n");
        return 1;
    }
    // Once through, so both read the stored answers from the page cache.
    if (!RunCurl(service.BaseURL(), configLarge, work.path(), total).Ok) {
        std::printf("curl did not fetch the answers\n");
        return 1;
    }
    std::printf("%-6s %-8s %9s %9s %8s %9s %9s %8s %10s %4s\n", "round", "files", "curl s", "agent s",
                "speed x", "curl CPU", "agent CPU", "CPU x", "peak +MiB", "ok");
    std::vector<double> speed;
    std::vector<double> cpu;
    std::vector<double> memory;
    bool allOk = true;
    for (int round = 1; round <= rounds; ++round) {
        // In each round, the 20-file list runs before the full list, and curl runs before the
        // agent.
        for (const int n : {small, total}) {
            // Alternated, so a change in the machine's load falls on both.
            const TResult reference =
                RunCurl(service.BaseURL(), n == small ? configSmall : configLarge, work.path(), n);
            const TResult agent = RunAgentChild(service.BaseURL(), event->ID(), n, size, work.path());
            const bool ok = reference.Ok && agent.Ok;
            allOk = allOk && ok;
            // A speed ratio above 1 means the agent was faster; a CPU ratio above 1 means it used
            // more CPU. The 1e-9 floor keeps a failed run's zero time from dividing by zero.
            const double speedRatio = reference.Seconds / qMax(1e-9, agent.Seconds);
            const double cpuRatio = agent.Cpu / qMax(1e-9, reference.Cpu);
            std::printf("%-6d %-8d %9.2f %9.2f %8.2f %9.2f %9.2f %8.2f %10.1f %4s\n", round, n,
                        reference.Seconds, agent.Seconds, speedRatio, reference.Cpu, agent.Cpu, cpuRatio,
                        agent.PeakDeltaKiB / 1024.0, ok ? "yes" : "NO");
            // Only full-list runs feed the medians. Memory is gathered from both lengths, since
            // its target requires the same peak for both.
            if (n == total) {
                speed.push_back(speedRatio);
                cpu.push_back(cpuRatio);
            }
            memory.push_back(agent.PeakDeltaKiB / 1024.0);
        }
    }
    std::sort(speed.begin(), speed.end());
    std::sort(cpu.begin(), cpu.end());
    // Takes the element at index size/2 after sorting: with 3 rounds that is index 1, and with an
    // even count it is the upper middle value.
    const double medianSpeed = speed[speed.size() / 2];
    const double medianCpu = cpu[cpu.size() / 2];
    const double peak = *std::max_element(memory.begin(), memory.end());
    // Two replies in memory (one being written, the next arriving) plus the program's own working set.
    const double answerWire = double(size) * 4 / 3 * 77 / 76 / MiB;
    std::printf("median of %d rounds, %d files of %lld MiB: throughput %.2fx curl's (target >= 0.7: %s), "
                "CPU %.2fx curl's (target <= 2: %s)\n",
                rounds, total, size / MiB, medianSpeed, medianSpeed >= 0.7 ? "met" : "NOT met", medianCpu,
                medianCpu <= 2 ? "met" : "NOT met");
    std::printf("peak memory above start, largest of all runs: %.1f MiB for %d and %d files, one reply "
                "%.1f MiB (target: about two replies, the same for both lengths: %s)\n",
                peak, small, total, answerWire, peak <= 3 * answerWire + 16 ? "met" : "NOT met");
    // The exit code reflects only whether every run succeeded; missing a target changes only the
    // printed text.
    return allOk ? 0 : 1;
}
