/*
 * Keeps one FleetHealth row per terminal. RecordTurn folds an operation's TurnReport into that
 * row, SetCapacity stores the administrator's limits and writes an audit entry, and LoadFleet
 * reads every registered terminal together with its row. Writers call ensureRow first so that
 * every UPDATE has a row to hit. Each write runs in a DatabaseTransaction that is committed only
 * after every statement has succeeded. Times are stored as text in one fixed format and read back
 * with the same format. NULL columns become invalid times or empty optionals.
 */
#include "FleetHealth.h"

#include "app/DatabaseTransaction.h"
#include "app/QueryRows.h"
#include "audit/AuditTrail.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>

namespace tavrel::fleet {
namespace {

Q_LOGGING_CATEGORY(lcFleet, "tavrel.fleet")

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An invalid time becomes a null string variant, so the column is stored as NULL rather than as
// empty text.
QVariant timeText(const QDateTime& time) {
    return time.isValid() ? QVariant(time.toString(kTimeFormat))
                          : QVariant(QMetaType(QMetaType::QString));
}

// NULL gives an invalid time, and so does text that is not in kTimeFormat.
QDateTime timeFrom(const QVariant& value) {
    return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), kTimeFormat);
}

// This keeps NULL apart from zero, so an unset capacity or alarm stays unset instead of reading as
// 0.
std::optional<int> intFrom(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

bool run(QSqlQuery& query, const QString& what) {
    if (query.exec())
        return true;
    // The caller says once that the health is not kept; each statement only in the debug log.
    qCDebug(lcFleet) << what << query.lastError().text();
    return false;
}

// The terminal's row exists afterwards; a terminal first met gets an empty one.
bool ensureRow(const QSqlDatabase& db, const QString& number) {
    // This is a lookup followed by an insert only when the lookup finds no row.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM FleetHealth WHERE ClientNumber = ?"));
    query.addBindValue(number);
    if (!run(query, QStringLiteral("fleet row")))
        return false;
    if (query.next())
        return true;
    query.prepare(QStringLiteral("INSERT INTO FleetHealth (ClientNumber) VALUES (?)"));
    query.addBindValue(number);
    return run(query, QStringLiteral("new fleet row"));
}

// The assignments text goes straight into the statement. Its values are bound in order, and the
// number is bound last for the WHERE clause, so values must hold exactly one entry per "?" in
// assignments.
bool update(const QSqlDatabase& db, const QString& number, const QString& assignments,
            const QVariantList& values) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE FleetHealth SET ") + assignments +
                  QStringLiteral(" WHERE ClientNumber = ?"));
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.addBindValue(number);
    return run(query, QStringLiteral("fleet update"));
}

// Each part of the turn is its own UPDATE, and the first one that fails returns false so that
// RecordTurn never reaches its commit.
bool writeTurn(const QSqlDatabase& db, const TurnReport& turn) {
    const QVariant at = timeText(turn.at);
    // An operation that needs no reply has its end as the contact.
    const QDateTime contact = turn.lastReply.isValid()
                                  ? turn.lastReply
                                  : (turn.reached && !turn.stopped ? turn.at : QDateTime());
    // For example, a last reply at 10:02 in a turn ending at 10:05 stores 10:02. With no reply, a
    // reached and unstopped turn stores 10:05, and a stopped one stores nothing.
    if (contact.isValid() &&
        !update(db, turn.number, QStringLiteral("LastContact = ?"), {timeText(contact)}))
        return false;
    // The streak is reset only when there is a contact, so a turn that was stopped before any
    // reply leaves the streak as it was.
    if (turn.reached) {
        if (contact.isValid() && !update(db, turn.number, QStringLiteral("FailureStreak = 0"), {}))
            return false;
    } else if (!update(db, turn.number,
                       QStringLiteral("FailureStreak = FailureStreak + 1, LastFailure = ?, "
                                      "LastFailureTime = ?"),
                       {turn.failureLine.left(250), at})) {
        return false;
    }
    // The terminal's FingerprintCount goes into the TemplateCount column, and the turn's time
    // becomes CountsTime.
    if (turn.counts && !update(db, turn.number,
                               QStringLiteral("UserCount = ?, TemplateCount = ?, RecordCount = ?, "
                                              "NewRecordCount = ?, CountsTime = ?"),
                               {turn.counts->UserCount, turn.counts->FingerprintCount,
                                turn.counts->RecordCount, turn.counts->NewRecordCount, at}))
        return false;
    if (turn.recordAlarm &&
        !update(db, turn.number, QStringLiteral("RecordAlarm = ?"), {*turn.recordAlarm}))
        return false;
    // LastDownload is the turn's time, not the time the download finished.
    return !turn.downloaded ||
           update(db, turn.number, QStringLiteral("LastDownload = ?, LastDownloadCount = ?"),
                  {at, *turn.downloaded});
}

} // namespace

