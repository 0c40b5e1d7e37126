// Encrypted stream save and load of a large event against the bare work on the same bytes, with peak memory.
#include "TBenchSupport.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Event.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>

namespace {

constexpr qsizetype KDocumentSize = 10 * 1024 * 1024;

// Resets the peak so each phase reports its own high-water mark.
void ResetPeak() {
    // Hand freed memory back first, or a phase reuses the last one's pages and shows no growth.
    malloc_trim(0);
    // If the file cannot be opened, the peak is not reset and phases report the high-water mark of
    // earlier ones.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Process CPU time: other programs on a busy machine do not stretch it the way they stretch wall time.
double CpuMSecs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TMeasure {
    double MSecs = 0; // CPU time, best of the repeats
    double WallMSecs = 0;
    qint64 PeakKiB = 0; // above the resident size at the start of the phase
};

// Starting at 1e18 lets the first repeat set both times. The best CPU time and the best wall time
// are kept separately and may come from different repeats, while the peak is the largest rise seen
// in any repeat.
TMeasure Measure(const std::function<void()> &AWork, int ARepeats = 5) {
    TMeasure m;
    m.MSecs = m.WallMSecs = 1e18;
    for (int i = 0; i < ARepeats; ++i) {
        ResetPeak();
        // The base is read after the reset, so the peak counts only growth during AWork.
        const qint64 base = StatusKiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        const double cpu = CpuMSecs();
        AWork();
        m.MSecs = std::min(m.MSecs, CpuMSecs() - cpu);
        m.WallMSecs = std::min(m.WallMSecs, double(t.nsecsElapsed()) / 1e6);
        m.PeakKiB = std::max(m.PeakKiB, StatusKiB("VmHWM:") - base);
    }
    return m;
}

QByteArray Document() {
    QByteArray doc(KDocumentSize, Qt::Uninitialized);
    // A fixed seed gives the same bytes every run. 10 MiB divides by 4, so fillRange writes every
    // byte.
    QRandomGenerator gen(12345); // benchmark content only
    gen.fillRange(reinterpret_cast<quint32 *>(doc.data()), doc.size() / 4);
    return doc;
}

void FillEvent(TDO_Event &AEvent, int AStudents, const QByteArray &ADocument) {
    AEvent.SetID(QStringLiteral("BEN123"));
    AEvent.SetName(QStringLiteral("Benchmark exam"));
    AEvent.SetPassword(QStringLiteral("event-password"));
    AEvent.Covid19().SetResourceFileData(ADocument);
    AEvent.Covid19().SetResourceFilename(QStringLiteral("questions.pdf"));
    const TDateTime start = TDateTime::Encode(2021, 3, 5, 9);
    AEvent.Covid19().SetAvailabilityStartUTC(start);
    AEvent.Covid19().SetAvailabilityStopUTC(start.AddMinutes(480));
    AEvent.Covid19().SetDurationLimit_InMinutes(90);
    AEvent.Covid19().SetUploadFileExtenstions(
        TDO_Event_Covid19::TextToList(TDO_Event::Default_AcceptUpload_FileExtenstions()));
    // Entries are filled directly, with room reserved for all of them.
    auto &entries = AEvent.Students().Entries();
    entries.reserve(size_t(AStudents));
    QRandomGenerator gen(777);
    for (int i = 0; i < AStudents; ++i) {
        auto s = std::make_unique<TDO_Event_StudentEntry>();
        // Shuffled numeric IDs, so the read's sort has work to do.
        s->SetID(QString::number(1000000 + int(gen.bounded(9000000))));
        s->SetPassword(QStringLiteral("pw%1").arg(i));
        // Every 7th student gets 30 minutes, every 3rd is checked out and every 11th has its own
        // window, so entries with and without these fields are mixed.
        s->SetAccomodation_Time_InMinutes(i % 7 == 0 ? 30 : 0);
        if (i % 3 == 0)
            s->SetCheckedOutUTC(start.AddSeconds(i));
        if (i % 11 == 0) {
            s->SetAvailabilityStartUTC(start.AddMinutes(60));
            s->SetAvailabilityStopUTC(start.AddMinutes(600));
        }
        entries.push_back(std::move(s));
    }
}

struct TResult {
    TMeasure Trip;
    TMeasure Bare;
    qint64 WireSize = 0;
};

TResult Run(int AStudents, const QByteArray &ADocument) {
    const QString code = TzovCryptoTool::NetworkStartCode();
    TDO_Event event;
    FillEvent(event, AStudents, ADocument);
    TResult r;
    bool ok = true;
    // Each repeat saves into memory, loads into a fresh event and checks the student count and
    // document size. Once ok turns false it stays false, so a single bad repeat is reported.
    r.Trip = Measure([&] {
        QByteArray wire;
        QBuffer out(&wire);
        out.open(QIODevice::WriteOnly);
        ok = ok && event.SaveTo_Stream(&out, code);
        r.WireSize = wire.size();
        TDO_Event back;
        QBuffer in(&wire);
        in.open(QIODevice::ReadOnly);
        ok = ok && back.LoadFrom_Stream(&in, code) && back.Students().Count() == AStudents &&
             back.Covid19().ResourceFileData().size() == ADocument.size();
    });
    if (!ok)
        std::printf("ROUND TRIP FAILED for %d students\n", AStudents);
    // The bare work on the same volume is a base64 round trip of the document plus encryption and
    // decryption of a buffer as long as the event's serialised bytes, without the event's own
    // encoding.
    const qsizetype serialised = qsizetype(event.DocumentBytes().size());
    const QByteArray plain(serialised, 'x');
    r.Bare = Measure([&] {
        const QByteArray b64 = ADocument.toBase64();
        const QByteArray decoded = QByteArray::fromBase64(b64);
        QByteArray source = plain, cipher, back;
        QBuffer s(&source), c(&cipher), p(&back);
        s.open(QIODevice::ReadOnly);
        // The cipher buffer is opened read-write so it can be written, rewound with seek(0), then
        // read back for decryption.
        c.open(QIODevice::ReadWrite);
        p.open(QIODevice::WriteOnly);
        TzovCryptoStreamTool::Encrypt(&s, &c, code);
        c.seek(0);
        TzovCryptoStreamTool::Decrypt(&c, &p, code);
        if (decoded.size() != ADocument.size() || back.size() != plain.size())
            std::printf("BARE WORK FAILED\n");
    });
    return r;
}

// Ratios are round trip over bare work. The memory divisor is at least 1 KiB, so a phase with no
// growth does not divide by zero.
void Print(int AStudents, const TResult &R) {
    std::printf(
        "%6d students: round trip %7.1f ms (wall %7.1f), peak +%7lld KiB | bare %7.1f ms (wall %7.1f), "
        "peak +%7lld KiB | time x%.2f, memory x%.2f (wire %lld bytes)\n",
        AStudents, R.Trip.MSecs, R.Trip.WallMSecs, qint64(R.Trip.PeakKiB), R.Bare.MSecs, R.Bare.WallMSecs,
        qint64(R.Bare.PeakKiB), R.Trip.MSecs / R.Bare.MSecs,
        double(R.Trip.PeakKiB) / double(std::max<qint64>(1, R.Bare.PeakKiB)), qint64(R.WireSize));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::printf("times are process CPU milliseconds, best of 5; peaks are VmHWM above the resident size at "
                "the start\n");
    const QByteArray doc = Document();
    // With no students, the run measures the document's share alone.
    const TResult none = Run(0, doc);
    const TResult small = Run(5000, doc);
    const TResult large = Run(20000, doc);
    Print(0, none);
    Print(5000, small);
    Print(20000, large);
    // The document dominates the whole trip; events without one show how the student part grows.
    const TResult listSmall = Run(5000, QByteArray());
    const TResult listLarge = Run(20000, QByteArray());
    std::printf("students only (no document): 5000 %.1f ms, 20000 %.1f ms\n", listSmall.Trip.MSecs,
                listLarge.Trip.MSecs);
    // 20000 is four times 5000, so a cost that grows linearly gives 4.0.
    std::printf(
        "20000 vs 5000 students: whole round trip x%.2f, students only x%.2f (linear: 4.0, target <= 4.5)\n",
        large.Trip.MSecs / small.Trip.MSecs, listLarge.Trip.MSecs / listSmall.Trip.MSecs);
    std::printf("target: round trip <= 3x bare work: 5000 %s, 20000 %s\n",
                small.Trip.MSecs <= 3 * small.Bare.MSecs ? "met" : "NOT met",
                large.Trip.MSecs <= 3 * large.Bare.MSecs ? "met" : "NOT met");
    return 0;
}
