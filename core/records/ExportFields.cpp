/*
 * Turns a field mask into the ordered list of checked fields and their headings, and appends one
 * field of a row as export text. Bit n of the mask checks the field numbered n, and both lists run
 * in ascending field order, so headings and row fields line up.
 */
#include "records/ExportFields.h"

#include "app/ActiveLanguage.h"
#include "records/RecordTimePattern.h"

#include <algorithm>
#include <array>

namespace tavrel::records {

namespace {

const QString kLeadingZeros = QStringLiteral("000000000");

constexpr std::array<const char*, kExportFieldCount> kDefaultDescriptions{
    "编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称", "部门", "职务"};

// Example: mask 5 (binary 101) checks fields 0 and 2.
bool Checked(unsigned fieldMask, int field) {
    return (fieldMask >> field) & 1u;
}

} // namespace

void AppendExportField(QString& out, const ExportRow& row, const ExportSettings& settings,
                       const RecordTimePattern& datePattern, ExportField field) {
    // There is no default branch: a value outside the enumeration appends nothing.
    switch (field) {
    case ExportField::PersonnelNumber:
        AppendPaddedNumber(out, row.userid, settings.idWidth);
        return;
    case ExportField::Name:
        out += row.name;
        return;
    case ExportField::CheckTime:
        datePattern.appendTo(out, row.checkTime);
        return;
    case ExportField::TerminalNumber:
        out += row.sensorid;
        return;
    case ExportField::TerminalName:
        out += row.clientName;
        return;
    case ExportField::Status:
        out += row.checkType;
        return;
    case ExportField::StatusName:
        out += row.statusText;
        return;
    case ExportField::Department:
        out += row.deptName;
        return;
    case ExportField::Duty:
        out += row.duty;
        return;
    }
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
    QString padded;
    AppendPaddedNumber(padded, userid, width);
    return padded;
}

void AppendPaddedNumber(QString& out, QStringView userid, int width) {
    // A width of zero or less leaves the number unpadded and uncut.
    if (width <= 0) {
        out += userid;
        return;
    }
    // The last `width` characters of nine zeros followed by the number.
    const qsizetype zeros = std::clamp<qsizetype>(width - userid.size(), 0, kLeadingZeros.size());
    out += QStringView(kLeadingZeros).left(zeros);
    out += userid.right(std::min<qsizetype>(width, userid.size()));
}

QStringList ExportHeadings(unsigned fieldMask) {
    QStringList headings;
    for (int field = 0; field < kExportFieldCount; ++field) {
        if (!Checked(fieldMask, field))
            continue;
        // Each heading is looked up in the language text under FrmMain by the field's number, with
        // the built-in description passed as the default.
        headings << app::LangText(QStringLiteral("FrmMain"),
                                  QStringLiteral("E_Field.Items[%1].Description").arg(field),
                                  QString::fromUtf8(kDefaultDescriptions[std::size_t(field)]));
    }
    return headings;
}

} // namespace tavrel::records
