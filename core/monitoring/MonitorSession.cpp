/*
 * Watches records as they are stored and replays stored ones for monitoring. The download thread
 * calls recordStored() for each stored record: it raises one of three atomic counters and, while
 * passing on, builds a MonitorRow, fills the person's fields through the same connection and hands
 * it to the sink. replayAfter() rebuilds rows straight from `Checkinout` in pages keyed by `Logid`
 * and hands them on without counting them. start() and end() only bracket the session: they set
 * times and reset counters. Once the sink refuses a row, the shared m_passingOn flag stays false
 * and no later row reaches it.
 */
#include "MonitorSession.h"

#include "app/QueryRows.h"
#include "records/VerifyModes.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace tavrel::monitoring {
namespace {

Q_LOGGING_CATEGORY(lcMonitoring, "tavrel.monitoring")

const QString kPersonQuery = QStringLiteral(
    "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Userinfo.Duty, Userinfo.IDCard, "
    "Userinfo.Cardnum, Userinfo.Picture, Dept.DeptName \n"
    "FROM Userinfo LEFT JOIN Dept ON Userinfo.Deptid=Dept.Deptid where Userid=:Userid");

// Ascending `Logid` order lets replayAfter page onward from the last `Logid` of each piece.
const QString kStoredAfterQuery = QStringLiteral(
    "SELECT Logid, Userid, CheckTime, CheckType, Sensorid, AttFlag, WorkType FROM Checkinout "
    "WHERE Logid > :Logid ORDER BY Logid");
// Stored records are replayed in pieces of this many rows, each piece read whole before its
// persons are looked up: memory stays bounded however far back the reader starts.
constexpr int kReplayPiece = 500;
// A replayed poll is no small one: no notices for it.
constexpr int kReplayBlockSize = 25;

// The status number whose character the record was stored with; -1 for one the table does
// not know (stored without a character).
int statusOf(const QString& checkType, const app::StatusTable& statuses) {
    // An empty `checkType` never matches any entry, so a record stored without a character always
    // gets -1.
    for (int status = 0; status < app::StatusTable::kStatusCount; ++status) {
        const app::StatusEntry* entry = statuses.entry(status);
        if (entry && !checkType.isEmpty() && entry->statusChar == checkType)
            return status;
    }
    return -1;
}

} // namespace

