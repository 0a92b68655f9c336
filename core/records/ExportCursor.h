#pragma once

#include "app/DatabaseConnection.h"
#include "records/ExportFields.h"
#include "records/ExportRow.h"
#include "records/RecordQuery.h"

#include <QSqlQuery>
#include <QString>
#include <array>
#include <memory>

namespace tavrel::records {

// The records of a range as an export walks them, in the export's order (by time, then in
// storage order): only the columns of the checked fields are asked for, and each row is handed
// over as views of values the cursor holds, so that nothing is copied or converted that the
// file does not hold.
class ExportCursor {
public:
    virtual ~ExportCursor() = default;

    // Runs the query; false with error() set when the database refuses it.
    virtual bool open(const RecordRange& range) = 0;
    // Moves to the next record; false at the end or on a failure (error() tells which).
    virtual bool next() = 0;
    // The fields not checked are empty.
    const ExportRow& row() const { return m_row; }
    QString error() const { return m_error; }

protected:
    // Points the row's text fields at the values, by field; the time is set apart.
    void viewValues(const std::array<QStringView, kExportFieldCount>& values);

    ExportRow m_row;
    QString m_error;
};

// The export query over the checked fields' columns, with the range's bounds as the
// parameters :Rq1 and :Rq2 (in that order).
QString ExportStatement(const std::vector<ExportField>& fields);
// The two bounds: whole days, in the spelling the records are stored in (as the record grid
// and the record count use them).
std::pair<QString, QString> ExportBounds(const RecordRange& range);

// Through the connection's Qt driver, on any database; the values come as the driver converts
// them.
class DriverExportCursor final : public ExportCursor {
public:
    DriverExportCursor(const app::DatabaseConnection& connection, unsigned fieldMask);

    bool open(const RecordRange& range) override;
    bool next() override;

private:
    QSqlQuery m_query;
    std::vector<ExportField> m_fields; // the query's columns, in order
    std::array<QString, kExportFieldCount> m_values;
};

// The fastest cursor the connection offers: on SQLite the library's own rows (see
// SqliteExportCursor.h), elsewhere the driver's.
std::unique_ptr<ExportCursor> MakeExportCursor(const app::DatabaseConnection& connection,
                                               unsigned fieldMask);

} // namespace tavrel::records
