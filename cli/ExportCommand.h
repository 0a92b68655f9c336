#pragma once

#include <QStringList>

namespace tavrel::cli {

// `export`: the stored records of a date range to a text, CSV or spreadsheet file, with the
// export settings of the records tab.
int RunExportCommand(const QStringList& arguments);

} // namespace tavrel::cli
