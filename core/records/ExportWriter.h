#pragma once

#include "records/ExportRow.h"
#include "records/ExportSettings.h"
#include "records/RecordQuery.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tavrel::records {

// Writes one export file: a heading (where the format has one), then one record after the
// other as they come, so that memory does not grow with the number of records. Nothing
// replaces an existing file until finish() succeeds; a writer dropped before that leaves any
// earlier file of that name as it was.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;

    // headings: the descriptions of the exported fields, in field order.
    virtual bool open(const QString& fileName, const QStringList& headings) = 0;
    // The checked fields of one record, as the settings format them.
    virtual bool writeRow(const ExportRow& row) = 0;
    bool writeRecord(const ListedRecord& record) { return writeRow(ExportRowOf(record)); }
    virtual bool finish() = 0;

    // Why the last call failed.
    QString error() const { return m_error; }

protected:
    bool fail(QString error) {
        m_error = std::move(error);
        return false;
    }

private:
    QString m_error;
};

// The writer for the settings' format.
std::unique_ptr<ExportWriter> MakeExportWriter(const ExportSettings& settings);

} // namespace tavrel::records
