// The download files dialog with long upload lists, on the UI thread: opening it (fill and first paint),
// switching to the wide layout and back, and ticking every row, for 5,000 and 10,000 uploads. The
// 5,000-upload run is the reference: the 10,000 run should take at most about twice as long.
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "ui/TEventFilesModel.h"
#include "ui/TdlgEventFiles.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each student goes into both the event's student list (as a clone) and the list of those who have
// uploaded. Created times take seven values, from 1800 s before the due time to 1800 s after, in
// 600 s steps. Every upload whose index is divisible by 11 has no check-out time.
std::unique_ptr<TDO_Event_WithUploadedList> MakeEvent(int AUploads) {
    auto event = std::make_unique<TDO_Event_WithUploadedList>();
    event->SetID(QStringLiteral("BENCH1"));
    event->SetName(QStringLiteral("Final examination"));
    event->SetAccommPIN(QStringLiteral("1234"));
    const TDateTime due = TDateTime::Encode(2026, 5, 4, 17, 0);
    event->Covid19().SetAvailabilityStartUTC(due.AddMinutes(-180));
    event->Covid19().SetAvailabilityStopUTC(due);
    for (int i = 0; i < AUploads; ++i) {
        const QString id = QStringLiteral("student%1").arg(i, 5, 10, QLatin1Char('0'));
        auto student = std::make_unique<TDO_Event_StudentEntry>();
        student->SetID(id);
        student->SetCheckedOutUTC(due.AddMinutes(-120));
        event->Students().AddEntry(student->Clone());
        event->Students_WhoHaveUploaded_AddEntry(std::move(student));
        auto upload = std::make_unique<TDO_UploadedFile>();
        upload->SetEventID(event->ID());
        upload->SetStudentID(id);
        upload->SetProtectedInfo(QStringLiteral("%1").arg(1000 + i % 9000));
        upload->SetFilename(QStringLiteral("answer %1.pdf").arg(i));
        upload->SetSubmitDueUTC(due);
        upload->SetCreatedUTC(due.AddSeconds((i % 7) * 600 - 1800));
        upload->SetCheckedOutUTC(i % 11 ? due.AddMinutes(-120) : TDateTime());
        event->Upload_AddEntry(std::move(upload));
    }
    return event;
}

struct TTimes {
    double Open = 0;
    double Switch = 0;
    double Tick = 0;
};

double Ms(QElapsedTimer &ATimer) { return ATimer.nsecsElapsed() / 1e6; }

// Each step includes the repaint it causes, as the user waits for it.
TTimes RunOnce(const TDO_ClientConfig &AConfig, const TDO_Event_WithUploadedList &AEvent) {
    TTimes times;
    // A new dialog each run keeps layout, ticks and caches from carrying over between runs.
    TdlgEventFiles dlg;
    QElapsedTimer timer;
    timer.start();
    dlg.Prepare(AConfig, AEvent);
    dlg.show();
    dlg.repaint();
    // processEvents runs the layout and paint events the step queued, so their cost falls inside
    // the timing.
    QCoreApplication::processEvents();
    times.Open = Ms(timer);

    timer.restart();
    dlg.SetAccommMode(TdlgEventFiles::amShow);
    dlg.repaint();
    QCoreApplication::processEvents();
    dlg.SetAccommMode(TdlgEventFiles::amHide);
    dlg.repaint();
    QCoreApplication::processEvents();
    // Two switches are timed, so half the total is the cost of one.
    times.Switch = Ms(timer) / 2;

    timer.restart();
    dlg.actCheckAllExecute();
    dlg.repaint();
    QCoreApplication::processEvents();
    times.Tick = Ms(timer);
    // Ticking all must tick exactly one row per upload; a mismatch is printed but does not fail
    // the run.
    if (dlg.Model().CheckedCount() != int(AEvent.Uploads().size()))
        std::printf("ticking all missed rows\n");
    dlg.hide();
    return times;
}

// Each field's median is taken on its own, so the three figures may come from different runs. With
// 5 runs, the median is the sorted value at index 2.
TTimes Median(const TDO_ClientConfig &AConfig, const TDO_Event_WithUploadedList &AEvent, int ARuns) {
    std::vector<TTimes> runs;
    for (int i = 0; i < ARuns; ++i)
        runs.push_back(RunOnce(AConfig, AEvent));
    auto median = [&](double TTimes::*AField) {
        std::vector<double> values;
        for (const TTimes &t : runs)
            values.push_back(t.*AField);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(&TTimes::Open), median(&TTimes::Switch), median(&TTimes::Tick)};
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TDO_ClientConfig config;
    constexpr int runs = 5;
    const int sizes[] = {5000, 10000};
    TTimes results[2];
    // The 200-upload runs are discarded; they only load fonts and styles before timing starts.
    Median(config, *MakeEvent(200), 2); // warm up fonts and styles
    for (int i = 0; i < 2; ++i)
        results[i] = Median(config, *MakeEvent(sizes[i]), runs);
    std::printf("download files dialog, median of %d runs, ms on the UI thread (limit 300 ms)\n", runs);
    std::printf("%-8s %10s %16s %12s\n", "uploads", "open", "switch layout", "tick all");
    for (int i = 0; i < 2; ++i)
        std::printf("%-8d %10.1f %16.1f %12.1f\n", sizes[i], results[i].Open, results[i].Switch,
                    results[i].Tick);
    std::printf("ratio 10000/5000 (reference: the 5,000-upload run; linear is 2.0): open %.2f, switch %.2f, "
                "tick %.2f\n",
                results[1].Open / results[0].Open, results[1].Switch / results[0].Switch,
                results[1].Tick / results[0].Tick);
    // The exit code is 0 only if every step for both sizes stays under 300 ms. The 10000/5000
    // ratios are printed but not judged.
    const bool within = std::all_of(std::begin(results), std::end(results), [](const TTimes &t) {
        return t.Open < 300 && t.Switch < 300 && t.Tick < 300;
    });
    std::printf("%s\n", within ? "every step under 300 ms" : "SOME STEP OVER 300 ms");
    return within ? 0 : 1;
}
