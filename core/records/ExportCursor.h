#pragma once

#include "app/DatabaseConnection.h"
#include "records/ExportFields.h"
#include "records/ExportRow.h"
#include "records/RecordQuery.h"

#include <QSqlQuery>
#include <QString>
#include <array>

namespace tavrel::records {

// The records of a range as an export walks them, in the export's order (by time, then in
// storage order): only the columns of the checked fields are asked for, and each row is handed
// over as views of the values the driver returned, so that nothing is copied or converted
// that the file does not hold.
class ExportCursor {
public:
    ExportCursor(const app::DatabaseConnection& connection, unsigned fieldMask);

    // Runs the query; false with error() set when the database refuses it.
    bool open(const RecordRange& range);
    // Moves to the next record; false at the end or on a failure (error() tells which).
    bool next();
    // The fields not checked are empty.
    const ExportRow& row() const { return m_row; }
    QString error() const { return m_error; }

private:
    QSqlQuery m_query;
    std::vector<ExportField> m_fields; // the query's columns, in order
    std::array<QString, kExportFieldCount> m_values;
    ExportRow m_row;
    QString m_error;
};

} // namespace tavrel::records
