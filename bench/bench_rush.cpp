// The deadline rush: N students upload a 1 MiB answer each to one event, C connections at a time and each
// upload over a connection of its own, to a freshly started service; afterwards every stored answer is
// fetched through the instructor's list and compared byte for byte. The reference is bench_bare_server,
// measured in the same run with the same bodies, client and certificate: the service's HTTP server doing only
// what a stored answer cannot do without (the body written to a file and put on the disk). Runs for (N, C) =
// (200, 50), (500, 50), (200, 200) and (500, 200), on the service's default store and, when a PostgreSQL
// server is at hand (TAVIX_BENCH_DATABASE, or the tests' cluster script), on PostgreSQL.
//   bench_rush [<N>x<C> ...]    only these runs, e.g. "bench_rush 500x200"
#include "TBenchLoad.h"
#include "TBenchService.h"
#include "TBenchStore.h"
#include "TBenchSupport.h"

#include "net/TAgent_Client_DownloadUploadedFiles.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr int MiB = 1024 * 1024;
constexpr int KilobyteLimit = 2000;
constexpr const char *UploadPath = "/v1/event/upload";

// Student AIndex's answer: 1 MiB of its own (splitmix64), the same each time it is asked for.
QByteArray Answer(int AIndex) {
    QByteArray data(MiB, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull * quint64(AIndex + 1);
    for (int i = 0; i < MiB; i += 8) {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(data.data() + i, &z, 8);
    }
    return data;
}

// Every student's upload request as the upload agent sends it: the encrypted record under the network start
// code, made before timing so the client's record work does not count.
std::vector<QByteArray> Bodies(const TDO_Event &AEvent, int AStudents) {
    std::vector<QByteArray> bodies(static_cast<size_t>(AStudents));
    RunOnThreads(QThread::idealThreadCount(), [&](int AThread) {
        for (int i = AThread; i < AStudents; i += QThread::idealThreadCount())
            TAgent_Client_Base::SaveRequest(
                MakeUploadRequest(AEvent, StudentID(i), "", "answer.txt", Answer(i)), bodies[size_t(i)]);
    });
    return bodies;
}

// One server's side of a run.
struct TSide {
    TBenchRush Rush;
    qint64 PeakKiB = -1;  // VmHWM at the end of the rush
    qint64 AfterKiB = -1; // VmRSS at the end of the rush
    double CpuMs = -1;    // CPU time used from its start to the end of the rush
};

struct TRun {
    int Students = 0;
    int Connections = 0;
    TSide Service;
    TSide Bare;
    int Listed = 0;  // uploads in the instructor's list afterwards
    int Matched = 0; // students whose stored answer is the one sent
    QString Problem; // why the run could not be measured
};

void ReadMemory(qint64 APid, TSide &ASide) {
    ASide.PeakKiB = StatusKiB("VmHWM:", APid);
    ASide.AfterKiB = StatusKiB("VmRSS:", APid);
    ASide.CpuMs = CpuMs(APid);
}

// Fetches the event with its uploaded list as the instructor's program does, downloads every answer in it and
// counts the students whose stored answer is byte for byte the one they sent.
int Check(const QString &ABaseURL, const TDO_Event &AEvent, int AStudents, int &AListed) {
    TDO_Event_Request fetch;
    fetch.SetAction(TDO_Event_Request::raFetchWithUploadedList);
    fetch.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    fetch.SetID(AEvent.ID());
    fetch.SetPassword(InstructorPassword);
    TDO_UploadedFiles uploads;
    RunAgent<TAgent_Client_Event>(
        new TAgent_Client_Event(ABaseURL, fetch),
        [&](TAgent_Client_Event *A) {
            if (A->EventUL())
                for (const auto &upload : A->EventUL()->Uploads())
                    uploads.push_back(upload->Clone());
        },
        600000);
    AListed = int(uploads.size());
    auto client = TAgent_Client_Base::NewClient();
    QSet<int> matched;
    for (auto &upload : uploads) {
        bool isNumber = false;
        const int index = upload->StudentID().mid(1).toInt(&isNumber);
        int status = 0;
        QString text;
        if (isNumber && index >= 0 && index < AStudents &&
            TAgent_Client_DownloadUploadedFiles::Download(client.get(), ABaseURL, InstructorPassword, *upload,
                                                          status, text) &&
            upload->FileData() == Answer(index))
            matched.insert(index);
        upload->SetFileData(QByteArray());
    }
    return int(matched.size());
}

// bench_bare_server as a child process, stopped when this goes.
class TBareProcess {
public:
    ~TBareProcess() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(10000))
                FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    bool Start(const QString &ACertPath, const QString &AKeyPath, const QString &AFolder,
               qsizetype AReplyBytes, QString &AError) {
        FProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_server"),
                       {QStringLiteral("--cert"), ACertPath, QStringLiteral("--key"), AKeyPath,
                        QStringLiteral("--folder"), AFolder, QStringLiteral("--reply-bytes"),
                        QString::number(AReplyBytes)});
        static const QRegularExpression listening(
            QStringLiteral("^listening on (https://127\\.0\\.0\\.1:\\d+)"));
        while (FProcess.canReadLine() || FProcess.waitForReadyRead(20000)) {
            while (FProcess.canReadLine()) {
                const QString text = QString::fromUtf8(FProcess.readLine()).trimmed();
                if (text.startsWith(QLatin1String("bare server:")))
                    FKind = text;
                const auto match = listening.match(text);
                if (match.hasMatch()) {
                    FBaseURL = match.captured(1);
                    return true;
                }
            }
        }
        AError = QStringLiteral("bench_bare_server did not listen: %1")
                     .arg(QString::fromLocal8Bit(FProcess.readAllStandardError()).trimmed());
        return false;
    }
    QString BaseURL() const { return FBaseURL; }
    qint64 Pid() const { return FProcess.processId(); }
    // Which HTTP server the reference runs on, as it says.
    QString Kind() const { return FKind; }

