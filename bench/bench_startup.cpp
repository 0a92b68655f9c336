// The desktop program's start, from reading the program folder to the main window's first
// paint, over a database holding 1,000,000 records, against the same start over the same
// database with an empty record table, alternated in the same run; medians of several starts.
// TAVREL_BENCH_STARTUP_RECORDS sets a smaller record count for a quick run.
#include "BenchProcess.h"
#include "BenchWindow.h"
#include "RecordBenchData.h"
#include "RecordingPrompter.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace tavrel;

namespace {

constexpr int kStarts = 5;
constexpr int kPaintTimeoutMs = 10000;
const QSize kScreen(1280, 1024);

// Notes the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// A program folder whose own database holds `records` records.
bool PrepareFolder(const QString& folder, int records) {
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    return opened.ok() && bench::FillRecords(*opened.connection, records);
}

// Seconds from the start of the program to the main window's first paint; negative when the
// start failed.
double TimedStart(const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    test::RecordingPrompter prompter;
    auto context = ui::StartProgram(folder, kScreen, prompter);
    if (!context->database)
        return -1;
    ui::TFrmMain window(*context, prompter);
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    if (!QTest::qWaitFor([&] { return paint.painted; }, kPaintTimeoutMs))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::PrepareWindowBench();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    bool given = false;
    const int records = qEnvironmentVariableIntValue("TAVREL_BENCH_STARTUP_RECORDS", &given);
    const int count = given && records > 0 ? records : bench::kRecords;

    QTemporaryDir full;
    QTemporaryDir empty;
    const QString fullFolder = app::ResolveProgramFolder(full.path());
    const QString emptyFolder = app::ResolveProgramFolder(empty.path());
    QElapsedTimer clock;
    clock.start();
    if (!PrepareFolder(fullFolder, count) || !PrepareFolder(emptyFolder, 0)) {
        out << "filling the databases failed\n";
        return 1;
    }
    out << "records: " << count << " (prepared in "
        << QString::number(double(clock.nsecsElapsed()) / 1e9, 'f', 1) << " s)\n";

    std::vector<double> withRecords;
    std::vector<double> withoutRecords;
    for (int i = 0; i < kStarts; ++i) {
        withoutRecords.push_back(TimedStart(emptyFolder));
        withRecords.push_back(TimedStart(fullFolder));
        if (withoutRecords.back() < 0 || withRecords.back() < 0) {
            out << "a start did not reach the first paint\n";
            return 1;
        }
    }
    const double fullMs = bench::Median(withRecords) * 1000;
    const double emptyMs = bench::Median(withoutRecords) * 1000;
    out << "start to first paint, empty record table: " << QString::number(emptyMs, 'f', 1)
        << " ms (median of " << kStarts << ")\n"
        << "start to first paint, " << count << " records: " << QString::number(fullMs, 'f', 1)
        << " ms\n"
        << "ratio (records/empty): " << QString::number(fullMs / emptyMs, 'f', 2) << "\n";
    return 0;
}
