// A full download of 100,000 records from a simulated terminal over loopback TCP, stored into
// a fresh SQLite database (one durable transaction per block), against the same block
// exchanges with nothing stored. The ratio is what storage costs the download.
#include "BenchSimulator.h"
#include "app/DatabaseConnection.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"
#include "protocol/CommandCodes.h"
#include "records/RecordDownload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <atomic>

using namespace tavrel;

namespace {

constexpr std::uint32_t kSerial = 1;
constexpr int kRecords = 100000;
constexpr int kReadTimeoutMs = 2000;

struct Terminal {
    Terminal(const QString& folder, const QString& address)
        : link(settings(), link::PortDirectory({}, {}), std::make_shared<link::FrameLog>(folder)) {
        item.record.clientNumber = QStringLiteral("1");
        item.record.clientid = QString::number(kSerial);
        auto& machine = link.machineInfo();
        machine.TerminalNo = 1;
        machine.SerialNo = kSerial;
        machine.LinkMode = link::Transport::Tcp;
        machine.Address = address;
        machine.SecondsTimestamps = true;
        machine.NewRecordsOnly = true;
    }
    static link::LinkSettings settings() {
        link::LinkSettings value;
        value.netReadTimeout = link::Milliseconds(kReadTimeoutMs);
        value.delayTime = link::Milliseconds(0);
        return value;
    }
    struct Discard : terminal::ResultLog {
        void appendResultLine(const QString&) override {}
    } results;
    link::TerminalLink link;
    app::TerminalItem item;
    std::atomic<bool> running{true};
};

// The block exchanges of a full download, with nothing stored; records received.
int ExchangeOnly(terminal::TerminalSession& session) {
    protocol::ReplyFrame reply;
    if (!session.request(protocol::Command::ReadRecordCounts, {}, reply))
        return 0;
    int received = 0;
    for (int asked = 0; asked < kRecords; asked += protocol::kMaxRecordsPerBlock) {
        const auto sub =
            asked == 0 ? protocol::RecordRead::FirstOfAll : protocol::RecordRead::NextBlock;
        if (!session.request(
                protocol::Command::ReadRecords,
                protocol::EncodeRecordReadRequest(sub, std::uint8_t(protocol::kMaxRecordsPerBlock)),
                reply))
            return received;
        received += int(protocol::DecodeRecordBlock(reply.data()).size());
    }
    return received;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const auto simulator = bench::StartRecordTerminal(kSerial, kRecords, out);
    if (!simulator)
        return 1;
    Terminal terminal(dir.path(), simulator->endpoints().first().address);
    if (!terminal.link.ConnectTerminal()) {
        out << "cannot connect\n";
        return 1;
    }
    terminal::TerminalSession session(terminal.link, terminal.item, terminal.results,
                                      terminal.running);

    QElapsedTimer clock;
    clock.start();
    const int exchanged = ExchangeOnly(session);
    const double baseline = exchanged * 1e9 / double(std::max<qint64>(clock.nsecsElapsed(), 1));

    auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + dir.filePath("bench.db"), {});
    if (!opened.ok()) {
        out << "cannot open the database: " << opened.error << "\n";
        return 1;
    }
    app::PrepareSchema(*opened.connection);
    const auto statuses = app::EnsureStatusRows(*opened.connection);
    records::RecordStorage storage(*opened.connection, *statuses.table);
    records::RecordJob job{storage, false, {}};
    clock.restart();
    const bool ok = records::ReadAllRecords(session, job);
    const double stored = kRecords * 1e9 / double(std::max<qint64>(clock.nsecsElapsed(), 1));
    terminal.link.DisconnectTerminal();
    if (!ok || exchanged != kRecords) {
        out << "download failed (" << exchanged << " records exchanged)\n";
        return 1;
    }
    out << "records: " << kRecords << "\n"
        << "exchanges only:      " << qRound64(baseline) << " records/s\n"
        << "download and store:  " << qRound64(stored) << " records/s\n"
        << "ratio (store/exchange only): " << QString::number(stored / baseline, 'f', 3) << "\n";
    return 0;
}
