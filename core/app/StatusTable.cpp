/*
 * Keeps table `Status`, one row per attendance state from 0 to 15, and gives the defaults missing
 * rows get. NameDefaultStatusesStep is an upgrade step that replaces the number texts of earlier
 * versions with the default texts once. It marks that by creating a table. EnsureStatusRows reads
 * each state with one prepared query. It inserts the default for a missing row and then reads the
 * row back, so the result always shows what is stored.
 */
#include "StatusTable.h"

#include "ActiveLanguage.h"
#include "DatabaseLogging.h"
#include "InsertOutcome.h"
#include "SchemaScripts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::app {

namespace {

// Prepared once by EnsureStatusRows and executed by ReadStatusRow for each state in turn.
const QString kSelectStatus = QStringLiteral("Select Statusid, StatusChar, StatusText from Status "
                                             "where Statusid=:Statusid");
// Earlier versions stored each status's number as its text. The table marks a database whose
// rows have been given their default texts, which happens once: a number stored later is a
// status somebody left unnamed (a list read from a terminal), and a text edited stays.
constexpr char kStatusesNamed[] = "StatusTextsNamed";
// Only a row whose text is still its own number is renamed: status 2 stored as "2" gets its
// default text, while an edited text does not match `:Number` and is left as it is.
const QString kNameStatus = QStringLiteral("Update Status set StatusText=:StatusText "
                                           "where Statusid=:Statusid and StatusText=:Number");
// Indexed by status number, so exactly the states 0 to 5 have built-in texts.
constexpr const char* kNamedStatuses[] = {"签到",     "签退",     "外出",
                                          "外出返回", "加班签到", "加班签退"};

const QString kInsertStatus = QStringLiteral("Insert into Status(Statusid,StatusChar,StatusText) "
                                             "values(:Statusid,:StatusChar,:StatusText)");

// Reads row n into entry; false with error set when the query fails, false with an empty
// error when there is no such row.
bool ReadStatusRow(QSqlQuery& query, int status, StatusEntry* entry, QString* error) {
    query.bindValue(QStringLiteral(":Statusid"), status);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;
    *entry = {QString::number(status), query.value(1).toString(), query.value(2).toString()};
    // Releases the result, so the same prepared query can be run for the next status without this
    // one still being read.
    query.finish();
    return true;
}

} // namespace

// Status 0 gives "0", "I" and its default text; status 7 gives "7", "7", "7".
StatusEntry StatusTable::DefaultEntry(int status) {
    const QString number = QString::number(status);
    QString statusChar = number;
    if (status == 0)
        statusChar = QStringLiteral("I");
    else if (status == 1)
        statusChar = QStringLiteral("O");
    return {number, statusChar, DefaultText(status)};
}

QString StatusTable::DefaultText(int status) {
    // Numbers outside the built-in list, 6 to 15 included, get their own number, the unnamed form.
    if (status < 0 || status >= int(std::size(kNamedStatuses)))
        return QString::number(status);
    return LangText(QStringLiteral("FrmStatus"), QStringLiteral("DefaultText%1").arg(status),
                    QString::fromUtf8(kNamedStatuses[std::size_t(status)]));
}

UpgradeStep NameDefaultStatusesStep() {
    UpgradeStep step = CreateStep(QString::fromLatin1(kStatusesNamed), {});
    step.name = QStringLiteral("name the default statuses");
    step.run = [](const QSqlDatabase& db) -> StepOutcome {
        QSqlQuery query(db);
        // The marker table is created inside the step's transaction. If a later update fails, the
        // rollback removes it too, and the step is tried again at the next start.
        if (!query.exec(QStringLiteral("CREATE TABLE %1 (Named integer)")
                            .arg(QString::fromLatin1(kStatusesNamed))))
            return {query.lastError().text()};
        if (!query.prepare(kNameStatus))
            return {query.lastError().text()};
        for (int status = 0; status < int(std::size(kNamedStatuses)); ++status) {
            query.bindValue(QStringLiteral(":StatusText"), StatusTable::DefaultText(status));
            query.bindValue(QStringLiteral(":Statusid"), status);
            query.bindValue(QStringLiteral(":Number"), QString::number(status));
            if (!query.exec())
                return {query.lastError().text()};
        }
        return {};
    };
    return step;
}

const StatusEntry* StatusTable::entry(int status) const {
    if (status < 0 || status >= kStatusCount)
        return nullptr;
    return &m_entries[std::size_t(status)];
}

void StatusTable::setEntry(int status, StatusEntry entry) {
    if (status >= 0 && status < kStatusCount)
        m_entries[std::size_t(status)] = std::move(entry);
}

// A failure to prepare either query returns both error texts joined; one of them is usually empty.
StatusRowsResult EnsureStatusRows(const DatabaseConnection& connection) {
    const QSqlDatabase db = connection.database();
    QSqlQuery select(db);
    QSqlQuery insert(db);
    if (!select.prepare(kSelectStatus) || !insert.prepare(kInsertStatus))
        return {std::nullopt, select.lastError().text() + insert.lastError().text()};
    StatusTable table;
    for (int status = 0; status < StatusTable::kStatusCount; ++status) {
        StatusEntry entry;
        QString error;
        if (!ReadStatusRow(select, status, &entry, &error)) {
            if (!error.isEmpty())
                return {std::nullopt, error};
            const StatusEntry fresh = StatusTable::DefaultEntry(status);
            insert.bindValue(QStringLiteral(":Statusid"), status);
            insert.bindValue(QStringLiteral(":StatusChar"), fresh.statusChar);
            insert.bindValue(QStringLiteral(":StatusText"), fresh.statusText);
            // A duplicate here means another connection inserted the row after the read, so it is
            // not an error.
            if (!insert.exec() && ClassifyInsertError(insert.lastError(), connection.dialect()) !=
                                      InsertOutcome::Duplicate)
                return {std::nullopt, insert.lastError().text()};
            // Reading back takes whatever row is stored, so a row another connection inserted wins
            // over these defaults.
            if (!ReadStatusRow(select, status, &entry, &error)) {
                return {std::nullopt, error.isEmpty()
                                          ? QStringLiteral("status row %1 vanished").arg(status)
                                          : error};
            }
        }
        table.setEntry(status, entry);
    }
    return {table, {}};
}

} // namespace tavrel::app
