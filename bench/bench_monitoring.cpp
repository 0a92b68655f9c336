// Real-time monitoring in the desktop program's main window: 8 simulated terminals over
// loopback TCP, each making 20 records a second, polled by the monitoring tab for a while
// (30 s; `--seconds N` for a shorter run). For every record, the time from its making on the
// simulator to its row in the database (the storage's commit, on the engine thread) and to its
// row in the real-time grid (on the UI thread), as median and 99th percentile; and the longest
// time the UI thread stays blocked while monitoring, against the same window idle for as long
// in the same run. The grid already lists 100,000 rows from earlier in the day when monitoring
// starts, as after a long run: it has to stay quick with that many.
//
// The benchmark makes the records itself, through the simulator's state, so that each one's
// making is timed to the microsecond; a terminal's own clock stamps records to the second only.
// `--trace` prints what the window's thread did during its longest gap while monitoring.
#include "BenchTicks.h"
#include "BenchWindow.h"
#include "EventTrace.h"
#include "RecordingPrompter.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseTransaction.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/SchemaUpgrade.h"
#include "app/TerminalArea.h"
#include "app/TerminalRegistry.h"
#include "monitoring/MonitorGridModel.h"
#include "monitoring/MonitoringWorkArea.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavrel;
using bench::Gaps;
using bench::MeasureTicks;

namespace {

constexpr int kTerminals = 8;
constexpr int kRecordsPerSecond = 20;
constexpr int kDefaultSeconds = 30;
// Each terminal's persons take turns, so that no person has two records in one second.
constexpr int kPersonsPerTerminal = 3 * kRecordsPerSecond;
constexpr std::uint32_t kFirstSerial = 501;
constexpr int kEndWaitMs = 60000;
constexpr int kListedRows = 100000;
constexpr int kListedBatch = 800; // what one poll of all terminals brings in 5 s
const QSize kScreen(1280, 1024);

std::uint64_t PersonOf(int terminal, int turn) {
    return std::uint64_t(10000 * (terminal + 1) + turn % kPersonsPerTerminal);
}

// The record's identity in the database: personnel number and time.
QString RecordKey(const QString& userid, const QString& timeText) {
    return userid + QLatin1Char('@') + timeText;
}

// When each record was made, by its key; filled by the maker's thread, read by the others.
class MadeTimes {
public:
    void add(const QString& key, qint64 madeNs) {
        const std::lock_guard lock(m_mutex);
        m_made.insert(key, madeNs);
    }
    // Nanoseconds from making to now; nothing for a record the benchmark did not make.
    std::optional<qint64> since(const QString& key, qint64 nowNs) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_made.constFind(key);
        return found == m_made.constEnd() ? std::nullopt : std::optional(nowNs - *found);
    }
    qsizetype size() {
        const std::lock_guard lock(m_mutex);
        return m_made.size();
    }

private:
    std::mutex m_mutex;
    QHash<QString, qint64> m_made;
};

// Latencies in nanoseconds, added from any thread.
class Latencies {
public:
    void add(qint64 ns) {
        const std::lock_guard lock(m_mutex);
        m_values.push_back(ns);
    }
    std::vector<qint64> sorted() {
        const std::lock_guard lock(m_mutex);
        std::vector<qint64> values = m_values;
        std::sort(values.begin(), values.end());
        return values;
    }

private:
    std::mutex m_mutex;
    std::vector<qint64> m_values;
};

QString Milliseconds(qint64 ns) {
    return QString::number(double(ns) / 1e6, 'f', 0) + QStringLiteral(" ms");
}

QString Summary(const std::vector<qint64>& sorted) {
    if (sorted.empty())
        return QStringLiteral("no records");
    const std::size_t p99 =
        std::min(sorted.size() - 1, std::size_t(std::ceil(0.99 * double(sorted.size()))) - 1);
    return QStringLiteral("median %1, 99th percentile %2 (%3 records)")
        .arg(Milliseconds(sorted[sorted.size() / 2]), Milliseconds(sorted[p99]))
        .arg(sorted.size());
}

