#include "records/ExportFields.h"

#include "app/ActiveLanguage.h"
#include "records/RecordTimePattern.h"

#include <array>

namespace tavrel::records {

namespace {

const QString kLeadingZeros = QStringLiteral("000000000");

constexpr std::array<const char*, kExportFieldCount> kDefaultDescriptions{
    "编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称", "部门", "职务"};

bool Checked(unsigned fieldMask, int field) {
    return (fieldMask >> field) & 1u;
}

} // namespace

QString ExportFieldValue(const ListedRecord& record, const ExportSettings& settings,
                         ExportField field) {
    switch (field) {
    case ExportField::PersonnelNumber:
        return PadPersonnelNumber(record.userid, settings.idWidth);
    case ExportField::Name:
        return record.name;
    case ExportField::CheckTime:
        return FormatRecordTime(record.checkTime, settings.datePattern);
    case ExportField::TerminalNumber:
        return record.sensorid;
    case ExportField::TerminalName:
        return record.clientName;
    case ExportField::Status:
        return record.checkType;
    case ExportField::StatusName:
        return record.statusText;
    case ExportField::Department:
        return record.deptName;
    case ExportField::Duty:
        return record.duty;
    }
    return {};
}

std::vector<ExportField> CheckedExportFields(unsigned fieldMask) {
    std::vector<ExportField> fields;
    for (int field = 0; field < kExportFieldCount; ++field) {
        if (Checked(fieldMask, field))
            fields.push_back(static_cast<ExportField>(field));
    }
    return fields;
}

QString PadPersonnelNumber(const QString& userid, int width) {
    if (width <= 0)
        return userid;
    const QString padded = kLeadingZeros + userid;
    return padded.right(width);
}

QStringList ExportHeadings(unsigned fieldMask) {
    QStringList headings;
    for (int field = 0; field < kExportFieldCount; ++field) {
        if (!Checked(fieldMask, field))
            continue;
        headings << app::LangText(QStringLiteral("FrmMain"),
                                  QStringLiteral("E_Field.Items[%1].Description").arg(field),
                                  QString::fromUtf8(kDefaultDescriptions[std::size_t(field)]));
    }
    return headings;
}

QStringList ExportValues(const ListedRecord& record, const ExportSettings& settings) {
    QStringList values;
    for (const ExportField field : CheckedExportFields(settings.fieldMask))
        values << ExportFieldValue(record, settings, field);
    return values;
}

} // namespace tavrel::records
