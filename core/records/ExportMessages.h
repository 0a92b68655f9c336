#pragma once

#include "records/ExportSettings.h"

#include <QString>
#include <QStringList>

namespace tavrel::records {

// "Msg82": nothing to export because no field is checked.
QString NoFieldsMessage();
// "Msg48": the range holds no records, so there is nothing to export.
QString NoRecordsMessage();
// The export stopped at a character its code page cannot hold: text is the line that holds
// it (as it would have been written), character the character itself.
QString UnwritableCharacterMessage(const QString& text, const QString& character,
                                   ExportEncoding encoding);
// "FileExist": the question before an existing file is replaced; fileName without folder.
QString FileExistsQuestion(const QString& fileName);
// "OutFile": the notice after an export, finished or stopped; fileName with its folder.
QString ExportedMessage(const QString& fileName);

// The items of the format list, in `ExportFormat` order; the spreadsheet is an .xlsx file.
QStringList ExportFormatCaptions();
// The save dialog's filter for a format ("Savedialog1.Filter1" to "Filter3").
QString ExportSaveFilter(ExportFormat format);

} // namespace tavrel::records
