// The event student list at 10,000 and 20,000 students: filling the grid, sorting by ID, importing 10,000
// pasted IDs (half already present), and every export. Prints each step's time, the 20,000 / 10,000 ratio
// (linear growth gives 2; the limit is 2.5) and whether every step at 10,000 stays within 200 ms; medians of
// five runs per size.
#include "data/TDO_Event.h"
#include "ui/TGridExport.h"
#include "ui/TStudentListModel.h"
#include "ui/TUiServices.h"
#include "ui/TframeEventStudents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Answers Yes and hands out the pasted text; nothing else is asked in these steps.
class TBenchUi : public TQtUiServices {
public:
    QString Clipboard;
    bool AskYesNo(QWidget *, const QString &, const QString &, bool) override { return true; }
    std::optional<QString> ClipboardText() override { return Clipboard; }
    void ShowMessage(QWidget *, TMessageKind, const QString &, const QString &AText) override {
        std::printf("  message: %s\n", qPrintable(AText));
    }
};

std::unique_ptr<TDO_Event> MakeEvent(int ACount) {
    auto event = std::make_unique<TDO_Event>();
    event->SetID(QStringLiteral("BENCH1"));
    for (int i = 0; i < ACount; ++i) {
        auto s = std::make_unique<TDO_Event_StudentEntry>();
        // Mixed IDs (not all numbers), in no order, so the sort does real work.
        s->SetID(QStringLiteral("s%1").arg((i * 7919) % ACount, 6, 10, QLatin1Char('0')));
        s->SetPassword(QString::number(1000 + i % 8999));
        s->SetAccomodation_Time_InMinutes(i % 4 == 0 ? 30 : 0);
        if (i % 3 == 0)
            s->SetCheckedOutUTC(TDateTime::Encode(2026, 5, 1, 9, i % 60));
        event->Students().AddEntry(std::move(s));
    }
    return event;
}

double Ms(QElapsedTimer &ATimer) { return double(ATimer.nsecsElapsed()) / 1e6; }

// Step name -> milliseconds, for one list size.
std::map<std::string, double> Run(int ACount, TBenchUi &AUi, const QString &AFolder) {
    std::map<std::string, double> t;
    auto event = MakeEvent(ACount);
    TframeEventStudents frame;
    frame.resize(900, 600);
    frame.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    frame.Setup(event.get(), omAdd, nullptr);
    frame.Grid()->viewport()->repaint();
    t["fill grid"] = Ms(timer);

    frame.actShowAccommExecute();
    timer.restart();
    frame.Grid()->sortByColumn(TStudentListModel::colID, Qt::AscendingOrder);
    frame.Grid()->viewport()->repaint();
    t["sort by ID"] = Ms(timer);

    for (auto [format, suffix] : {std::pair{"export csv", "csv"},
                                  {"export html", "html"},
                                  {"export xml", "xml"},
                                  {"export xls", "xls"},
                                  {"export xlsx", "xlsx"}}) {
        timer.restart();
        TGridExportTable table;
        table.Headings = frame.Model()->ExportHeadings();
        for (int r = 0; r < frame.Model()->rowCount(); ++r)
            table.Rows.append(frame.Model()->ExportRow(r));
        table.XmlListElement = QStringLiteral("students_BENCH1");
        QString error;
        if (!TGridExport::Save(table,
                               AFolder + QStringLiteral("/list%1.").arg(ACount) + QLatin1String(suffix),
                               cqWhenNeeded, &error))
            std::printf("  %s failed: %s\n", format, qPrintable(error));
        t[format] = Ms(timer);
    }

    // Half the pasted IDs are present already (in other letter case), half are new.
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(i % 2 ? QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'))
                           : QStringLiteral("n%1").arg(i));
    AUi.Clipboard = lines.join(QLatin1Char('\n'));
    timer.restart();
    frame.actImportClipboardWithPINsExecute();
    frame.Grid()->viewport()->repaint();
    t["import 10,000 IDs"] = Ms(timer);
    // From 10,000 on, half the pasted IDs are present: 5,000 new students.
    if (ACount >= 10000 && event->Students().Count() != ACount + 5000)
        std::printf("  import gave %d students\n", event->Students().Count());
    return t;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto ui = std::make_unique<TBenchUi>();
    TBenchUi &benchUi = *ui;
    SetUiServices(std::move(ui));
    QTemporaryDir dir;

    Run(2000, benchUi, dir.path()); // warm-up
    // The median of five runs per size, so that one run slowed by other work on the machine does not decide.
    auto median = [&](int ACount) {
        std::vector<std::map<std::string, double>> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(Run(ACount, benchUi, dir.path()));
        std::map<std::string, double> result;
        for (const auto &[step, ms] : runs.front()) {
            std::vector<double> values;
            for (const auto &r : runs)
                values.push_back(r.at(step));
            std::sort(values.begin(), values.end());
            result[step] = values[values.size() / 2];
        }
        return result;
    };
    const auto small = median(10000);
    const auto large = median(20000);

    bool ok = true;
    std::printf("%-20s %12s %12s %8s\n", "step", "10,000 (ms)", "20,000 (ms)", "ratio");
    for (const auto &[step, ms] : small) {
        const double ratio = ms > 0 ? large.at(step) / ms : 0;
        const bool stepOk = ms <= 200 && ratio <= 2.5;
        ok = ok && stepOk;
        std::printf("%-20s %12.1f %12.1f %8.2f%s\n", step.c_str(), ms, large.at(step), ratio,
                    stepOk ? "" : "  !");
    }
    std::printf("%s\n",
                ok ? "all steps linear and within 200 ms at 10,000" : "some step is over its limit (!)");
    return ok ? 0 : 1;
}