QString MonitorRow::timeText() const {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

MonitorSession::MonitorSession(const app::DatabaseConnection& database, RowSink sink)
    : m_database(&database), m_sink(std::move(sink)) {}

// The counters are reset before m_on becomes true, so a reader that sees monitoring on never sees
// the last session's numbers.
void MonitorSession::start(const QDateTime& now) {
    m_startTime = now;
    m_endTime = {};
    m_signIn = 0;
    m_signOut = 0;
    m_other = 0;
    QSqlQuery query(m_database->database());
    // When the count fails, the warning is logged and m_userCount keeps its earlier value;
    // monitoring still starts.
    if (query.exec(QStringLiteral("select count(*) as Usercount from Userinfo")) && query.next())
        m_userCount = query.value(0).toInt();
    else
        qCWarning(lcMonitoring) << "persons not counted:" << query.lastError().text();
    m_on = true;
}

void MonitorSession::end(const QDateTime& now) {
    m_on = false;
    m_endTime = now;
}

MonitorCounts MonitorSession::counts() const {
    // Each counter is loaded on its own, so under concurrent stores the three numbers need not
    // come from one instant.
    return {m_signIn.load(), m_signOut.load(), m_other.load()};
}

MonitorRow MonitorSession::rowOf(const records::StoredRecord& record) const {
    MonitorRow row;
    row.userid = record.row.userid;
    row.time = record.row.checkTime;
    row.status = record.status;
    if (record.statusEntry) {
        row.statusChar = record.statusEntry->statusChar;
        row.statusText = record.statusEntry->statusText;
    }
    row.terminalNo = record.terminalNo;
    row.serialNo = record.serialNo;
    row.terminalName = record.terminalName;
    row.attFlag = record.row.attFlag;
    row.attFlagName = records::VerifyModeName(record.row.attFlag);
    row.workType = record.row.workType;
    row.logid = record.logid;
    // The person is looked up last, after every record field is copied, so a failed lookup leaves
    // only the person's fields empty.
    readPerson(row);
    return row;
}

void MonitorSession::readPerson(MonitorRow& row) const {
    QSqlQuery person(m_database->database());
    person.prepare(kPersonQuery);
    person.bindValue(QStringLiteral(":Userid"), row.userid);
    // A failed query and an unknown `Userid` both leave name, duty, picture and department empty;
    // only the failure is logged.
    if (!person.exec()) {
        qCWarning(lcMonitoring) << "person" << row.userid
                                << "not read:" << person.lastError().text();
    } else if (person.next()) {
        row.name = person.value(1).toString();
        row.duty = person.value(3).toString();
        row.picture = person.value(6).toByteArray();
        row.department = person.value(7).toString();
    }
}

void MonitorSession::pass(const MonitorRow& row, int blockSizeAsked) {
    // Once the sink answers false, m_passingOn stays false: nothing in this file sets it back, so
    // no later row from either path reaches the sink.
    if (m_passingOn && m_sink && !m_sink(row, blockSizeAsked))
        m_passingOn = false;
}

bool MonitorSession::replayAfter(qint64 logid, const app::StatusTable& statuses) {
    QSqlQuery query(m_database->database());
    query.setForwardOnly(true);
    // The LIMIT is added once and the same prepared statement is re-run with a new `:Logid` each
    // round. For example, starting after 0 with 1200 matching rows, the rounds return 500, 500,
    // 200 and then none.
    if (!query.prepare(kStoredAfterQuery + QStringLiteral(" LIMIT %1").arg(kReplayPiece))) {
        qCWarning(lcMonitoring) << "stored records not read:" << query.lastError().text();
        return false;
    }
    for (;;) {
        query.bindValue(QStringLiteral(":Logid"), logid);
        if (!query.exec()) {
            qCWarning(lcMonitoring) << "stored records not read:" << query.lastError().text();
            return false;
        }
        std::vector<MonitorRow> piece;
        while (query.next()) {
            MonitorRow& row = piece.emplace_back();
            row.logid = query.value(0).toLongLong();
            row.userid = query.value(1).toString();
            row.time = records::StoredRecordTime(query.value(2));
            row.statusChar = query.value(3).toString();
            row.status = statusOf(row.statusChar, statuses);
            if (const app::StatusEntry* entry = statuses.entry(row.status))
                row.statusText = entry->statusText;
            row.terminalNo = query.value(4).toInt();
            row.attFlag = query.value(5).toInt();
            row.attFlagName = records::VerifyModeName(row.attFlag);
            row.workType = query.value(6).toInt();
        }
        // A piece cut short by a read error is not passed on at all, so the reader never gets half
        // a piece followed by a gap.
        if (!app::AllRowsRead(query)) {
            qCWarning(lcMonitoring) << "stored records not read:" << query.lastError().text();
            return false;
        }
        // The result set is released before readPerson runs its own queries on the same
        // connection.
        query.finish();
        if (piece.empty())
            return true;
        for (MonitorRow& row : piece) {
            readPerson(row);
            // The replay block size keeps these rows out of the small-poll notices, and the
            // counters are not raised for replayed rows.
            pass(row, kReplayBlockSize);
            if (!m_passingOn)
                return false;
        }
        // The next round asks only for rows after the last one handed on, so no row is sent twice.
        logid = piece.back().logid;
    }
}

void MonitorSession::recordStored(const records::StoredRecord& record, int blockSizeAsked) {
    // Counted whether or not the row can be shown: the record is in the database.
    switch (record.status) {
    case 0:
        ++m_signIn;
        break;
    case 1:
        ++m_signOut;
        break;
    default:
        ++m_other;
        break;
    }
    if (m_passingOn && m_sink)
        pass(rowOf(record), blockSizeAsked);
}

} // namespace tavrel::monitoring