bool RecordTurn(const app::DatabaseConnection& connection, const TurnReport& turn) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    // Evaluation stops at the first false, so commit runs only when the transaction started and
    // every statement succeeded.
    return transaction.active() && ensureRow(db, turn.number) && writeTurn(db, turn) &&
           transaction.commit();
}

namespace {
// Each capacity's column and its name in the audit trail.
struct CapacityColumn {
    const char* column;
    const char* name;
    std::optional<int> value;
};
// Both storeCapacity and SetCapacity walk this same array in the same order: users, templates,
// records.
std::array<CapacityColumn, 3> capacityColumns(const Capacity& capacity) {
    return {{{"UserCapacity", "users", capacity.users},
             {"TemplateCapacity", "templates", capacity.templates},
             {"RecordCapacity", "records", capacity.records}}};
}
} // namespace

static bool storeCapacity(const app::DatabaseConnection& connection, const QString& number,
                          const Capacity& capacity) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!transaction.active() || !ensureRow(db, number))
        return false;
    // Each capacity that is set gets its own UPDATE, and one that is not set leaves its column
    // untouched.
    for (const CapacityColumn& entry : capacityColumns(capacity)) {
        if (entry.value &&
            !update(db, number, QString::fromLatin1(entry.column) + QStringLiteral(" = ?"),
                    {*entry.value}))
            return false;
    }
    return transaction.commit();
}

bool SetCapacity(const app::DatabaseConnection& connection, const QString& number,
                 const Capacity& capacity) {
    // The audit entry is written whether or not the store succeeded, with the outcome in its
    // result. Users 500 and records 80000 give the text "fleet capacity NUMBER users 500 records
    // 80000".
    const bool stored = storeCapacity(connection, number, capacity);
    QString values;
    for (const CapacityColumn& entry : capacityColumns(capacity)) {
        if (entry.value)
            values += QStringLiteral(" %1 %2").arg(QLatin1String(entry.name)).arg(*entry.value);
    }
    audit::AppendAudit(connection, QStringLiteral("fleet capacity ") + number + values, {},
                       audit::ResultText(stored));
    return stored;
}

std::optional<std::vector<FleetRow>> LoadFleet(const app::DatabaseConnection& connection) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // The LEFT JOIN keeps terminals that have no FleetHealth row yet. Their health columns read as
    // NULL, which gives invalid times, zero numbers and empty optionals.
    if (!query.exec(QStringLiteral(
            "SELECT c.ClientNumber, c.ClientName, h.LastContact, h.LastDownload, "
            "h.LastDownloadCount, h.FailureStreak, h.LastFailure, h.LastFailureTime, "
            "h.UserCount, h.TemplateCount, h.RecordCount, h.NewRecordCount, h.CountsTime, "
            "h.UserCapacity, h.TemplateCapacity, h.RecordCapacity, h.RecordAlarm "
            "FROM FingerClient c LEFT JOIN FleetHealth h ON h.ClientNumber = c.ClientNumber"))) {
        qCWarning(lcFleet) << "fleet cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    std::vector<FleetRow> rows;
    while (query.next()) {
        FleetRow row;
        row.number = query.value(0).toString();
        row.name = query.value(1).toString();
        row.lastContact = timeFrom(query.value(2));
        row.lastDownload = timeFrom(query.value(3));
        row.lastDownloadCount = query.value(4).toInt();
        row.failureStreak = query.value(5).toInt();
        row.lastFailure = query.value(6).toString();
        row.lastFailureTime = timeFrom(query.value(7));
        // The counts exist only when UserCount is not NULL, and the other three count columns are
        // read without their own NULL checks.
        if (!query.value(8).isNull()) {
            protocol::RecordCounts counts;
            counts.UserCount = query.value(8).toInt();
            counts.FingerprintCount = query.value(9).toInt();
            counts.RecordCount = query.value(10).toInt();
            counts.NewRecordCount = query.value(11).toInt();
            row.counts = counts;
        }
        row.countsTime = timeFrom(query.value(12));
        // The values go in by position: users, templates, records.
        row.capacity = {intFrom(query.value(13)), intFrom(query.value(14)),
                        intFrom(query.value(15))};
        row.recordAlarm = intFrom(query.value(16));
        rows.push_back(std::move(row));
    }
    // If AllRowsRead reports a failure, the rows gathered so far are dropped and nothing is
    // returned.
    if (!app::AllRowsRead(query)) {
        qCWarning(lcFleet) << "fleet cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    return rows;
}

} // namespace tavrel::fleet
