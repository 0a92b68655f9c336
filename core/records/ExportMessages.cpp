/*
 * Builds the texts the export shows the user: each is looked up in the active language, with the
 * built-in text used as its fallback, and then gets its values in place of "%s". Messages with
 * several values go through FillPlaceholders, which fills the placeholders in order. Messages with
 * one file name replace every "%s" at once.
 */
#include "records/ExportMessages.h"

#include "app/ActiveLanguage.h"
#include "records/RecordMessages.h"

namespace tavrel::records {

namespace {

const QString kNamePlaceholder = QStringLiteral("%s");

// Puts the values in place of the text's "%s" in order; a value is never searched again, so
// a "%s" inside one stays as it is.
QString FillPlaceholders(QString text, const QStringList& values) {
    // Where the search for the next "%s" starts; it moves past each inserted value.
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(kNamePlaceholder, from);
        if (at < 0)
            break;
        text.replace(at, kNamePlaceholder.size(), value);
        // Skipping past the value keeps a "%s" inside it from being filled. With "A %s B %s" and
        // {"x%s", "y"}, from becomes 5 and the result is "A x%s B y". Values left over once no
        // "%s" remains are dropped, and placeholders without a value stay.
        from = at + value.size();
    }
    return text;
}

} // namespace

QString UnwritableCharacterMessage(const QString& text, const QString& character,
                                   ExportEncoding encoding) {
    // The values go in the order character, line, encoding name, matching the three placeholders
    // in turn.
    return FillPlaceholders(
        app::LangText(QStringLiteral("Resource"), QStringLiteral("ExportCodePage"),
                      QStringLiteral("字符“%s”（在“%s”中）无法以 %s 编码写入，未导出任何记录。"
                                     "请选择 UTF-8 编码后再导出。")),
        {character, text, ExportEncodingName(encoding)});
}

QString NoFieldsMessage() {
    return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg82"),
                         QStringLiteral("请选择导出的字段！"));
}

QString NoRecordsMessage() {
    // The same text the record messages use when there are no records.
    return kNoRecords.text();
}

QString FileExistsQuestion(const QString& fileName) {
    // Every "%s" in the text gets the file name.
    return app::LangText(
               QStringLiteral("Resource"), QStringLiteral("FileExist"),
               QStringLiteral("此文件夹中已包含一个名为\" %s \"的文件,\r\n是否替换现有文件?"))
        .replace(kNamePlaceholder, fileName);
}

QString ExportedMessage(const QString& fileName) {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("OutFile"),
                         QStringLiteral("记录已成功导出到“ %s ”"))
        .replace(kNamePlaceholder, fileName);
}

QStringList ExportFormatCaptions() {
    // Split on newlines into one caption per line. The lines must stay in ExportFormat order,
    // since the list index is taken as the format.
    return app::LangText(QStringLiteral("FrmMain"), QStringLiteral("E_Format.Items.Text"),
                         QStringLiteral("文本文件(*.txt)\nCSV 文件(*.csv)\nExcel 文件(*.xlsx)"))
        .split(u'\n');
}

QString ExportSaveFilter(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        return app::LangText(QStringLiteral("Resource"), QStringLiteral("Savedialog1.Filter1"),
                             QStringLiteral("文本文件 (*.txt)|*.txt"));
    case ExportFormat::Csv:
        return app::LangText(QStringLiteral("Resource"), QStringLiteral("Savedialog1.Filter2"),
                             QStringLiteral("CSV文件 (*.csv)|*.csv"));
    case ExportFormat::Xlsx:
        return app::LangText(QStringLiteral("Resource"), QStringLiteral("Savedialog1.Filter3"),
                             QStringLiteral("Excel文件 (*.xlsx)|*.xlsx"));
    }
    // Reached only for a value outside the enum; that value gets an empty filter.
    return {};
}

} // namespace tavrel::records