// Registers the terminals and their persons, as the terminal dialog and a backup would.
bool PrepareFolder(const QString& folder, const QList<sim::EndpointInfo>& endpoints,
                   QString& error) {
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    if (!opened.ok()) {
        error = opened.error;
        return false;
    }
    const app::DatabaseConnection& db = *opened.connection;
    app::PrepareSchema(db);
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        const QString number = QString::number(terminal + 1);
        const auto added =
            app::AddTerminal(db, {number, QString::number(kFirstSerial + std::uint32_t(terminal)),
                                  QStringLiteral("Door ") + number, 0, app::kRecStatusAsReported,
                                  app::kLinkModeNetwork, endpoints[terminal].address, 1});
        if (!added.ok()) {
            error = app::RegistryMessage(added);
            return false;
        }
    }
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery insert(db.database());
    insert.prepare(QStringLiteral("Insert into Userinfo(Userid,Name) values(?,?)"));
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        for (int turn = 0; turn < kPersonsPerTerminal; ++turn) {
            const QString userid = QString::number(PersonOf(terminal, turn));
            insert.addBindValue(userid);
            insert.addBindValue(QStringLiteral("Person ") + userid);
            if (!insert.exec()) {
                error = QStringLiteral("persons not stored");
                return false;
            }
        }
    }
    return transaction.commit();
}

