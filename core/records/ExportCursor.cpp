/*
 * Builds the export query from the checked fields and runs it through SQLite's own library or
 * through the Qt driver. The driver cursor reads each row's columns in the order of its field
 * list, keeps the text values in a per-field array, and points the shared ExportRow at them
 * through viewValues(). The time is turned into parts on its own. Fields not checked are never
 * written and stay empty.
 */
#include "records/ExportCursor.h"

#include "app/SqliteRowInsert.h"
#include "records/ExportLogging.h"
#include "records/SqliteExportCursor.h"

#include <QSqlError>

namespace tavrel::records {

namespace {

// The view's column of each export field, in field order.
constexpr std::array<const char*, kExportFieldCount> kColumns{
    "Userid",    "Name",       "CheckTime", "Sensorid", "ClientName",
    "CheckType", "StatusText", "DeptName",  "Duty"};

// SQLite hands back the stored text, PostgreSQL a date-time with the stored fields.
RecordTimeParts TimeParts(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return TimePartsOf(value.toDateTime());
    return StoredTimeParts(value.toString());
}

} // namespace

// Columns come from kColumns by field number, so that table's order must match ExportField's.
// Sorting by CheckTime, then Logid, keeps records of the same time in storage order.
QString ExportStatement(const std::vector<ExportField>& fields) {
    QStringList columns;
    for (const ExportField field : fields)
        columns << QString::fromLatin1(kColumns[std::size_t(field)]);
    return QStringLiteral("Select %1 from V_Record Where CheckTime>=:Rq1 and CheckTime<=:Rq2 "
                          "order by CheckTime,Logid")
        .arg(columns.join(u','));
}

std::pair<QString, QString> ExportBounds(const RecordRange& range) {
    const QString day = QStringLiteral("yyyy-MM-dd");
    const QString midnight = QStringLiteral(" 00:00:00");
    // The lower bound is the midnight that starts `from`, the upper one the midnight that starts
    // the day after `to`, so all of `to` is in range.
    return {range.from.toString(day) + midnight, range.to.addDays(1).toString(day) + midnight};
}

void ExportCursor::viewValues(const std::array<QStringView, kExportFieldCount>& values) {
    const auto value = [&values](ExportField field) { return values[std::size_t(field)]; };
    m_row.userid = value(ExportField::PersonnelNumber);
    m_row.name = value(ExportField::Name);
    m_row.sensorid = value(ExportField::TerminalNumber);
    m_row.clientName = value(ExportField::TerminalName);
    m_row.checkType = value(ExportField::Status);
    m_row.statusText = value(ExportField::StatusName);
    m_row.deptName = value(ExportField::Department);
    m_row.duty = value(ExportField::Duty);
}

std::unique_ptr<ExportCursor> MakeExportCursor(const app::DatabaseConnection& connection,
                                               unsigned fieldMask) {
    // A non-null handle selects the SQLite cursor; otherwise the driver cursor is used.
    if (sqlite3* handle = app::SqliteHandle(connection.database()))
        return std::make_unique<SqliteExportCursor>(handle, fieldMask);
    return std::make_unique<DriverExportCursor>(connection, fieldMask);
}

DriverExportCursor::DriverExportCursor(const app::DatabaseConnection& connection,
                                       unsigned fieldMask)
    : m_query(connection.database()), m_fields(CheckedExportFields(fieldMask)) {
    // Forward-only spares the driver from keeping rows already read, since the export reads each
    // row once.
    m_query.setForwardOnly(true);
}

bool DriverExportCursor::open(const RecordRange& range) {
    m_error.clear();
    if (!m_query.prepare(ExportStatement(m_fields))) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "cannot prepare the export query:" << m_error;
        return false;
    }
    const auto [from, to] = ExportBounds(range);
    m_query.bindValue(QStringLiteral(":Rq1"), from);
    m_query.bindValue(QStringLiteral(":Rq2"), to);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "the export query failed:" << m_error;
        return false;
    }
    return true;
}

bool DriverExportCursor::next() {
    if (!m_query.next()) {
        // At the end and on failure alike the query gives no row; only a valid lastError marks a
        // failure, so error() stays empty at a normal end.
        if (m_query.lastError().isValid()) {
            m_error = m_query.lastError().text();
            qCWarning(lcExport) << "reading the records failed:" << m_error;
        }
        return false;
    }
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        const ExportField field = m_fields[column];
        // The column index is the position in m_fields, the order in which ExportStatement listed
        // the columns.
        const QVariant value = m_query.value(int(column));
        if (field == ExportField::CheckTime)
            m_row.checkTime = TimeParts(value);
        else
            m_values[std::size_t(field)] = value.toString();
    }
    std::array<QStringView, kExportFieldCount> views;
    // The views point into m_values, so a row holds only until the next call overwrites those
    // strings.
    std::copy(m_values.begin(), m_values.end(), views.begin());
    viewValues(views);
    return true;
}

} // namespace tavrel::records
