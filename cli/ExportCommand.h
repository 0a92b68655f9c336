#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `export`: the stored records of a date range to a text, CSV or spreadsheet file, with the
// export settings of the records tab.
const Command& ExportCommand();

} // namespace tavrel::cli
