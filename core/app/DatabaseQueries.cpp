#include "DatabaseQueries.h"

#include "DatabaseLogging.h"
#include "QueryRows.h"
#include "ReturnedRows.h"
#include "SqliteRowInsert.h"

#include <QSqlError>

namespace tavrel::app {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kInsertCheckinout =
    QStringLiteral("Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                   "values(?,?,?,?,?,?)");
const QString kRowValues = QStringLiteral(",(?,?,?,?,?,?)");
const QString kOnConflictSkip = QStringLiteral(" ON CONFLICT (Userid, CheckTime) DO NOTHING");
const QString kReturnStored = QStringLiteral(" RETURNING Userid, Checktime");
constexpr int kColumns = 6;
// Rows per statement: a downloaded block fits, and the bound values stay far below every
// database's limit on parameters.
constexpr int kMostRowsPerStatement = 50;

void WriteDigits(char16_t* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char16_t(u'0' + value % 10);
}

// A stored time handed back by the database: SQLite gives the bound text, PostgreSQL a
// date-time.
QString ReturnedTimeText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QDateTime ? DatabaseTimeText(value.toDateTime())
                                                         : value.toString();
}

} // namespace

QString DatabaseTimeText(const QDateTime& time) {
    // Formatting through a pattern parses it for every record; the fixed layout is built
    // directly. Years without four digits take the general way.
    const QDate date = time.date();
    if (!time.isValid() || date.year() < 0 || date.year() > 9999)
        return time.toString(kTimeFormat);
    const QTime clock = time.time();
    char16_t text[] = u"0000-00-00 00:00:00";
    WriteDigits(text, date.year(), 4);
    WriteDigits(text + 5, date.month(), 2);
    WriteDigits(text + 8, date.day(), 2);
    WriteDigits(text + 11, clock.hour(), 2);
    WriteDigits(text + 14, clock.minute(), 2);
    WriteDigits(text + 17, clock.second(), 2);
    return QString::fromUtf16(text, 19);
}

CheckinoutWriter::CheckinoutWriter(const DatabaseConnection& connection)
    : m_db(connection.database()), m_dialect(connection.dialect()), m_query(m_db),
      m_prepared(false), m_rowsStatements(m_dialect != SqlDialect::Odbc) {
    // The conflict target names the one index whose refusal means "already stored"; every
    // other constraint still fails loudly.
    const QString statement = m_dialect == SqlDialect::PostgreSql
                                  ? kInsertCheckinout + kOnConflictSkip
                                  : kInsertCheckinout;
    m_prepared = m_query.prepare(statement);
    if (!m_prepared) {
        m_lastError = m_query.lastError();
        qCWarning(lcDb) << "cannot prepare the record insert:" << m_lastError.text();
    }
    if (m_dialect == SqlDialect::Sqlite) {
        m_sqliteRows = std::make_unique<SqliteRowInsert>(m_db);
        if (!m_sqliteRows->available())
            m_sqliteRows.reset();
    }
}

CheckinoutWriter::~CheckinoutWriter() = default;

InsertOutcome CheckinoutWriter::insert(const AttendanceRow& row) {
    if (!m_prepared)
        return InsertOutcome::Failed;
    if (!row.checkTime.isValid()) {
        m_lastError =
            QSqlError(QStringLiteral("invalid record time"), {}, QSqlError::StatementError);
        return InsertOutcome::Failed;
    }
    m_query.bindValue(0, row.userid);
    m_query.bindValue(1, DatabaseTimeText(row.checkTime));
    m_query.bindValue(2, row.checkType);
    m_query.bindValue(3, row.sensorid);
    m_query.bindValue(4, row.workType);
    m_query.bindValue(5, row.attFlag);
    if (!m_query.exec()) {
        const InsertOutcome outcome = ClassifyInsertError(m_query.lastError(), m_dialect);
        if (outcome == InsertOutcome::Failed)
            m_lastError = m_query.lastError();
        return outcome;
    }
    if (m_dialect == SqlDialect::PostgreSql && m_query.numRowsAffected() == 0)
        return InsertOutcome::Duplicate;
    return InsertOutcome::Inserted;
}