// Makes kRecordsPerSecond records a second on every terminal until stopped, noting when each
// one was made.
void MakeRecords(sim::Simulator& simulator, MadeTimes& made, const QElapsedTimer& clock,
                 const std::atomic<bool>& running) {
    using namespace std::chrono;
    const auto period = microseconds(1'000'000 / kRecordsPerSecond);
    auto next = steady_clock::now();
    for (int turn = 0; running.load(); ++turn) {
        for (int terminal = 0; terminal < kTerminals; ++terminal) {
            const QDateTime now = QDateTime::currentDateTime();
            const QDateTime stamped = now.addMSecs(-now.time().msec());
            const std::uint64_t person = PersonOf(terminal, turn);
            simulator.updateState(
                kFirstSerial + std::uint32_t(terminal),
                [&](sim::SimTerminalState& state) { sim::AddRecord(state, person, stamped); });
            made.add(RecordKey(QString::number(person),
                               stamped.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                     clock.nsecsElapsed());
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// Rows of earlier polls, one a second up to an hour ago, handed to the grid as polls do.
void ListEarlierRows(ui::MonitorGridModel& model) {
    const QDateTime first = QDateTime::currentDateTime().addSecs(-3600 - kListedRows);
    std::vector<monitoring::MonitorRow> batch;
    for (int row = 0; row < kListedRows; ++row) {
        monitoring::MonitorRow earlier;
        earlier.userid = QString::number(PersonOf(row % kTerminals, row));
        earlier.name = QStringLiteral("Person ") + earlier.userid;
        earlier.time = first.addSecs(row);
        earlier.terminalNo = row % kTerminals + 1;
        batch.push_back(std::move(earlier));
        if (batch.size() == std::size_t(kListedBatch) || row + 1 == kListedRows) {
            model.addRows(std::move(batch));
            batch.clear();
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    bench::PrepareWindowBench();
    bench::TracingApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("How long to monitor (default 30)."),
                                           QStringLiteral("N"), QString::number(kDefaultSeconds));
    parser.addOption(secondsOption);
    const QCommandLineOption traceOption(
        QStringLiteral("trace"),
        QStringLiteral("Print what the window's thread did during its longest gap."));
    parser.addOption(traceOption);
    parser.process(app);
    bool numeric = false;
    const int seconds = parser.value(secondsOption).toInt(&numeric);
    if (!numeric || seconds < 1) {
        out << "--seconds takes a whole number of seconds, 1 or more\n";
        return 2;
    }

    QList<sim::TerminalConfig> configs;
    for (int terminal = 0; terminal < kTerminals; ++terminal) {
        sim::TerminalConfig config;
        config.serial = kFirstSerial + std::uint32_t(terminal);
        configs << config;
    }
    sim::Simulator simulator(configs);
    QString error;
    if (!simulator.start(&error)) {
        out << "cannot start the simulator: " << error << "\n";
        return 1;
    }
    QTemporaryDir home;
    const QString folder = app::ResolveProgramFolder(home.path());
    if (!PrepareFolder(folder, simulator.endpoints(), error)) {
        out << "cannot prepare the program folder: " << error << "\n";
        return 1;
    }

    test::RecordingPrompter prompter;
    auto context = ui::StartProgram(folder, kScreen, prompter);
    ui::TFrmMain window(*context, prompter);
    window.show();
    if (!context->database || !QTest::qWaitForWindowExposed(&window)) {
        out << "the main window did not open with its database\n";
        return 1;
    }
    window.terminalArea().model().setAllChecked(true);
    window.ribbon().tabs()->setCurrentIndex(ui::Ribbon::RealTimeTab);
    ui::MonitoringWorkArea& monitoring = window.monitoringArea();
    ListEarlierRows(monitoring.model());
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    MadeTimes made;
    Latencies toDatabase;
    Latencies toGrid;
    const auto latency = [&](Latencies& into, const monitoring::MonitorRow& row) {
        const qint64 now = clock.nsecsElapsed();
        if (const auto ns = made.since(RecordKey(row.userid, row.timeText()), now))
            into.add(*ns);
    };
    std::atomic<int> storedRows{0};
    monitoring.setStoredObserver([&](const monitoring::MonitorRow& row) {
        latency(toDatabase, row);
        ++storedRows;
    });
    QObject::connect(&monitoring, &ui::MonitoringWorkArea::recordArrived, &window,
                     [&](const monitoring::MonitorRow& row, int) { latency(toGrid, row); });

    std::atomic<bool> making{true};
    std::thread maker(MakeRecords, std::ref(simulator), std::ref(made), std::cref(clock),
                      std::cref(making));
    const qint64 durationMs = qint64(seconds) * 1000;
    const bool tracing = parser.isSet(traceOption);
    if (tracing)
        app.startTrace();
    const Gaps busy =
        MeasureTicks([&] { window.ribbon().button(QStringLiteral("S_Start"))->click(); },
                     [] { return false; }, durationMs);
    app.stopTrace();
    making = false;
    maker.join();
    const bool wasOn = monitoring.monitoring();
    // A pass keeps the ribbon's commands disabled while it runs: the click waits for its end,
    // or monitoring would go on polling through the idle measurement.
    QToolButton* end = window.ribbon().button(QStringLiteral("S_End"));
    if (!QTest::qWaitFor([&] { return end->isEnabled(); }, kEndWaitMs)) {
        out << "monitoring cannot be ended\n";
        return 1;
    }
    end->click();
    if (monitoring.monitoring() ||
        !QTest::qWaitFor([&] { return !window.operationBusy(); }, kEndWaitMs)) {
        out << "monitoring or its last poll did not end\n";
        return 1;
    }
    // The rows of the last commits are queued to the window's thread when the poll ends; they
    // are counted once they are all in the grid (a wait that fails only if they never come).
    const auto gridRows = [&] { return monitoring.model().rowCount() - kListedRows; };
    const bool allArrived =
        QTest::qWaitFor([&] { return gridRows() >= storedRows.load(); }, kEndWaitMs);
    const int rows = gridRows();
    // The same window, idle, starting with a repaint as monitoring started with a click.
    const Gaps idle = MeasureTicks([&] { window.update(); }, [] { return false; }, durationMs);

    const std::vector<qint64> database = toDatabase.sorted();
    const std::vector<qint64> grid = toGrid.sorted();
    out << "terminals: " << kTerminals << ", each making " << kRecordsPerSecond
        << " records a second for " << seconds << " s; poll every "
        << ui::MonitoringWorkArea::kPollIntervalMs / 1000 << " s\n"
        << "records made: " << made.size()
        << " (those made after the last poll wait for the next one), stored while monitoring: "
        << database.size() << ", new rows in the grid: " << rows << " (after " << kListedRows
        << " listed before)\n"
        << "made to database: " << Summary(database) << "\n"
        << "made to grid:     " << Summary(grid) << "\n"
        << "longest UI gap, monitoring: " << QString::number(busy.longestMs, 'f', 1)
        << " ms (ending " << QString::number(busy.longestAtMs / 1000, 'f', 1)
        << " s into monitoring)\n"
        << "longest UI gap, idle:       " << QString::number(idle.longestMs, 'f', 1) << " ms\n"
        << "ratio (monitoring/idle): " << QString::number(busy.longestMs / idle.longestMs, 'f', 2)
        << "\n";
    if (tracing) {
        app.printLongestGap(out);
        app.printLongestDeliveries(out);
    }
    if (!wasOn || !allArrived || database.empty() || grid.size() != database.size() ||
        rows != int(grid.size())) {
        out << "monitoring did not bring every stored record into the grid\n";
        return 1;
    }
    return 0;
}
