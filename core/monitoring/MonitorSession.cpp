#include "MonitorSession.h"

#include "records/VerifyModes.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::monitoring {
namespace {

Q_LOGGING_CATEGORY(lcMonitoring, "tavrel.monitoring")

const QString kPersonQuery = QStringLiteral(
    "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Userinfo.Duty, Userinfo.IDCard, "
    "Userinfo.Cardnum, Userinfo.Picture, Dept.DeptName \n"
    "FROM Userinfo LEFT JOIN Dept ON Userinfo.Deptid=Dept.Deptid where Userid=:Userid");

} // namespace

QString MonitorRow::timeText() const {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

MonitorSession::MonitorSession(const app::DatabaseConnection& database, RowSink sink)
    : m_database(database), m_sink(std::move(sink)) {}

void MonitorSession::start(const QDateTime& now) {
    m_startTime = now;
    m_endTime = {};
    m_signIn = 0;
    m_signOut = 0;
    m_other = 0;
    QSqlQuery query(m_database.database());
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

    QSqlQuery person(m_database.database());
    person.prepare(kPersonQuery);
    person.bindValue(QStringLiteral(":Userid"), record.row.userid);
    if (!person.exec()) {
        qCWarning(lcMonitoring) << "person" << row.userid
                                << "not read:" << person.lastError().text();
    } else if (person.next()) {
        row.name = person.value(1).toString();
        row.duty = person.value(3).toString();
        row.picture = person.value(6).toByteArray();
        row.department = person.value(7).toString();
    }
    return row;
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
    if (m_sink)
        m_sink(rowOf(record), blockSizeAsked);
}

} // namespace tavrel::monitoring
