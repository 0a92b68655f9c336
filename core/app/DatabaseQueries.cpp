#include "DatabaseQueries.h"

#include "DatabaseLogging.h"

#include <QSqlError>

namespace tavrel::app {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kInsertCheckinout =
    QStringLiteral("Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                   "values(:Userid,:Checktime,:Checktype,:Sensorid,:WorkType,:AttFlag)");
const QString kOnConflictSkip = QStringLiteral(" ON CONFLICT (Userid, CheckTime) DO NOTHING");

} // namespace

QString DatabaseTimeText(const QDateTime& time) {
    return time.toString(kTimeFormat);
}

CheckinoutWriter::CheckinoutWriter(const DatabaseConnection& connection)
    : m_dialect(connection.dialect()), m_query(connection.database()), m_prepared(false) {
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
}

InsertOutcome CheckinoutWriter::insert(const AttendanceRow& row) {
    if (!m_prepared)
        return InsertOutcome::Failed;
    if (!row.checkTime.isValid()) {
        m_lastError =
            QSqlError(QStringLiteral("invalid record time"), {}, QSqlError::StatementError);
        return InsertOutcome::Failed;
    }
    m_query.bindValue(QStringLiteral(":Userid"), row.userid);
    m_query.bindValue(QStringLiteral(":Checktime"), DatabaseTimeText(row.checkTime));
    m_query.bindValue(QStringLiteral(":Checktype"), row.checkType);
    m_query.bindValue(QStringLiteral(":Sensorid"), row.sensorid);
    m_query.bindValue(QStringLiteral(":WorkType"), row.workType);
    m_query.bindValue(QStringLiteral(":AttFlag"), row.attFlag);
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
    return rows;
}

} // namespace tavrel::app
