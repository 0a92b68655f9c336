/*
 * Picks the concrete writer class for the settings' format. The settings are passed on to that
 * writer.
 */
#include "records/ExportWriter.h"

#include "records/CsvExportWriter.h"
#include "records/TextExportWriter.h"
#include "records/XlsxExportWriter.h"

namespace tavrel::records {

std::unique_ptr<ExportWriter> MakeExportWriter(const ExportSettings& settings) {
    switch (settings.format) {
    case ExportFormat::Text:
        return std::make_unique<TextExportWriter>(settings);
    case ExportFormat::Csv:
        return std::make_unique<CsvExportWriter>(settings);
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxExportWriter>(settings);
    }
    // A format outside the enum gets no writer.
    return nullptr;
}

} // namespace tavrel::records
