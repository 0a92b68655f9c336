#include "records/ExportMessages.h"

#include "app/ActiveLanguage.h"
#include "records/RecordMessages.h"

namespace tavrel::records {

namespace {

const QString kNamePlaceholder = QStringLiteral("%s");

} // namespace

QString NoFieldsMessage() {
    return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg82"),
                         QStringLiteral("请选择导出的字段！"));
}

QString NoRecordsMessage() {
    return kNoRecords.text();
}

QString FileExistsQuestion(const QString& fileName) {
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
    return {};
}

} // namespace tavrel::records
