// The instructor's list of an event's uploads ("Fetch with Uploaded List") for 50, 200 and 1,000 answers of
// 1 MiB and 200 of 10 MiB, timed through the program's own agent from request to decoded reply; and one small
// upload to the 1,000-answer event on its own and while that event's list runs back to back on another
// thread. The references are measured in the same run: the list of 200 answers of 1 MiB for the list of 200
// of 10 MiB (a list names the answers, it does not carry them), the upload on its own for the upload during
// lists. Runs on the service's default store and, when a PostgreSQL server is at hand (TAVIX_BENCH_DATABASE,
// or the tests' cluster script), on PostgreSQL.
#include "TBenchLoad.h"
#include "TBenchService.h"
#include "TBenchStore.h"
#include "TBenchSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <mutex>

using namespace TNetTestData;
using TBenchService::StudentID;

namespace {
constexpr int MiB = 1024 * 1024;
constexpr int Repeats = 7;
constexpr const char *UploadPath = "/v1/event/upload";
// Uploads populating an event at once: a few, as the populating is not what is measured.
constexpr int PopulateConnections = 4;

struct TEventSize {
    int Uploads = 0;
    int AnswerMiB = 0;
    QString Name() const { return QStringLiteral("%1 x %2 MiB").arg(Uploads).arg(AnswerMiB); }
};
const TEventSize Sizes[] = {{50, 1}, {200, 1}, {1000, 1}, {200, 10}};
// The event the small uploads go to, and whose list runs meanwhile: the largest list.
constexpr int UploadEvent = 2;
// Students of that event beyond its answers, one for each small upload.
constexpr int SmallUploads = 2 * Repeats;

QByteArray Answer(int AIndex, int AMiB) {
    QByteArray data(qsizetype(AMiB) * MiB, char('a' + AIndex % 26));
    data.replace(0, 16, QByteArray::number(AIndex).leftJustified(16, ' '));
    return data;
}

// Every listed student uploads their answer through the upload endpoint, a few at a time; the request bodies
// are made here rather than through the agent, which is slower and not what is measured. False with why.
bool Populate(const QUrl &ABase, const TDO_Event &AEvent, const TEventSize &ASize, QString &AProblem) {
    std::atomic<int> next{0};
    std::mutex lock;
    int failures = 0;
    RunOnThreads(PopulateConnections, [&](int) {
        for (int i; (i = next++) < ASize.Uploads;) {
            QByteArray body;
            TAgent_Client_Base::SaveRequest(
                MakeUploadRequest(AEvent, StudentID(i), "", "answer.txt", Answer(i, ASize.AnswerMiB)), body);
            const TBenchPost post = PostFresh(ABase, UploadPath, body);
            if (post.Status != 200) {
                const std::lock_guard guard(lock);
                if (failures++ == 0)
                    AProblem = QStringLiteral("%1 of %2: %3").arg(i).arg(ASize.Name(), post.Failure);
            }
        }
    });
    if (failures > 1)
        AProblem += QStringLiteral(" (and %1 more)").arg(failures - 1);
    return failures == 0;
}

TDO_Event_Request ListRequest(const TDO_Event &AEvent) {
    TDO_Event_Request request;
    request.SetAction(TDO_Event_Request::raFetchWithUploadedList);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    request.SetID(AEvent.ID());
    request.SetPassword(InstructorPassword);
    return request;
}

// One list through the agent, ms from its start to the decoded reply on this thread; -1 when it failed or
// listed another number of answers.
double ListMs(const QString &ABaseURL, const TDO_Event_Request &ARequest, int AExpected) {
    double ms = -1;
    QElapsedTimer timer;
    timer.start();
    RunAgent<TAgent_Client_Event>(
        new TAgent_Client_Event(ABaseURL, ARequest),
        [&](TAgent_Client_Event *A) {
            if (A->EventUL() && int(A->EventUL()->Uploads().size()) == AExpected)
                ms = double(timer.nsecsElapsed()) / 1e6;
        },
        120000);
    return ms;
}

struct TTimes {
    double Best = -1;
    double Median = -1;
    int Failed = 0;
};

TTimes Summary(const std::vector<double> &AMs) {
    TTimes times;
    std::vector<double> good;
    for (const double ms : AMs)
        if (ms < 0)
            ++times.Failed;
        else
            good.push_back(ms);
    if (!good.empty()) {
        times.Best = *std::min_element(good.begin(), good.end());
        times.Median = Median(good);
    }
    return times;
}

// The event's list requested again and again on a thread of its own, each time as the agent does it: a new
// client, the request written, the reply read into its record.
class TListLoop {
public:
    TListLoop(const QString &ABaseURL, const TDO_Event_Request &ARequest) {
        FThread.reset(QThread::create([this, url = ABaseURL + QStringLiteral("/v1/event"), ARequest] {
            QByteArray body;
            TAgent_Client_Base::SaveRequest(ARequest, body);
            while (!FStop) {
                auto client = TAgent_Client_Base::NewClient();
                const TNetHTTPResponse reply = client->Post(url, body);
                TDO_Event_WithUploadedList list;
                if (reply.StatusCode == 200 && TAgent_Client_Base::LoadReply(list, reply.Body))
                    ++FLists;
                else
                    ++FFailed;
            }
        }));
        FThread->start();
    }
    ~TListLoop() {
        FStop = true;
        FThread->wait();
    }
    int Lists() const { return FLists; }
    int Failed() const { return FFailed; }

private:
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FLists{0};
    std::atomic<int> FFailed{0};
};

struct TStoreRun {
    QString Problem;
    std::vector<TTimes> Lists; // by Sizes
    TTimes UploadAlone;
    TTimes UploadDuring;
    int ListsDuring = 0;
};

// Populates one event of each size, then times their lists and the small uploads. False when the store asked
// for was not the one the service used.
bool Measure(TStoreRun &ARun, const TBenchStoreChoice &AChoice, const TBenchPostgres &APostgres) {
    // Room for the 10 MiB answers' requests.
    TServiceFixture service;
    if (!service.Start({QStringLiteral("--max-body-mib"), QStringLiteral("32")})) {
        ARun.Problem = QStringLiteral("the service did not start: %1").arg(service.ErrorText());
        return true;
    }
    const QUrl base(service.BaseURL());
    std::vector<std::unique_ptr<TDO_Event>> events;
    for (size_t i = 0; i < std::size(Sizes); ++i) {
        const TEventSize &size = Sizes[i];
        // Room for a 10 MiB answer and the record around it.
        const int limitKB = size.AnswerMiB * 1024 + 256;
        const int students = size.Uploads + (int(i) == UploadEvent ? SmallUploads : 0);
        QString error;
        auto event = CreateEvent(
            service,
            TBenchService::EventRequest(QStringLiteral("List bench %1").arg(size.Name()), students, limitKB),
            &error);
        if (!event) {
            ARun.Problem = QStringLiteral("no event: %1").arg(error);
            return true;
        }
        if (i == 0 && !PrintStore(StoreSeen(service.DataFolder(), AChoice), AChoice, APostgres.Base()))
            return false;
        QElapsedTimer timer;
        timer.start();
        if (!Populate(base, *event, size, ARun.Problem))
            return true;
        std::printf("populated %s in %.1f s\n", qPrintable(size.Name()), double(timer.elapsed()) / 1000);
        std::fflush(stdout);
        events.push_back(std::move(event));
    }

    for (size_t i = 0; i < std::size(Sizes); ++i) {
        const TDO_Event_Request request = ListRequest(*events[i]);
        std::vector<double> ms;
        for (int r = 0; r < Repeats; ++r)
            ms.push_back(ListMs(service.BaseURL(), request, Sizes[i].Uploads));
        ARun.Lists.push_back(Summary(ms));
    }

    // One small answer per upload, each from a student of its own (the event takes one answer each).
    const TDO_Event &event = *events[UploadEvent];
    std::vector<QByteArray> bodies(SmallUploads);
    for (int k = 0; k < SmallUploads; ++k)
        TAgent_Client_Base::SaveRequest(MakeUploadRequest(event, StudentID(Sizes[UploadEvent].Uploads + k),
                                                          "", "answer.txt",
                                                          QByteArray(1024, char('k' + k % 8))),
                                        bodies[size_t(k)]);
    auto upload = [&](int AIndex) {
        const TBenchPost post = PostFresh(base, UploadPath, bodies[size_t(AIndex)]);
        return post.Status == 200 ? post.Ms : -1;
    };
    std::vector<double> alone;
    for (int k = 0; k < Repeats; ++k)
        alone.push_back(upload(k));
    ARun.UploadAlone = Summary(alone);
    std::vector<double> during;
    {
        TListLoop lists(service.BaseURL(), ListRequest(event));
        // The first list has been answered: from here on one is always under way.
        while (lists.Lists() + lists.Failed() == 0)
            QThread::msleep(5);
        for (int k = Repeats; k < SmallUploads; ++k)
            during.push_back(upload(k));
        ARun.ListsDuring = lists.Lists();
    }
    ARun.UploadDuring = Summary(during);
    return true;
}

QString Ms(double AValue) { return AValue < 0 ? QStringLiteral("failed") : QString::number(AValue, 'f', 1); }

void Print(const TStoreRun &ARun, const TBenchStoreChoice &AChoice) {
    if (!ARun.Problem.isEmpty()) {
        std::printf("%s not measured: %s\n", qPrintable(AChoice.Name()), qPrintable(ARun.Problem));
        return;
    }
    std::printf(
        "# ms from asking for the list to its decoded reply, through the program's own agent, best and "
        "median of %d\n",
        Repeats);
    std::printf("%-20s %10s %10s\n", "uploads listed", "best ms", "median ms");
    for (size_t i = 0; i < std::size(Sizes); ++i)
        std::printf("%-20s %10s %10s%s\n", qPrintable(Sizes[i].Name()), qPrintable(Ms(ARun.Lists[i].Best)),
                    qPrintable(Ms(ARun.Lists[i].Median)),
                    ARun.Lists[i].Failed
                        ? qPrintable(QStringLiteral("  (%1 failed)").arg(ARun.Lists[i].Failed))
                        : "");
    const double small = ARun.Lists[1].Median;
    const double large = ARun.Lists[3].Median;
    const double sizeRatio = small > 0 && large > 0 ? large / small : -1;
    std::printf(
        "# the list of 200 answers of 10 MiB over that of 200 of 1 MiB (medians); a list names the answers "
        "and does not carry them, so 1 is ideal\n");
    std::printf("ratio 200 x 10 MiB / 200 x 1 MiB: %.2f\n", sizeRatio);
    std::printf(
        "# ms for one 1 KiB upload over a connection of its own to the %s event, median of %d: on its own, "
        "and while that event's list runs back to back on another thread\n",
        qPrintable(Sizes[UploadEvent].Name()), Repeats);
    std::printf("upload alone: %s ms; during lists: %s ms (%d lists answered meanwhile)\n",
                qPrintable(Ms(ARun.UploadAlone.Median)), qPrintable(Ms(ARun.UploadDuring.Median)),
                ARun.ListsDuring);
    const double uploadRatio = ARun.UploadAlone.Median > 0 && ARun.UploadDuring.Median > 0
                                   ? ARun.UploadDuring.Median / ARun.UploadAlone.Median
                                   : -1;
    std::printf(
        "# the upload during lists over the upload alone (medians); 1 means the lists do not slow it\n");
    std::printf("upload during lists / alone: %.2f\n", uploadRatio);

    auto target = [](const char *AName, const QString &AFigure, bool AMet) {
        std::printf("  %-46s %10s  %s\n", AName, qPrintable(AFigure), AMet ? "PASS" : "MISS");
    };
    std::printf("targets:\n");
    const double thousand = ARun.Lists[2].Median;
    target("1000 uploads listed in <= 150 ms (median)", Ms(thousand) + QStringLiteral(" ms"),
           thousand >= 0 && thousand <= 150);
    target("200 x 10 MiB within 1.3x of 200 x 1 MiB", QString::number(sizeRatio, 'f', 2) + QLatin1Char('x'),
           sizeRatio >= 0 && sizeRatio <= 1.3);
    target("upload during lists within 2x of alone", QString::number(uploadRatio, 'f', 2) + QLatin1Char('x'),
           uploadRatio >= 0 && uploadRatio <= 2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    RaiseFileLimit();
    std::printf("bench_list: the instructor's list of an event's uploads, and an upload while lists run\n");

    // The default store first: the fixture makes a PostgreSQL database only when told to.
    TBenchPostgres postgres;
    const std::vector<TBenchStoreChoice> stores = BenchStores(postgres);
    for (const TBenchStoreChoice &store : stores) {
        std::printf("\n");
        postgres.Use(store.Postgres);
        TStoreRun run;
        if (Measure(run, store, postgres))
            Print(run, store);
        std::fflush(stdout);
    }
    return 0;
}