std::optional<std::vector<InsertOutcome>>
CheckinoutWriter::insertRows(const std::vector<AttendanceRow>& rows) {
    if (!m_rowsStatements)
        return std::nullopt;
    std::vector<InsertOutcome> outcomes;
    outcomes.reserve(rows.size());
    for (std::size_t first = 0; first < rows.size(); first += kMostRowsPerStatement) {
        const int count = int(std::min<std::size_t>(kMostRowsPerStatement, rows.size() - first));
        const bool stored = m_sqliteRows && m_sqliteRows->available()
                                ? m_sqliteRows->insert(rows.data() + first, count, outcomes)
                                : insertChunk(rows.data() + first, count, outcomes);
        if (!stored)
            return std::nullopt;
    }
    return outcomes;
}

bool CheckinoutWriter::insertChunk(const AttendanceRow* rows, int count,
                                   std::vector<InsertOutcome>& outcomes) {
    QSqlQuery* query = rowsStatement(count);
    if (!query)
        return false;
    std::vector<QString> keys;
    keys.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const AttendanceRow& row = rows[i];
        // An invalid time has no text; the row-by-row way reports it.
        if (!row.checkTime.isValid())
            return false;
        const QString timeText = DatabaseTimeText(row.checkTime);
        const int at = i * kColumns;
        query->bindValue(at, row.userid);
        query->bindValue(at + 1, timeText);
        query->bindValue(at + 2, row.checkType);
        query->bindValue(at + 3, row.sensorid);
        query->bindValue(at + 4, row.workType);
        query->bindValue(at + 5, row.attFlag);
        keys.push_back(RowKey(row.userid, timeText));
    }
    if (!query->exec()) {
        qCDebug(lcDb) << "record rows refused together:" << query->lastError().text();
        return false;
    }
    // The rows handed back are the ones stored; of equal rows the first one is.
    const std::size_t base = outcomes.size();
    outcomes.resize(base + std::size_t(count), InsertOutcome::Duplicate);
    while (query->next()) {
        MarkReturnedRow(keys, RowKey(query->value(0).toString(), ReturnedTimeText(query->value(1))),
                        outcomes.data() + base);
    }
    query->finish();
    return true;
}

QSqlQuery* CheckinoutWriter::rowsStatement(int count) {
    const auto cached = m_rowsQueries.find(count);
    if (cached != m_rowsQueries.end())
        return &cached->second;
    QString statement = kInsertCheckinout;
    for (int i = 1; i < count; ++i)
        statement += kRowValues;
    statement += kOnConflictSkip + kReturnStored;
    QSqlQuery query(m_db);
    if (!query.prepare(statement)) {
        // A database without the unique index, or too old for the statement: every block
        // goes row by row from now on.
        qCDebug(lcDb) << "record rows cannot be stored together:" << query.lastError().text();
        m_rowsStatements = false;
        return nullptr;
    }
    return &m_rowsQueries.emplace(count, std::move(query)).first->second;
}

QSqlRecord TableColumns(const DatabaseConnection& connection, const QString& table) {
    const QSqlDatabase db = connection.database();
    return db.record(connection.dialect() == SqlDialect::PostgreSql ? table.toLower() : table);
}

std::optional<std::vector<TerminalRecordStatus>>
ReadTerminalRecordStatus(const DatabaseConnection& connection) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "Select Clientid,ClientName,RecStatus,Clientnumber from FingerClient"))) {
        qCWarning(lcDb) << "cannot read the terminal record status:" << query.lastError().text();
        return std::nullopt;
    }
    std::vector<TerminalRecordStatus> rows;
    while (query.next()) {
        rows.push_back({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toInt(), query.value(3).toString()});
    }
    if (!AllRowsRead(query)) {
        qCWarning(lcDb) << "cannot read the terminal record status:" << query.lastError().text();
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<Pairing>> ReadPairings(const DatabaseConnection& connection) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "Select Userid,ClientNumber,PowerFlag from UserPower order by Userid,ClientNumber"))) {
        qCWarning(lcDb) << "cannot read the pairings:" << query.lastError().text();
        return std::nullopt;
    }
    std::vector<Pairing> rows;
    while (query.next()) {
        rows.push_back(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    }
    if (!AllRowsRead(query)) {
        qCWarning(lcDb) << "cannot read the pairings:" << query.lastError().text();
        return std::nullopt;
    }
    return rows;
}

} // namespace tavrel::app
