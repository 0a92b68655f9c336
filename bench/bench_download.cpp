// Record download from simulated terminals over loopback TCP, stored into fresh SQLite
// databases, against the same download with nothing stored (the same client loop, block
// size, decoding and acknowledgement, with a storage that only decodes each block's records
// and keeps none), in three settings:
// - 100,000 records from a terminal that answers at once: what storage costs the download,
//   and how many syncs the download asks of the disk;
//   beside it, SQLite alone putting the same rows into the same table with one statement,
//   which bounds what any storage after the exchanges can reach on this machine;
// - 10,000 records from a terminal that takes 20 ms per block, as real ones do: what a user
//   waits for beyond the exchanges themselves;
// - 10,000 new records over a link that breaks twice: how many downloads and block requests
//   it takes until everything is stored and marked read.
#include "BenchSimulator.h"
#include "BenchTerminal.h"
#include "SimRecords.h"
#include "SyncCounter.h"
#include "app/DatabaseConnection.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"
#include "protocol/CommandCodes.h"
#include "records/RecordDownload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavrel;

namespace {

constexpr std::uint32_t kLoopbackSerial = 1;
constexpr std::uint32_t kSlowSerial = 2;
constexpr std::uint32_t kBreakingSerial = 3;
constexpr int kLoopbackRecords = 100000;
constexpr int kSlowRecords = 10000;
constexpr int kBlockDelayMs = 20;
constexpr int kBreakingRecords = 10000;
// Where the link breaks: after this many record reads of the first and of the second download.
constexpr int kBreaks[] = {130, 150};

// A storage that keeps nothing: as the program's storage does, each block is handed to a
// thread of its own that decodes its records, counts and drops them; the end of the blocks
// waits for that thread to be through. What differs from a real download is the database alone.
class NothingStored : public records::RecordStorage {
public:
    using RecordStorage::RecordStorage;
    ~NothingStored() override {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        if (m_decoder.joinable())
            m_decoder.join();
    }
    records::BlockStoreResult StoreRecordBlock(terminal::TerminalSession&, QByteArrayView blockData,
                                               int) override {
        records::BlockStoreResult result;
        result.stored = true;
        result.claimed = blockData.isEmpty() ? 0 : std::uint8_t(blockData[0]);
        result.received =
            blockData.isEmpty() ? 0 : int((blockData.size() - 1) / protocol::kAttendanceRecordSize);
        if (!m_decoder.joinable())
            m_decoder = std::thread([this] { decodeBlocks(); });
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(blockData.toByteArray());
        }
        m_wake.notify_all();
        return result;
    }
    bool commitBlocks() override {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_blocks.empty() && !m_decoding; });
        return true;
    }
    bool makeDurable() override { return true; }

    std::uint64_t useridSum = 0; // keeps the decoding from being left out

private:
    void decodeBlocks() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_closing || !m_blocks.empty(); });
            if (m_blocks.empty())
                return;
            const QByteArray block = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_decoding = true;
            lock.unlock();
            for (qsizetype at = 1; at + protocol::kAttendanceRecordSize <= block.size();
                 at += protocol::kAttendanceRecordSize)
                useridSum += protocol::DecodeAttendanceRecord(
                                 QByteArrayView(block).sliced(at, protocol::kAttendanceRecordSize))
                                 .userid;
            lock.lock();
            m_decoding = false;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_blocks;
    bool m_decoding = false;
    bool m_closing = false;
    std::thread m_decoder;
};

// Every record of the terminal counts as new again, so that each download marks the same.
void MarkAllNew(sim::Simulator& simulator, std::uint32_t serial) {
    simulator.updateState(serial, [](sim::SimTerminalState& state) {
        for (sim::SimRecord& record : state.records)
            record.isNew = true;
    });
}

double PerSecond(int records, qint64 nsecs) {
    return records * 1e9 / double(std::max<qint64>(nsecs, 1));
}