private:
    QProcess FProcess;
    QString FBaseURL;
    QString FKind;
};

// One (N, C) run: the service started afresh with an event of N students, its rush and check, then the bare
// server's rush with the same bodies. False when the store asked for was not the one the service used.
bool Measure(TRun &ARun, const TBenchStoreChoice &AChoice, const TBenchPostgres &APostgres,
             bool &AStorePrinted, QString &ABareKind) {
    TServiceFixture service;
    if (!service.Start()) {
        ARun.Problem = QStringLiteral("the service did not start: %1").arg(service.ErrorText());
        return true;
    }
    QString error;
    auto event = CreateEvent(
        service, TBenchService::EventRequest(QStringLiteral("Rush bench"), ARun.Students, KilobyteLimit),
        &error);
    if (!event) {
        ARun.Problem = QStringLiteral("no event: %1").arg(error);
        return true;
    }
    if (!AStorePrinted) {
        AStorePrinted = true;
        if (!PrintStore(StoreSeen(service.DataFolder(), AChoice), AChoice, APostgres.Base()))
            return false;
    }
    const std::vector<QByteArray> bodies = Bodies(*event, ARun.Students);
    ARun.Service.Rush = Rush(QUrl(service.BaseURL()), UploadPath, bodies, ARun.Connections);
    ReadMemory(service.ProcessId(), ARun.Service);
    ARun.Matched = Check(service.BaseURL(), *event, ARun.Students, ARun.Listed);
    service.Stop();

    // The same load on the bare server, with the service's certificate and a reply of its reply's size.
    const qsizetype replyBytes =
        ARun.Service.Rush.ReplyBytes > 0
            ? ARun.Service.Rush.ReplyBytes
            : TBenchService::WireSize(
                  TDO_UploadedFile(MakeUploadRequest(*event, StudentID(0), "", "answer.txt", Answer(0))));
    QTemporaryDir bodiesFolder;
    TBareProcess bare;
    if (!bare.Start(service.CertificatePath(), service.KeyPath(), bodiesFolder.path(), replyBytes, error)) {
        ARun.Problem = error;
        return true;
    }
    ABareKind = bare.Kind();
    ARun.Bare.Rush = Rush(QUrl(bare.BaseURL()), UploadPath, bodies, ARun.Connections);
    ReadMemory(bare.Pid(), ARun.Bare);
    return true;
}

QString Ratio(double AService, double ABare) {
    return AService >= 0 && ABare > 0 ? QString::number(AService / ABare, 'f', 2) : QStringLiteral("-");
}

void Row(const char *AHow, const char *AName, double AService, double ABare, int APrecision = 1) {
    std::printf("  # %s\n", AHow);
    std::printf("  %-26s %10s %10s %14s\n", AName, qPrintable(QString::number(AService, 'f', APrecision)),
                qPrintable(QString::number(ABare, 'f', APrecision)), qPrintable(Ratio(AService, ABare)));
}

