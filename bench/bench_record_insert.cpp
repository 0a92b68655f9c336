// Records stored per second into `Checkinout` the way a download stores them: blocks of 25 as
// a terminal sends them, through the record storage at its real commit and sync settings,
// made durable at the end as before a mark. Against a bare prepared insert of the same rows
// into the same schema in one transaction. Both run on SQLite files in the same temporary
// folder; the ratio is what decoding, blocks, checks and durability cost.
#include "app/DatabaseConnection.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"
#include "protocol/RecordTime.h"
#include "records/RecordStorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

using namespace tavrel;

namespace {

// 5,000 rows per run, which is 200 blocks of 25.
constexpr int kRows = 5000;
// Also passed as the record count to StoreRecordBlock for each block.
constexpr int kBlockSize = 25;
constexpr int kRepetitions = 5;
// Row i goes to person 1 + i % 200; for example, i = 450 gives Userid "51".
constexpr int kPeople = 200;

std::vector<app::AttendanceRow> MakeRows() {
    std::vector<app::AttendanceRow> rows;
    // Rows are one second apart from 07:00, so 5,000 rows end at 08:23:19 (4,999 s later).
    const QDateTime start(QDate(2024, 1, 1), QTime(7, 0));
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({QString::number(1 + i % kPeople), start.addSecs(i), QStringLiteral("I"),
                        QStringLiteral("1"), 0, 1});
    }
    return rows;
}

// Rows per second of one run on a fresh database; 0 when anything failed.
using Run = std::function<bool(const app::DatabaseConnection&)>;

// Each repetition uses a new file, numbered by a static counter that is shared by both calls, so
// no run sees rows from another. The schema and status rows are prepared before the clock starts.
// After sorting, index size / 2 (the third of five rates) is the median. Any failure returns 0 and
// discards the rates already taken.
double Measure(QTemporaryDir& dir, const Run& run) {
    static int files = 0;
    std::vector<double> rates;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        const QString file = dir.filePath(QStringLiteral("bench%1.db").arg(++files));
        app::DatabaseOpenResult opened = app::OpenDatabase(QStringLiteral("sqlite:") + file, {});
        if (!opened.ok())
            return 0;
        app::PrepareSchema(*opened.connection);
        app::EnsureStatusRows(*opened.connection);
        QElapsedTimer clock;
        clock.start();
        if (!run(*opened.connection))
            return 0;
        // The 1 ns floor avoids division by zero. Example: 250 ms = 2.5e8 ns gives 5000 * 1e9 /
        // 2.5e8 = 20,000 rows/s.
        rates.push_back(kRows * 1e9 / double(std::max<qint64>(clock.nsecsElapsed(), 1)));
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::vector<app::AttendanceRow> rows = MakeRows();

    const double bareRate = Measure(dir, [&](const app::DatabaseConnection& connection) {
        app::DatabaseTransaction transaction(connection.database());
        QSqlQuery insert(connection.database());
        if (!insert.prepare(QStringLiteral("Insert into Checkinout(Userid,Checktime,Checktype,"
                                           "Sensorid,WorkType,AttFlag) values(?,?,?,?,?,?)")))
            return false;
        for (const app::AttendanceRow& row : rows) {
            insert.addBindValue(row.userid);
            // The time is bound in the text form the database layer uses.
            insert.addBindValue(app::DatabaseTimeText(row.checkTime));
            insert.addBindValue(row.checkType);
            insert.addBindValue(row.sensorid);
            insert.addBindValue(row.workType);
            insert.addBindValue(row.attFlag);
            if (!insert.exec())
                return false;
        }
        return transaction.commit();
    });

    // The same rows as a terminal with the seconds encoding sends them.
    std::vector<QByteArray> blocks;
    // Blocks start at 0, 25, … 4975. std::min would cap a last partial block, but 5,000 splits
    // evenly into 25s.
    for (std::size_t first = 0; first < rows.size(); first += kBlockSize) {
        std::vector<protocol::AttendanceRecord> block;
        for (std::size_t i = first; i < std::min(rows.size(), first + kBlockSize); ++i) {
            protocol::AttendanceRecord record;
            record.userid = rows[i].userid.toULongLong();
            // The Seconds encoding matches SecondsTimestamps, which is set on the link below.
            record.checkTime = *protocol::EncodeRecordTime(rows[i].checkTime,
                                                           protocol::RecordTimeEncoding::Seconds);
            record.attFlag = std::uint8_t(rows[i].attFlag);
            block.push_back(record);
        }
        blocks.push_back(protocol::EncodeRecordBlock(block));
    }
    // The link has empty settings and a frame log in the temporary folder. Here it serves only to
    // build the session that StoreRecordBlock receives.
    link::TerminalLink link({}, link::PortDirectory({}, {}),
                            std::make_shared<link::FrameLog>(dir.path()));
    link.machineInfo().SecondsTimestamps = true;
    app::TerminalItem item;
    item.record.clientNumber = QStringLiteral("1");
    // Drops every result line the session reports.
    struct Discard : terminal::ResultLog {
        void appendResultLine(const QString&) override {}
    } results;
    const std::atomic<bool> running{true};
    terminal::TerminalSession session(link, item, results, running);

    // ANDed over every repetition, so a single run with the wrong row count makes it false.
    bool allStored = true;
    const double storageRate = Measure(dir, [&](const app::DatabaseConnection& connection) {
        // Called again inside the timed run to obtain the status table, so this call counts in the
        // storage rate.
        const auto statuses = app::EnsureStatusRows(connection);
        if (!statuses.table)
            return false;
        records::RecordStorage storage(connection, *statuses.table);
        for (const QByteArray& block : blocks) {
            if (!storage.StoreRecordBlock(session, block, kBlockSize).stored)
                return false;
        }
        // The durability step runs inside the timed call, as it does at the end of a download.
        if (!storage.makeDurable())
            return false;
        // The count also runs inside the timed call, so its cost is part of the storage rate.
        QSqlQuery count(connection.database());
        allStored = allStored && count.exec(QStringLiteral("Select count(*) from Checkinout")) &&
                    count.next() && count.value(0).toInt() == kRows;
        return true;
    });

    out << "rows per run:                  " << kRows << " (median of " << kRepetitions
        << " runs)\n";
    out << "bare insert, one transaction:  " << qRound(bareRate) << " rows/s\n";
    out << "record storage, blocks of " << kBlockSize << ": " << qRound(storageRate)
        << " rows/s (made durable at the end)\n";
    out << "ratio storage / bare:          " << (bareRate > 0 ? storageRate / bareRate : 0.0)
        << "\n";
    // The figures are printed first. The exit status is then 1 when either rate is 0 or any run
    // stored the wrong number of rows.
    if (bareRate <= 0 || storageRate <= 0 || !allStored) {
        out << "a run failed\n";
        return 1;
    }
    return 0;
}