// A fresh database with every table, and storage over it.
template <typename Storage = records::RecordStorage>
struct Store {
    explicit Store(const QString& file)
        : opened(app::OpenDatabase(QStringLiteral("sqlite:") + file, {})) {
        if (!opened.ok())
            return;
        app::PrepareSchema(*opened.connection);
        const auto statuses = app::EnsureStatusRows(*opened.connection);
        if (statuses.table)
            storage = std::make_unique<Storage>(*opened.connection, *statuses.table);
    }
    app::DatabaseOpenResult opened;
    std::unique_ptr<Storage> storage;
};

struct Comparison {
    double exchangeRate = 0; // records per second
    double storeRate = 0;
    int syncs = 0; // during the download and store
    bool ok = false;
};

// Rounds of a full download with nothing stored and one into a fresh database, from one
// terminal whose records are all new before each; the order alternates between rounds and the
// medians are kept, so that neither side carries the first run's warming up of the terminal.
constexpr int kRounds = 3;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Comparison CompareDownload(sim::Simulator& simulator, bench::Terminal& terminal,
                           const QString& dbFile, int records) {
    Comparison result;
    const auto serial = std::uint32_t(terminal.link.machineInfo().SerialNo);
    auto session = terminal.session();
    Store<NothingStored> nowhere(dbFile + QStringLiteral(".nowhere"));
    if (!nowhere.storage)
        return result;
    records::RecordJob bare{*nowhere.storage, false, {}};
    std::vector<double> exchangeRates;
    std::vector<double> storeRates;
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        // The first round's database keeps its name: it is the one copied by SQLite alone.
        Store store(round == 0 ? dbFile : dbFile + QStringLiteral(".%1").arg(round));
        if (!store.storage)
            return result;
        records::RecordJob job{*store.storage, false, {}};
        for (const bool storing : {round % 2 == 1, round % 2 == 0}) {
            MarkAllNew(simulator, serial);
            const int syncsBefore = test::SyncCounter::syncs();
            clock.restart();
            const bool done = records::ReadAllRecords(session, storing ? job : bare) &&
                              sim::NewRecordCount(*simulator.state(serial)) == 0;
            (storing ? storeRates : exchangeRates)
                .push_back(PerSecond(records, clock.nsecsElapsed()));
            if (!done)
                return result;
            if (storing)
                result.syncs = test::SyncCounter::syncs() - syncsBefore;
        }
    }
    result.exchangeRate = Median(exchangeRates);
    result.storeRate = Median(storeRates);
    result.ok = true;
    return result;
}

// SQLite alone: the rows a download stored, copied into a fresh database's table by one
// statement in one transaction, with the table's indexes and checks; rows per second.
double SqliteAloneRate(const QString& storedFile, const QString& freshFile) {
    Store<> fresh(freshFile);
    if (!fresh.storage)
        return 0;
    QSqlQuery query(fresh.opened.connection->database());
    if (!query.exec(QStringLiteral("ATTACH DATABASE '%1' AS stored").arg(storedFile)))
        return 0;
    QElapsedTimer clock;
    clock.start();
    if (!fresh.opened.connection->database().transaction() ||
        !query.exec(QStringLiteral(
            "INSERT INTO main.Checkinout(Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag) "
            "SELECT Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag FROM stored.Checkinout "
            "ORDER BY Logid")) ||
        !fresh.opened.connection->database().commit())
        return 0;
    return PerSecond(query.numRowsAffected(), clock.nsecsElapsed());
}

struct ResumeFigures {
    int downloads = 0;
    int blockRequests = 0;
    bool ok = false;
};

// New-record downloads until none is left, the link breaking at the planned reads.
ResumeFigures DownloadOverBreakingLink(sim::Simulator& simulator, bench::Terminal& terminal,
                                       const QString& dbFile) {
    ResumeFigures figures;
    Store<> store(dbFile);
    if (!store.storage)
        return figures;
    records::RecordJob job{*store.storage, false, {}};
    auto session = terminal.session();
    constexpr int kMostDownloads = 50;
    while (figures.downloads < kMostDownloads) {
        if (figures.downloads < int(std::size(kBreaks))) {
            sim::FaultPlan breaking;
            breaking.recordReadsBeforeFault = kBreaks[figures.downloads];
            breaking.silentRecordReads = 1;
            simulator.setFaults(kBreakingSerial, breaking);
        }
        ++figures.downloads;
        if (records::ReadNewRecords(session, job) &&
            sim::NewRecordCount(*simulator.state(kBreakingSerial)) == 0)
            break;
    }
    const auto state = simulator.state(kBreakingSerial); // the log lives as long as this copy
    for (const auto& request : state->receivedCommands)
        figures.blockRequests += request.command == protocol::Command::ReadRecords ? 1 : 0;
    figures.ok = sim::NewRecordCount(*state) == 0;
    return figures;
}

