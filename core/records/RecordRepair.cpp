/*
 * Repairs a terminal's stored records in a fixed time window that may have been stored one day
 * late. PrepareRecordRepair runs before a download: for a terminal not yet listed in
 * T_UpdateClient, it moves the window's rows from Checkinout into the holding table T_Checkinout.
 * It then asks for a full download by clearing NewRecordsOnly. FinishRecordRepair runs after the
 * download: it reads the held rows back and looks for three samples of them in the fresh data.
 * When at least two samples are missing, it puts every held row back one day earlier, then deletes
 * the held rows and lists the terminal as done, in one transaction. A terminal already listed as
 * done, or one with seconds timestamps, is left to read new records only.
 */
#include "RecordRepair.h"

#include "RecordLogging.h"
#include "RecordStorage.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/InsertOutcome.h"
#include "app/QueryRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace tavrel::records {
namespace {

const QString kRepairDoneLine = QStringLiteral("...");
// Of the three samples, this many missing from the fresh download mean the held records are
// one day late.
constexpr int kMissesForShift = 2;
constexpr int kSampleCount = 3;

const QString kSelectDone =
    QStringLiteral("Select count(*) from T_UpdateClient where Clientid=:Clientid");
const QString kInsertDone =
    QStringLiteral("Insert into T_UpdateClient(Clientid) values(:Clientid)");
// Both window bounds are exclusive; order by Logid keeps the held rows in storage order, so the
// first and last samples are the earliest and latest stored.
const QString kHoldWindow = QStringLiteral(
    "Insert into T_Checkinout(Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag,Checked) "
    "Select Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag,Checked from Checkinout "
    "where Sensorid=:Sensorid and CheckTime>:Checktime1 and CheckTime<:Checktime2 order by Logid");
const QString kDeleteWindow =
    QStringLiteral("Delete from Checkinout where Sensorid=:Sensorid and CheckTime>:Checktime1 "
                   "and CheckTime<:Checktime2");
const QString kSelectHeld =
    QStringLiteral("Select Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag,Checked from "
                   "T_Checkinout where Sensorid=:Sensorid order by Logid");
const QString kFindSample =
    QStringLiteral("Select count(*) from Checkinout where Userid=:Userid and CheckTime=:CheckTime");
const QString kPutBack = QStringLiteral(
    "Insert into Checkinout(Userid,CheckTime,CheckType,Sensorid,WorkType,AttFlag,Checked) "
    "values(:Userid,:CheckTime,:CheckType,:Sensorid,:WorkType,:AttFlag,:Checked)");
// On PostgreSQL, ON CONFLICT with these columns needs a unique index or constraint on (Userid,
// CheckTime).
const QString kPutBackSkipStored = QStringLiteral(" ON CONFLICT (Userid, CheckTime) DO NOTHING");
const QString kCountHeld =
    QStringLiteral("Select count(*) from T_Checkinout where Sensorid=:Sensorid");
const QString kDeleteHeld = QStringLiteral("Delete from T_Checkinout where Sensorid=:Sensorid");

struct HeldRow {
    QString userid;
    QDateTime checkTime;
    QVariant checkType;
    QVariant sensorid;
    int workType = 0;
    int attFlag = 0;
    bool checked = false;
};

bool Exec(QSqlQuery& query, const char* what) {
    if (query.exec())
        return true;
    qCWarning(lcRecords) << "record repair:" << what << "failed:" << query.lastError().text();
    return false;
}

// The count of a one-parameter statement's rows for the terminal.
std::optional<int> CountFor(const app::DatabaseConnection& connection, const QString& statement,
                            const QString& parameter, const QString& client, const char* what) {
    QSqlQuery query(connection.database());
    query.prepare(statement);
    query.bindValue(parameter, client);
    if (!Exec(query, what) || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

std::optional<bool> RepairDone(const app::DatabaseConnection& connection, const QString& client) {
    const auto rows = CountFor(connection, kSelectDone, QStringLiteral(":Clientid"), client,
                               "reading T_UpdateClient");
    // An empty optional means the check itself failed; callers treat that as unknown, not as not
    // done.
    return rows ? std::optional<bool>(*rows > 0) : std::nullopt;
}

std::optional<int> HeldCount(const app::DatabaseConnection& connection, const QString& client) {
    return CountFor(connection, kCountHeld, QStringLiteral(":Sensorid"), client,
                    "counting the held records");
}

// Repeatable: a terminal already listed is not inserted again, and a failed check makes the
// listing fail too.
bool ListAsDone(const app::DatabaseConnection& connection, const QString& client) {
    const auto done = RepairDone(connection, client);
    if (!done)
        return false;
    if (*done)
        return true;
    QSqlQuery query(connection.database());
    query.prepare(kInsertDone);
    query.bindValue(QStringLiteral(":Clientid"), client);
    return Exec(query, "listing the terminal as done");
}

void BindWindow(QSqlQuery& query, const QString& client) {
    query.bindValue(QStringLiteral(":Sensorid"), client);
    query.bindValue(QStringLiteral(":Checktime1"), QString::fromLatin1(kRepairWindowStart));
    query.bindValue(QStringLiteral(":Checktime2"), QString::fromLatin1(kRepairWindowEnd));
}

// Moves the window's rows into the holding table; all or nothing.
bool HoldWindow(const app::DatabaseConnection& connection, const QString& client) {
    app::DatabaseTransaction transaction(connection.database());
    // If the transaction cannot start, nothing is moved, and the caller falls back to new records
    // only.
    if (!transaction.active())
        return false;
    QSqlQuery hold(connection.database());
    QSqlQuery remove(connection.database());
    hold.prepare(kHoldWindow);
    remove.prepare(kDeleteWindow);
    BindWindow(hold, client);
    BindWindow(remove, client);
    return Exec(hold, "holding the window") && Exec(remove, "deleting the window") &&
           transaction.commit();
}

std::optional<std::vector<HeldRow>> ReadHeld(const app::DatabaseConnection& connection,
                                             const QString& client) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(kSelectHeld);
    query.bindValue(QStringLiteral(":Sensorid"), client);
    if (!Exec(query, "reading the held records"))
        return std::nullopt;
    std::vector<HeldRow> rows;
    while (query.next()) {
        rows.push_back({query.value(0).toString(), StoredRecordTime(query.value(1)), query.value(2),
                        query.value(3), query.value(4).toInt(), query.value(5).toInt(),
                        query.value(6).toBool()});
    }
    if (!app::AllRowsRead(query)) {
        qCWarning(lcRecords) << "record repair: reading the held records failed:"
                             << query.lastError().text();
        return std::nullopt;
    }
    return rows;
}

// Samples of the held rows (the first, the one after it and the last) that the fresh
// download did not store again.
int CountMisses(const app::DatabaseConnection& connection, const std::vector<HeldRow>& held) {
    // Called only with a non-empty list. With one row all three samples are row 0, with two rows
    // they are 0, 1 and 1, and from three rows on they are 0, 1 and the last.
    const std::size_t last = held.size() - 1;
    const std::size_t samples[kSampleCount] = {0, std::min<std::size_t>(1, last), last};
    QSqlQuery query(connection.database());
    query.prepare(kFindSample);
    int misses = 0;
    for (const std::size_t sample : samples) {
        query.bindValue(QStringLiteral(":Userid"), held[sample].userid);
        query.bindValue(QStringLiteral(":CheckTime"),
                        app::DatabaseTimeText(held[sample].checkTime));
        // A failed lookup counts as a miss. finish() releases each result, so the same prepared
        // statement can be rebound for the next sample.
        if (!Exec(query, "looking for a sample") || !query.next() || query.value(0).toInt() == 0)
            ++misses;
        query.finish();
    }
    return misses;
}

bool PutBack(const app::DatabaseConnection& connection, const std::vector<HeldRow>& held,
             bool shiftOneDayBack) {
    QSqlQuery insert(connection.database());
    // A row the fresh download stored already stays as it is; on PostgreSQL a refused insert
    // would abort the whole transaction.
    const bool postgres = connection.dialect() == app::SqlDialect::PostgreSql;
    insert.prepare(postgres ? kPutBack + kPutBackSkipStored : kPutBack);
    for (const HeldRow& row : held) {
        insert.bindValue(QStringLiteral(":Userid"), row.userid);
        // addDays(-1) moves the calendar day back by one and keeps the time of day.
        insert.bindValue(
            QStringLiteral(":CheckTime"),
            app::DatabaseTimeText(shiftOneDayBack ? row.checkTime.addDays(-1) : row.checkTime));
        insert.bindValue(QStringLiteral(":CheckType"), row.checkType);
        insert.bindValue(QStringLiteral(":Sensorid"), row.sensorid);
        insert.bindValue(QStringLiteral(":WorkType"), row.workType);
        insert.bindValue(QStringLiteral(":AttFlag"), row.attFlag);
        insert.bindValue(QStringLiteral(":Checked"), row.checked);
        // Duplicates are passed over on every dialect, so rows the fresh download already stored
        // stay single; any other refusal stops the put-back before the caller commits.
        if (!insert.exec() && app::ClassifyInsertError(insert.lastError(), connection.dialect()) !=
                                  app::InsertOutcome::Duplicate) {
            qCWarning(lcRecords) << "record repair: a held record cannot go back:"
                                 << insert.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

void PrepareRecordRepair(terminal::TerminalSession& session,
                         const app::DatabaseConnection& connection) {
    link::TMachineInfo& machine = session.machine();
    // Terminals with seconds timestamps are not repaired and keep reading new records only.
    if (machine.SecondsTimestamps) {
        machine.NewRecordsOnly = true;
        return;
    }
    const QString client = QString::number(machine.TerminalNo);
    const auto done = RepairDone(connection, client);
    // A failed check and a finished repair both mean new records only, so an unreadable list never
    // triggers a full download.
    if (!done || *done) {
        machine.NewRecordsOnly = true;
        return;
    }
    // Under way already: the window's rows now in `Checkinout` came from a full download that
    // broke off, decoded as the terminal keeps them. Holding them too would let the samples
    // of the old rows move them a day back beside their fresh copies.
    const auto held = HeldCount(connection, client);
    if (!held) {
        machine.NewRecordsOnly = true;
        return;
    }
    // Held rows left from an earlier attempt mean the hold is done already; only the full download
    // is asked for again.
    if (*held > 0) {
        machine.NewRecordsOnly = false;
        return;
    }
    // A failed hold postpones the repair: the terminal reads new records only, and a later call
    // tries again because it is not listed as done.
    machine.NewRecordsOnly = !HoldWindow(connection, client);
    if (machine.NewRecordsOnly)
        qCWarning(lcRecords) << "record repair of terminal" << client << "postponed";
}

bool FinishRecordRepair(terminal::TerminalSession& session,
                        const app::DatabaseConnection& connection, bool downloaded) {
    session.writeLine(kRepairDoneLine);
    const QString client = QString::number(session.machine().TerminalNo);
    const auto held = ReadHeld(connection, client);
    if (!held)
        return false;
    // No held rows means nothing was moved, so the terminal is simply listed as done.
    if (held->empty())
        return ListAsDone(connection, client);
    // Without a completed download the samples cannot be checked, so all three count as missed and
    // the held rows go back one day earlier.
    const int misses = downloaded ? CountMisses(connection, *held) : kSampleCount;

    app::DatabaseTransaction transaction(connection.database());
    if (!transaction.active() || !PutBack(connection, *held, misses >= kMissesForShift))
        return false;
    QSqlQuery remove(connection.database());
    remove.prepare(kDeleteHeld);
    remove.bindValue(QStringLiteral(":Sensorid"), client);
    // The delete and the listing share the put-back's transaction; any failure returns without
    // committing.
    return Exec(remove, "emptying the holding table") && ListAsDone(connection, client) &&
           transaction.commit();
}

} // namespace tavrel::records