void Print(const TRun &ARun) {
    std::printf("\n== %d students, %d connections at once\n", ARun.Students, ARun.Connections);
    if (!ARun.Problem.isEmpty()) {
        std::printf("  not measured: %s\n", qPrintable(ARun.Problem));
        return;
    }
    const TBenchRush &s = ARun.Service.Rush;
    const TBenchRush &b = ARun.Bare.Rush;
    std::printf("  %-26s %10s %10s %14s\n", "", "service", "bare", "service/bare");
    Row("answers stored (replied 200) per second, first connection to last reply; higher is better",
        "uploads/s", s.PerSecond(), b.PerSecond());
    Row("ms from opening an upload's connection to its reply's last byte, within which half the stored "
        "uploads "
        "ended",
        "p50 latency ms", Percentile(s.Ms, 0.50), Percentile(b.Ms, 0.50));
    Row("the same, within which 95 of 100 uploads ended", "p95 latency ms", Percentile(s.Ms, 0.95),
        Percentile(b.Ms, 0.95));
    Row("the same, within which 99 of 100 uploads ended", "p99 latency ms", Percentile(s.Ms, 0.99),
        Percentile(b.Ms, 0.99));
    Row("the server process's peak resident memory since it started (VmHWM), MiB", "peak memory MiB",
        double(ARun.Service.PeakKiB) / 1024, double(ARun.Bare.PeakKiB) / 1024);
    Row("its resident memory once the rush was over (VmRSS), MiB", "memory after MiB",
        double(ARun.Service.AfterKiB) / 1024, double(ARun.Bare.AfterKiB) / 1024);
    Row("the server process's CPU time (user and system) from its start to the rush's end, per upload; "
        "the clients run on the same cores",
        "CPU ms per upload", ARun.Service.CpuMs / ARun.Students, ARun.Bare.CpuMs / ARun.Students, 2);
    Row("uploads not stored: a status other than 200, or no reply; first reasons below", "failures",
        s.Failures, b.Failures, 0);
    for (const QString &reason : s.FirstFailures)
        std::printf("    service %s\n", qPrintable(reason));
    for (const QString &reason : b.FirstFailures)
        std::printf("    bare %s\n", qPrintable(reason));
    std::printf(
        "  # every answer in the instructor's list afterwards downloaded and compared with what was sent\n");
    std::printf("  checked: %d of %d stored answers match (%d listed)\n", ARun.Matched, ARun.Students,
                ARun.Listed);
}

void PrintTargets(const TRun &ARun) {
    std::printf("\ntargets at %d students / %d connections:\n", ARun.Students, ARun.Connections);
    if (!ARun.Problem.isEmpty()) {
        std::printf("  MISS: not measured\n");
        return;
    }
    const TBenchRush &s = ARun.Service.Rush;
    const TBenchRush &b = ARun.Bare.Rush;
    auto target = [](const char *AName, double ARatio, double ALimit, bool AAtLeast) {
        const bool met = ARatio >= 0 && (AAtLeast ? ARatio >= ALimit : ARatio <= ALimit);
        std::printf("  %-34s %6.2fx  %s\n", AName, ARatio, met ? "PASS" : "MISS");
    };
    target("uploads/s >= 0.8x bare", b.PerSecond() > 0 ? s.PerSecond() / b.PerSecond() : -1, 0.8, true);
    target("p99 latency <= 1.5x bare",
           Percentile(b.Ms, 0.99) > 0 ? Percentile(s.Ms, 0.99) / Percentile(b.Ms, 0.99) : -1, 1.5, false);
    target("peak memory <= 1.5x bare",
           ARun.Bare.PeakKiB > 0 ? double(ARun.Service.PeakKiB) / double(ARun.Bare.PeakKiB) : -1, 1.5, false);
    // A stored answer that is missing or differs is as lost as a refused upload.
    const bool none = s.Failures == 0 && ARun.Matched == ARun.Students;
    std::printf("  %-34s %d failures, %d of %d match  %s\n", "no failure, every answer stored", s.Failures,
                ARun.Matched, ARun.Students, none ? "PASS" : "MISS");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 files = RaiseFileLimit();
    std::printf(
        "bench_rush: students upload a 1 MiB answer each at the same deadline, each over a TLS connection "
        "of its own\n");
    std::printf("open files allowed: %lld; cores: %d\n", files, QThread::idealThreadCount());

    std::vector<std::pair<int, int>> plan{{200, 50}, {500, 50}, {200, 200}, {500, 200}};
    if (argc > 1)
        plan.clear();
    for (const QString &arg : app.arguments().mid(1)) {
        const QStringList parts = arg.split(QLatin1Char('x'));
        if (parts.size() != 2 || parts[0].toInt() <= 0 || parts[1].toInt() <= 0) {
            std::printf("usage: bench_rush [<students>x<connections> ...]\n");
            return 2;
        }
        plan.emplace_back(parts[0].toInt(), parts[1].toInt());
    }

    // The default store first: the fixture makes a PostgreSQL database only when told to.
    TBenchPostgres postgres;
    const std::vector<TBenchStoreChoice> stores = BenchStores(postgres);

    for (const TBenchStoreChoice &store : stores) {
        std::printf("\n");
        postgres.Use(store.Postgres);
        bool storePrinted = false;
        QString bareKind;
        std::vector<TRun> runs;
        bool measured = true;
        for (const auto &[students, connections] : plan) {
            TRun run;
            run.Students = students;
            run.Connections = connections;
            if (!Measure(run, store, postgres, storePrinted, bareKind)) {
                measured = false;
                break;
            }
            if (runs.empty())
                std::printf(
                    "%s\n",
                    qPrintable(bareKind.isEmpty() ? QStringLiteral("bare server: did not start") : bareKind));
            Print(run);
            std::fflush(stdout);
            runs.push_back(std::move(run));
        }
        const auto target = std::find_if(runs.begin(), runs.end(), [](const TRun &ARun) {
            return ARun.Students == 500 && ARun.Connections == 200;
        });
        if (measured && target != runs.end())
            PrintTargets(*target);
    }
    return 0;
}