QString Ratio(double value) {
    return QString::number(value, 'f', 3);
}

} // namespace

int main(int argc, char* argv[]) {
    if (!test::SyncCounter::install())
        return 1;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const auto loopbackSim = bench::StartRecordTerminal(kLoopbackSerial, kLoopbackRecords, out);
    const auto slowSim = bench::StartRecordTerminal(kSlowSerial, kSlowRecords, out);
    const auto breakingSim = bench::StartRecordTerminal(kBreakingSerial, kBreakingRecords, out);
    if (!loopbackSim || !slowSim || !breakingSim)
        return 1;
    sim::FaultPlan slow;
    slow.recordReadDelayMs = kBlockDelayMs;
    slowSim->setFaults(kSlowSerial, slow);

    bench::Terminal loopback(dir.path(), kLoopbackSerial, loopbackSim->endpoints().first().address);
    bench::Terminal slowTerminal(dir.path(), kSlowSerial, slowSim->endpoints().first().address);
    bench::Terminal breaking(dir.path(), kBreakingSerial, breakingSim->endpoints().first().address);
    for (bench::Terminal* terminal : {&loopback, &slowTerminal, &breaking}) {
        if (!terminal->link.ConnectTerminal()) {
            out << "cannot connect\n";
            return 1;
        }
    }

    const Comparison fast =
        CompareDownload(*loopbackSim, loopback, dir.filePath("loopback.db"), kLoopbackRecords);
    const double sqliteAlone =
        SqliteAloneRate(dir.filePath("loopback.db"), dir.filePath("sqlite-alone.db"));
    const Comparison delayed =
        CompareDownload(*slowSim, slowTerminal, dir.filePath("slow.db"), kSlowRecords);
    const ResumeFigures resumed =
        DownloadOverBreakingLink(*breakingSim, breaking, dir.filePath("breaking.db"));
    if (!fast.ok || !delayed.ok || !resumed.ok) {
        out << "a download failed\n";
        return 1;
    }
    const int blocks =
        (kBreakingRecords + protocol::kMaxRecordsPerBlock - 1) / protocol::kMaxRecordsPerBlock;
    out << "loopback, " << kLoopbackRecords << " records\n"
        << "  download storing nothing: " << qRound64(fast.exchangeRate) << " records/s\n"
        << "  download and store:  " << qRound64(fast.storeRate) << " records/s\n"
        << "  ratio (store/storing nothing): " << Ratio(fast.storeRate / fast.exchangeRate) << "\n"
        << "  fsyncs per download (SQLite syncs): " << fast.syncs << "\n"
        << "  SQLite alone, the same rows by one statement: " << qRound64(sqliteAlone)
        << " records/s\n"
        << "  ratio a download storing after each block could reach "
           "(time storing nothing / (that + SQLite alone)): "
        << Ratio(sqliteAlone / (sqliteAlone + fast.exchangeRate)) << "\n"
        << "terminal taking " << kBlockDelayMs << " ms per block, " << kSlowRecords << " records\n"
        << "  download time / time storing nothing: "
        << Ratio(delayed.exchangeRate / delayed.storeRate) << "\n"
        << "  fsyncs per download (SQLite syncs): " << delayed.syncs << "\n"
        << "link breaking twice, " << kBreakingRecords << " new records (" << blocks << " blocks)\n"
        << "  downloads until done: " << resumed.downloads << "\n"
        << "  block requests:       " << resumed.blockRequests << " ("
        << Ratio(double(resumed.blockRequests) / blocks) << " per block)\n";
    return 0;
}
