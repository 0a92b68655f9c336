#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrel::records {

enum class ExportFormat { Text, Csv, Xlsx };

// The code page of text and CSV files, chosen by the user and independent of the language the
// program shows: GBK, the 8-bit code page of the systems these files are read on, or UTF-8
// with a byte-order mark, which holds every character and which spreadsheet programs
// recognise by that mark.
enum class ExportEncoding { Gbk, Utf8WithBom };

// "GBK" or "UTF-8": the value in the settings file and the name messages use.
QString ExportEncodingName(ExportEncoding encoding);
// The encoding a name stands for, letter case and the dash aside ("gbk", "utf8", "UTF-8");
// nothing for any other name.
std::optional<ExportEncoding> ExportEncodingFromName(const QString& name);

// The defaults of the export settings on the records tab.
inline constexpr unsigned kDefaultFieldMask = 45; // personnel number, date/time, terminal, status
inline constexpr char kDefaultDatePattern[] = "yyyy-mm-dd hh:mm:ss";
inline constexpr int kDefaultIdWidth = 6;
inline constexpr char kDefaultSeparatorName[] = "Tab";
inline constexpr int kDefaultSeparatorCount = 1;
// The personnel-number width edit takes two digits, the separator count edit one.
inline constexpr int kMaxIdWidth = 99;
inline constexpr int kMaxSeparatorCount = 9;

// The patterns the date format list offers; any other typed pattern is used as it is.
QStringList OfferedDatePatterns();

// The separators the separator list offers, by name: ",", ";", "_", "/", "-", "Tab", "Space".
QStringList OfferedSeparatorNames();
// The character a separator name stands for; nothing for a name the list does not offer.
std::optional<QChar> SeparatorCharacter(const QString& name);

// What an export writes. `encoding` applies to text and CSV files only; an .xlsx file is
// always Unicode.
struct ExportSettings {
    ExportFormat format = ExportFormat::Text;
    unsigned fieldMask = kDefaultFieldMask;
    QString datePattern = QString::fromLatin1(kDefaultDatePattern);
    int idWidth = kDefaultIdWidth;               // 0: the personnel number as stored
    QChar separator = u'\t';                     // text files only
    int separatorCount = kDefaultSeparatorCount; // text files only; 0 joins fields directly
    ExportEncoding encoding = ExportEncoding::Gbk;
};

// ".txt", ".csv" or ".xlsx".
QString ExportExtension(ExportFormat format);

// The name the file is saved under: a name whose extension is not exactly the format's
// (compared case-sensitively, so "report.TXT" becomes "report.txt") gets the format's
// extension in place of its own, or added when it has none.
QString ExportFileName(const QString& chosenName, ExportFormat format);

// The format named "txt", "csv" or "xlsx"; nothing for any other name.
std::optional<ExportFormat> ExportFormatFromName(const QString& name);

} // namespace tavrel::records
