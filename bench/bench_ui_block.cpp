// The longest time the desktop program's UI thread stays blocked while the main window reads
// all 100,000 records of a simulated terminal over loopback TCP into its SQLite database:
// the largest gap between ticks of a 1 ms timer on the UI thread during the download, against
// the largest gap of the same timer over an idle period of the same length in the same run,
// which starts with a repaint of the whole window as the download starts with one.
#include "BenchSimulator.h"
#include "BenchTicks.h"
#include "BenchWindow.h"
#include "RecordingPrompter.h"
#include "app/DatabaseConnection.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/SchemaUpgrade.h"
#include "app/TerminalArea.h"
#include "app/TerminalRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

using namespace tavrel;
using bench::Gaps;
using bench::kSettledAfterMs;
using bench::MeasureTicks;

namespace {

constexpr std::uint32_t kSerial = 101;
constexpr int kRecords = 100000;
constexpr int kDownloadTimeoutMs = 10 * 60 * 1000;
const QSize kScreen(1280, 1024);

bool RegisterTerminal(const QString& folder, const QString& address, QString& error) {
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    if (!opened.ok()) {
        error = opened.error;
        return false;
    }
    app::PrepareSchema(*opened.connection);
    const auto added = app::AddTerminal(*opened.connection, {"1", QString::number(kSerial), "Gate",
                                                             0, app::kRecStatusAsReported,
                                                             app::kLinkModeNetwork, address, 1});
    error = app::RegistryMessage(added);
    return added.ok();
}

qint64 StoredRecords(const app::DatabaseConnection& db) {
    QSqlQuery query(db.database());
    return query.exec(QStringLiteral("Select count(*) from Checkinout")) && query.next()
               ? query.value(0).toLongLong()
               : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::PrepareWindowBench();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir home;
    const QString folder = app::ResolveProgramFolder(home.path());
    const auto simulator = bench::StartRecordTerminal(kSerial, kRecords, out);
    if (!simulator)
        return 1;
    QString error;
    if (!RegisterTerminal(folder, simulator->endpoints().first().address, error)) {
        out << "cannot register the terminal: " << error << "\n";
        return 1;
    }

    test::RecordingPrompter prompter;
    auto context = ui::StartProgram(folder, kScreen, prompter);
    if (!context->database) {
        out << "the program started without its database\n";
        return 1;
    }
    ui::TFrmMain window(*context, prompter);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        out << "the main window was not shown\n";
        return 1;
    }
    window.terminalArea().model().setAllChecked(true);
    QToolButton* readAll = window.ribbon().button(QStringLiteral("S_ReadRec"));
    if (!readAll) {
        out << "no S_ReadRec button\n";
        return 1;
    }

    // The ticks measure the UI thread from the click until the job has ended.
    bool clicked = false;
    bool started = false;
    const Gaps busy = MeasureTicks(
        [&] {
            readAll->click();
            clicked = true;
            started = window.operationBusy();
        },
        [&] { return clicked && (!started || !window.operationBusy()); }, kDownloadTimeoutMs);
    if (!started) {
        out << "the download did not start: " << prompter.asked.join(u'|') << "\n";
        return 1;
    }
    const qint64 stored = StoredRecords(*context->database);
    if (window.operationBusy() || stored != kRecords) {
        out << "download failed: " << stored << " records stored\n";
        return 1;
    }
    // The click repaints the window (disabled commands, status bar, progress) before the
    // first tick of the download; the idle stretch starts with a full repaint too, so that
    // the ratio compares the download with the same painting and not with none.
    const Gaps idle =
        MeasureTicks([&] { window.update(); }, [] { return false; }, qint64(busy.elapsedMs));

    out << "records: " << kRecords << "\n"
        << "download time:            " << QString::number(busy.elapsedMs / 1000, 'f', 2) << " s\n"
        << "longest UI gap, download: " << QString::number(busy.longestMs, 'f', 1) << " ms (ending "
        << QString::number(busy.longestAtMs, 'f', 0) << " ms into the download)\n"
        << "longest UI gap, idle:     " << QString::number(idle.longestMs, 'f', 1) << " ms (ending "
        << QString::number(idle.longestAtMs, 'f', 0) << " ms into the idle stretch)\n"
        << "ratio (download/idle): " << QString::number(busy.longestMs / idle.longestMs, 'f', 2)
        << "\n"
        << "after the first " << kSettledAfterMs
        << " ms, longest UI gap, download: " << QString::number(busy.longestSettledMs, 'f', 1)
        << " ms, idle: " << QString::number(idle.longestSettledMs, 'f', 1) << " ms\n"
        << "ratio after the start (download/idle): "
        << QString::number(busy.longestSettledMs / idle.longestSettledMs, 'f', 2) << "\n";
    return 0;
}
