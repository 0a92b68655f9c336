#pragma once

#include "records/ExportCursor.h"
#include "records/SqliteRangeStatement.h"

struct sqlite3;

namespace tavrel::records {

// The export query run straight on the SQLite library under a connection of Qt's SQLite
// driver: the driver turns every value of every row into a variant of its own first, which
// costs about as much as SQLite's own work for the row. Each value reaches the row as the driver
// would have given it (text as text, a number in the digits the driver's variant prints, NULL as
// empty), so a file is the same to the byte whichever cursor read it. Must be used on the thread
// that owns the connection, and go before the connection is closed.
class SqliteExportCursor final : public ExportCursor {
public:
    SqliteExportCursor(sqlite3* handle, unsigned fieldMask);
    SqliteExportCursor(const SqliteExportCursor&) = delete;
    SqliteExportCursor& operator=(const SqliteExportCursor&) = delete;

    bool open(const RecordRange& range) override;
    bool next() override;

private:
    // Appends the value of a result column to m_text.
    void appendColumn(int column);
    void fail(const char* what);

    SqliteRangeStatement m_statement;
    std::vector<ExportField> m_fields; // the query's columns, in order
    bool m_timeChecked;
    QString m_text; // the row's values, one after the other
};

} // namespace tavrel::records
