/*
 * Texts of the shift and holiday windows in the active language, with their defaults built in,
 * plus small helpers for showing shifts and refusals. ShiftText looks a key up in the kShiftForm
 * section and fills its placeholders in order. ShiftRefusal turns a store result into such a text.
 */
#include "timecard/ShiftTexts.h"

#include "app/ActiveLanguage.h"

#include <QRegularExpression>

namespace tavrel::ui {
namespace {
constexpr qsizetype kShownNumbers = 20;
}

Q_LOGGING_CATEGORY(lcShiftWindow, "tavrel.ui.timecard")

QString ShiftText(const char* key, const char* defaultText) {
    return app::LangText(kShiftForm, QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

QString ShiftText(const char* key, const char* defaultText, std::initializer_list<QString> values) {
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    QString text = ShiftText(key, defaultText);
    qsizetype from = 0;
    for (const QString& value : values) {
        const auto match = placeholder.match(text, from);
        if (!match.hasMatch())
            break;
        text.replace(match.capturedStart(), match.capturedLength(), value);
        // The search resumes after the inserted value, so a value that holds %s is left as it is.
        // Values past the last placeholder are dropped, and placeholders past the last value stay.
        // For example, {"3", "早班"} turns 已为%d名人员分配班次“%s”。 into 已为3名人员分配班次“早班”。
        from = match.capturedStart() + value.size();
    }
    return text;
}

QString ShiftRefusal(const timecard::StoreResult& result, bool holiday) {
    using timecard::StoreOutcome;
    switch (result.outcome) {
    case StoreOutcome::Done:
        return {};
    case StoreOutcome::NotFound:
        return holiday ? ShiftText("HolidayNotFound", "%s 不是假日！", {result.detail})
                       : ShiftText("ShiftNotFound", "没有名为“%s”的班次！", {result.detail});
    case StoreOutcome::Exists:
        return holiday ? ShiftText("HolidayExists", "%s 已是假日！", {result.detail})
                       : ShiftText("ShiftExists", "已有名为“%s”的班次！", {result.detail});
    case StoreOutcome::UnknownDepartment:
        return ShiftText("UnknownDepartment", "部门 %s 不存在！", {result.detail});
    case StoreOutcome::UnknownPerson: {
        // A selection of thousands may miss as many; the first of them say enough.
        QStringList numbers = result.detail.split(u',');
        if (numbers.size() > kShownNumbers) {
            // With 25 unknown numbers, the text lists the first 20 followed by …
            numbers.resize(kShownNumbers);
            numbers << QStringLiteral("…");
        }
        return ShiftText("UnknownPerson", "以下人员不存在：%s", {numbers.join(u',')});
    }
    // DatabaseError, and any outcome the switch does not return for, ends in the database's own
    // message, with its line breaks collapsed by simplified().
    case StoreOutcome::DatabaseError:
        break;
    }
    return ShiftText("DatabaseRefused", "数据库拒绝了修改：%s", {result.error.text().simplified()});
}

QString ShiftHours(const timecard::Shift& shift) {
    return timecard::ClockText(shift.start) + u'-' + timecard::ClockText(shift.end);
}

bool PlainName(const QString& name) {
    return !name.contains(u'\t') && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace tavrel::ui
