/*
 * Streams the punches of a time range, sorted by person and then time, and marks where each
 * person's run begins. When a SQLite handle is available, it steps a raw statement and reads the
 * time text at fixed positions. Otherwise it goes through QSqlQuery and QDateTime. open must
 * succeed before next is used. Each successful next replaces userid, time and newPerson, and error
 * stays empty at a normal end.
 */
#include "timecard/PunchReader.h"

#include "app/SqliteRowInsert.h"
#include "timecard/TimecardLogging.h"

#include <QSqlError>
#include <sqlite3.h>

namespace tavrel::timecard {

namespace {

// "yyyy-MM-dd HH:mm:ss"
constexpr int kTimeLength = 19;

// Expects ASCII digits only in the span; no character is checked.
int Digits(const char* text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The stored time text, read without a string in between; one too short reads as its date.
WallSeconds TextTime(const char* text, int length) {
    // Null or shorter than "yyyy-MM-dd" reads as 0, the epoch. "2024-03-05 08:30:15" takes year
    // from offset 0, month 5, day 8, hour 11, minute 14 and second 17.
    if (!text || length < 10)
        return 0;
    const bool clock = length >= kTimeLength;
    return WallTime(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2),
                    clock ? Digits(text, 11, 2) : 0, clock ? Digits(text, 14, 2) : 0,
                    clock ? Digits(text, 17, 2) : 0);
}

// Both ends are midnight and the statement uses < for the upper one, so the day `until` itself is
// left out.
QString Bound(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

QString PunchReader::Statement() {
    return QStringLiteral("SELECT Userid, CheckTime FROM Checkinout WHERE CheckTime >= ? AND "
                          "CheckTime < ? ORDER BY Userid, CheckTime");
}

PunchReader::PunchReader(const app::DatabaseConnection& db) : m_query(db.database()) {
    if (sqlite3* handle = app::SqliteHandle(db.database()))
        m_sqlite = std::make_unique<records::SqliteRangeStatement>(handle);
    m_query.setForwardOnly(true);
}

bool PunchReader::open(const QDate& from, const QDate& until) {
    m_error.clear();
    // A cleared QString is null, so the first row of the new pass always counts as a new person.
    m_useridBytes.clear();
    m_userid.clear();
    if (m_sqlite) {
        if (m_sqlite->open(Statement(), Bound(from), Bound(until)))
            return true;
        m_error = m_sqlite->error();
    } else if (m_query.prepare(Statement())) {
        m_query.addBindValue(Bound(from));
        m_query.addBindValue(Bound(until));
        if (m_query.exec())
            return true;
        m_error = m_query.lastError().text();
    } else {
        m_error = m_query.lastError().text();
    }
    qCWarning(lcTimecard) << "the records of the time card cannot be read:" << m_error;
    return false;
}

bool PunchReader::next() {
    return m_sqlite ? nextSqlite() : nextDriver();
}

bool PunchReader::nextSqlite() {
    // A false step with an empty error is the normal end of the rows. Only a set error is logged
    // as a failure.
    if (!m_sqlite->step()) {
        m_error = m_sqlite->error();
        if (!m_error.isEmpty())
            qCWarning(lcTimecard) << "reading the records failed:" << m_error;
        return false;
    }
    sqlite3_stmt* row = m_sqlite->row();
    const auto* userid = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    // The text is fetched before its byte count, the order SQLite requires for the count to
    // describe that text. A NULL userid reads as empty.
    const std::string_view bytes(userid ? userid : "", std::size_t(sqlite3_column_bytes(row, 0)));
    // Compares raw bytes with the previous row's. A person's later rows then skip the UTF-8
    // conversion, which runs only when the person changes.
    m_newPerson = m_userid.isNull() || bytes != m_useridBytes;
    if (m_newPerson) {
        m_useridBytes.assign(bytes);
        m_userid = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    m_time = TextTime(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                      sqlite3_column_bytes(row, 1));
    return true;
}

bool PunchReader::nextDriver() {
    if (!m_query.next()) {
        // next() is false both at the end and on a failure; only a valid lastError marks a
        // failure.
        if (m_query.lastError().isValid()) {
            m_error = m_query.lastError().text();
            qCWarning(lcTimecard) << "reading the records failed:" << m_error;
        }
        return false;
    }
    const QString userid = m_query.value(0).toString();
    m_newPerson = m_userid.isNull() || userid != m_userid;
    if (m_newPerson)
        m_userid = userid;
    const QDateTime time = m_query.value(1).toDateTime();
    // Milliseconds are dropped by the integer division. Date and time are taken as they read, with
    // no zone conversion.
    m_time = WallTime(time.date()) + time.time().msecsSinceStartOfDay() / 1000;
    return true;
}

} // namespace tavrel::timecard
