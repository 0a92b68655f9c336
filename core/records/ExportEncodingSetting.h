#pragma once

#include "records/ExportSettings.h"

#include <QString>

namespace tavrel::records {

// The export code page is kept in `RIRuzuz.dat`, section `System`, key `ExportEncoding`
// ("GBK" or "UTF-8"), so that the records tab and tavrel-cli start from the user's last
// choice. A missing key or any other value is GBK.
ExportEncoding LoadExportEncoding(const QString& programFolder);
// False when the settings file cannot be written.
bool SaveExportEncoding(const QString& programFolder, ExportEncoding encoding);

} // namespace tavrel::records
