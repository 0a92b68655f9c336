/*
 * Lists the choices the export settings offer and translates between the names kept in settings
 * and the encoding, separator and format values. It also derives the file name from a chosen name
 * and format.
 */
#include "records/ExportSettings.h"

#include <QFileInfo>

namespace tavrel::records {

QStringList OfferedDatePatterns() {
    // The first entry is the default pattern.
    return {QString::fromLatin1(kDefaultDatePattern), QStringLiteral("yyyy-m-d hh:mm:ss"),
            QStringLiteral("yy-mm-dd hh:mm:ss"), QStringLiteral("yyyymmddhhmmss")};
}

QStringList OfferedSeparatorNames() {
    return {QStringLiteral(","), QStringLiteral(";"),   QStringLiteral("_"),    QStringLiteral("/"),
            QStringLiteral("-"), QStringLiteral("Tab"), QStringLiteral("Space")};
}

std::optional<QChar> SeparatorCharacter(const QString& name) {
    if (name == QLatin1String("Tab"))
        return QChar(u'\t');
    if (name == QLatin1String("Space"))
        return QChar(u' ');
    // "Tab" and "Space" are handled above. Any other name counts only if it is a single offered
    // character, so "x" or ",," gives nothing.
    if (name.size() == 1 && OfferedSeparatorNames().contains(name))
        return name.front();
    return std::nullopt;
}

QString ExportEncodingName(ExportEncoding encoding) {
    // Every value other than Utf8WithBom is named GBK.
    return encoding == ExportEncoding::Utf8WithBom ? QStringLiteral("UTF-8")
                                                   : QStringLiteral("GBK");
}

std::optional<ExportEncoding> ExportEncodingFromName(const QString& name) {
    // "utf-8" becomes "UTF8", and "gbk" becomes "GBK".
    const QString plain = name.toUpper().remove(u'-');
    if (plain == QLatin1String("GBK"))
        return ExportEncoding::Gbk;
    if (plain == QLatin1String("UTF8"))
        return ExportEncoding::Utf8WithBom;
    return std::nullopt;
}

QString ExportExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        return QStringLiteral(".txt");
    case ExportFormat::Csv:
        return QStringLiteral(".csv");
    case ExportFormat::Xlsx:
        return QStringLiteral(".xlsx");
    }
    // Reached only for a value outside the enum, which gets no extension.
    return {};
}

QString ExportFileName(const QString& chosenName, ExportFormat format) {
    const QString extension = ExportExtension(format);
    // Only a dot in the file's own name starts an extension, never one in a folder name.
    const qsizetype nameStart = chosenName.size() - QFileInfo(chosenName).fileName().size();
    const qsizetype dot = chosenName.lastIndexOf(u'.');
    // No dot gives -1, which is always below nameStart. In the example above, the dot at 3 lies in
    // the folder name, so the result is "dir.v2/report.txt".
    if (dot < nameStart)
        return chosenName + extension;
    if (QStringView(chosenName).mid(dot) == extension)
        return chosenName;
    // "report.TXT" becomes "report" + ".txt".
    return chosenName.left(dot) + extension;
}

std::optional<ExportFormat> ExportFormatFromName(const QString& name) {
    // The names are matched case-sensitively, so "TXT" gives nothing.
    if (name == QLatin1String("txt"))
        return ExportFormat::Text;
    if (name == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (name == QLatin1String("xlsx"))
        return ExportFormat::Xlsx;
    return std::nullopt;
}

} // namespace tavrel::records
