#include "records/ExportCursor.h"

#include "records/ExportLogging.h"

#include <QSqlError>

namespace tavrel::records {

namespace {

// The view's column of each export field, in field order.
constexpr std::array<const char*, kExportFieldCount> kColumns{
    "Userid",    "Name",       "CheckTime", "Sensorid", "ClientName",
    "CheckType", "StatusText", "DeptName",  "Duty"};

QString SelectStatement(const std::vector<ExportField>& fields) {
    QStringList columns;
    for (const ExportField field : fields)
        columns << QString::fromLatin1(kColumns[std::size_t(field)]);
    return QStringLiteral("Select %1 from V_Record Where CheckTime>=:Rq1 and CheckTime<=:Rq2 "
                          "order by CheckTime,Logid")
        .arg(columns.join(u','));
}

// SQLite hands back the stored text, PostgreSQL a date-time with the stored fields.
RecordTimeParts TimeParts(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return TimePartsOf(value.toDateTime());
    return StoredTimeParts(value.toString());
}

} // namespace

ExportCursor::ExportCursor(const app::DatabaseConnection& connection, unsigned fieldMask)
    : m_query(connection.database()), m_fields(CheckedExportFields(fieldMask)) {
    m_query.setForwardOnly(true);
}

bool ExportCursor::open(const RecordRange& range) {
    m_error.clear();
    if (!m_query.prepare(SelectStatement(m_fields))) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "cannot prepare the export query:" << m_error;
        return false;
    }
    // Whole days, with both bounds in the spelling the records are stored in (as the record
    // grid and the record count use them).
    const QString day = QStringLiteral("yyyy-MM-dd");
    const QString midnight = QStringLiteral(" 00:00:00");
    m_query.bindValue(QStringLiteral(":Rq1"), range.from.toString(day) + midnight);
    m_query.bindValue(QStringLiteral(":Rq2"), range.to.addDays(1).toString(day) + midnight);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        qCWarning(lcExport) << "the export query failed:" << m_error;
        return false;
    }
    return true;
}

bool ExportCursor::next() {
    if (!m_query.next()) {
        if (m_query.lastError().isValid()) {
            m_error = m_query.lastError().text();
            qCWarning(lcExport) << "reading the records failed:" << m_error;
        }
        return false;
    }
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        const ExportField field = m_fields[column];
        const QVariant value = m_query.value(int(column));
        if (field == ExportField::CheckTime)
            m_row.checkTime = TimeParts(value);
        else
            m_values[std::size_t(field)] = value.toString();
    }
    const auto view = [this](ExportField field) {
        return QStringView(m_values[std::size_t(field)]);
    };
    m_row.userid = view(ExportField::PersonnelNumber);
    m_row.name = view(ExportField::Name);
    m_row.sensorid = view(ExportField::TerminalNumber);
    m_row.clientName = view(ExportField::TerminalName);
    m_row.checkType = view(ExportField::Status);
    m_row.statusText = view(ExportField::StatusName);
    m_row.deptName = view(ExportField::Department);
    m_row.duty = view(ExportField::Duty);
    return true;
}

} // namespace tavrel::records
