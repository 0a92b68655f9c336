/*
 * Reads and writes the export code page as a name in the program's settings file, which is opened
 * in the settings encoding on each call.
 */
#include "records/ExportEncodingSetting.h"

#include "app/IniFile.h"
#include "app/SystemSettings.h"
#include "records/ExportLogging.h"

namespace tavrel::records {

namespace {

const QString kSection = QStringLiteral("System");
const QString kKey = QStringLiteral("ExportEncoding");

app::IniFile SettingsFile(const QString& programFolder) {
    return app::IniFile(app::SettingsFilePath(programFolder), app::kSettingsEncoding);
}

} // namespace

ExportEncoding LoadExportEncoding(const QString& programFolder) {
    const QString stored = SettingsFile(programFolder).readString(kSection, kKey);
    // A missing key falls back to GBK silently; a name ExportEncodingFromName does not know is
    // logged and also falls back to GBK.
    if (stored.isEmpty())
        return ExportEncoding::Gbk;
    const std::optional<ExportEncoding> encoding = ExportEncodingFromName(stored);
    if (!encoding)
        qCWarning(lcExport) << "ExportEncoding" << stored
                            << "is neither GBK nor UTF-8; GBK is used";
    return encoding.value_or(ExportEncoding::Gbk);
}

bool SaveExportEncoding(const QString& programFolder, ExportEncoding encoding) {
    // Stores the encoding's name, which LoadExportEncoding reads back.
    return SettingsFile(programFolder).writeString(kSection, kKey, ExportEncodingName(encoding));
}

} // namespace tavrel::records
