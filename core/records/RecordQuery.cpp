#include "records/RecordQuery.h"

#include "records/ExportLogging.h"
#include "records/ExportRow.h"
#include "records/SqliteRecordRows.h"

#include <QSqlError>

namespace tavrel::records {

namespace {

// Columns by position, so that the spelling the server folds names to does not matter.
const QString kSelectRecords = QStringLiteral(
    "Select Logid,Userid,Name,CheckTime,CheckType,StatusText,Sensorid,Clientid,ClientName,"
    "DeptName,Duty,WorkType,AttFlag from V_Record Where CheckTime>=:Rq1 and CheckTime<=:Rq2 "
    "order by CheckTime,Logid");
// The grid's order. "Userid in (select Userid from Userinfo)" changes nothing about which
// rows come (the view joins every record with its person), but it lets SQLite walk the
// people in key order and seek each one's range on the (Userid, CheckTime) index: rows come
// out in the wanted order without a sort. A plain "order by Userid" either sorts the whole
// range before the first row or scans the whole index. Measured on 1,000,000 records (SQLite
// 3.40, the bench data): the first 500 rows of a month in under 4 ms, the whole month
// (86,400 rows) in about 1.15 times the time order's time.
const QString kSelectRecordsByPerson = QStringLiteral(
    "Select Logid,Userid,Name,CheckTime,CheckType,StatusText,Sensorid,Clientid,ClientName,"
    "DeptName,Duty,WorkType,AttFlag from V_Record Where CheckTime>=:Rq1 and CheckTime<=:Rq2 "
    "and Userid in (select Userid from Userinfo) order by Userid,CheckTime,Logid");
const QString kCountRecords =
    QStringLiteral("Select count(*) from V_Record Where CheckTime>=:Rq1 and CheckTime<=:Rq2");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
const QString kMidnight = QStringLiteral(" 00:00:00");

// The wall-clock time as stored, kept in UTC so that no local daylight-saving rule can move
// or drop a time the terminal's clock showed. SQLite hands the text back, PostgreSQL a
// date-time with the stored fields. Anything else is an invalid time.
QDateTime WallClockTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return QDateTime(time.date(), time.time(), Qt::UTC);
    }
    const RecordTimeParts parts = StoredTimeParts(value.toString());
    return QDateTime(QDate(parts.year, parts.month, parts.day),
                     QTime(parts.hour, parts.minute, parts.second), Qt::UTC);
}

// Both bounds are full times in the one spelling the records are stored in: SQLite compares
// the text, and a bare "yyyy-MM-dd" bound would sort before midnight of that day. Midnight is
// written out rather than asked of the local time zone, where a daylight-saving change at
// midnight would move it.
QString FirstBound(const RecordRange& range) {
    return range.from.toString(kDayFormat) + kMidnight;
}

QString LastBound(const RecordRange& range) {
    return range.to.addDays(1).toString(kDayFormat) + kMidnight;
}

void BindRange(QSqlQuery& query, const RecordRange& range) {
    query.bindValue(QStringLiteral(":Rq1"), FirstBound(range));
    query.bindValue(QStringLiteral(":Rq2"), LastBound(range));
}

} // namespace

RecordCursor::RecordCursor(const app::DatabaseConnection& connection)
    : m_query(connection.database()),
      m_sqlite(std::make_unique<SqliteRecordRows>(connection.database())) {
    m_query.setForwardOnly(true);
    if (!m_sqlite->available())
        m_sqlite.reset();
}

RecordCursor::~RecordCursor() = default;

void RecordCursor::close() {
    if (m_sqlite)
        m_sqlite->close();
    m_query.finish();
}

bool RecordCursor::open(const RecordRange& range, RecordOrder order) {
    m_error.clear();
    const QString& statement = order == RecordOrder::Time ? kSelectRecords : kSelectRecordsByPerson;
    if (m_sqlite) {
        if (!m_sqlite->open(statement, FirstBound(range), LastBound(range))) {
            m_error = m_sqlite->error();
            return false;
        }
        return true;
    }
    if (!m_query.prepare(statement)) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "cannot prepare the record query:" << m_error;
        return false;
    }
    BindRange(m_query, range);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "the record query failed:" << m_error;
        return false;
    }
    return true;
}

bool RecordCursor::next() {
    if (m_sqlite) {
        if (m_sqlite->next())
            return true;
        m_error = m_sqlite->error();
        return false;
    }
    if (!m_query.next()) {
        if (m_query.lastError().isValid()) {
            m_error = m_query.lastError().text();
            qCWarning(lcExport) << "reading the records failed:" << m_error;
        }
        return false;
    }
    m_record.logid = m_query.value(0).toLongLong();
    m_record.userid = m_query.value(1).toString();
    m_record.name = m_query.value(2).toString();
    m_record.checkTime = WallClockTime(m_query.value(3));
    m_record.checkType = m_query.value(4).toString();
    m_record.statusText = m_query.value(5).toString();
    m_record.sensorid = m_query.value(6).toString();
    m_record.clientid = m_query.value(7).toString();
    m_record.clientName = m_query.value(8).toString();
    m_record.deptName = m_query.value(9).toString();
    m_record.duty = m_query.value(10).toString();
    m_record.workType = m_query.value(11).toInt();
    m_record.attFlag = m_query.value(12).toInt();
    return true;
}

const ListedRecord& RecordCursor::record() const {
    return m_sqlite ? m_sqlite->record() : m_record;
}

std::optional<qint64> CountRecords(const app::DatabaseConnection& connection,
                                   const RecordRange& range) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(kCountRecords)) {
        qCWarning(lcExport) << "cannot prepare the record count:" << query.lastError().text();
        return std::nullopt;
    }
    BindRange(query, range);
    if (!query.exec() || !query.next()) {
        qCWarning(lcExport) << "cannot count the records:" << query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace tavrel::records
