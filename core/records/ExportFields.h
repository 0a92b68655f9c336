#pragma once

#include "records/ExportRow.h"
#include "records/ExportSettings.h"
#include "records/RecordQuery.h"
#include "records/RecordTimePattern.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tavrel::records {

// The fields an export can hold, in the order they are written; the field mask has bit i
// for field i.
enum class ExportField {
    PersonnelNumber, // `Userid`, padded to the personnel-number width
    Name,            // `Name`
    CheckTime,       // `CheckTime` in the date pattern
    TerminalNumber,  // `Sensorid`
    TerminalName,    // `ClientName`
    Status,          // `CheckType`
    StatusName,      // `StatusText`
    Department,      // `DeptName`
    Duty,            // `Duty`
};
inline constexpr int kExportFieldCount = 9;
inline constexpr unsigned kAllExportFields = (1u << kExportFieldCount) - 1;

// The personnel number for an export: with a width w above 0, nine zeros are put in front
// and the last w characters kept (so at most nine zeros are ever added, and a number longer
// than w loses its leading digits, as the width says); with 0 the number as stored.
QString PadPersonnelNumber(const QString& userid, int width);
// The same, appended to out.
void AppendPaddedNumber(QString& out, QStringView userid, int width);

// The descriptions of the checked fields as the active language shows them, in field order:
// the heading of a CSV file or spreadsheet.
QStringList ExportHeadings(unsigned fieldMask);

// The checked fields, in field order.
std::vector<ExportField> CheckedExportFields(unsigned fieldMask);

// One field of a record as text and CSV files write it, appended to out without a string
// of its own; the date pattern is the settings' one, read once.
void AppendExportField(QString& out, const ExportRow& row, const ExportSettings& settings,
                       const RecordTimePattern& datePattern, ExportField field);

} // namespace tavrel::records
