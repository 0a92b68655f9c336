/*
 * Keeps the shift table and the editing fields in step with the store. reload reads every shift
 * into m_shifts and rebuilds the table with signals blocked, so refilling never overwrites the
 * fields. Picking a row runs showPicked, which copies that shift into the fields. The buttons read
 * the fields through readFields, call the store, and pass its result to report, which shows any
 * refusal and reloads with the named shift picked. Times are held as minutes since midnight, and
 * work days as one bit per ISO weekday.
 */
#include "timecard/ShiftPage.h"

#include "app/Prompter.h"
#include "timecard/ShiftStore.h"
#include "timecard/ShiftTexts.h"
#include "timecard/ShiftWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

const QString kClockFormat = QStringLiteral("HH:mm");
// Check boxes per grid row: index 5, Saturday, goes to row 1, column 1.
constexpr int kDaysPerRow = 4;
// Minutes since midnight: 540 is 09:00 and 1080 is 18:00.
constexpr int kDefaultStart = 9 * 60;
constexpr int kDefaultEnd = 18 * 60;

struct DayBox {
    const char* name;
    const char* caption;
};
// ISO weekdays 1 (Monday) to 7 (Sunday), in that order.
constexpr DayBox kDays[] = {{"CB1", "星期一"}, {"CB2", "星期二"}, {"CB3", "星期三"},
                            {"CB4", "星期四"}, {"CB5", "星期五"}, {"CB6", "星期六"},
                            {"CB7", "星期日"}};

// Splits minutes since midnight into hours and minutes: 510 gives 8 and 30, that is 08:30.
QTime Clock(int minutes) {
    return QTime(minutes / 60, minutes % 60);
}

// The inverse of Clock; seconds are dropped, and the HH:mm edits show none.
int Minutes(const QTime& time) {
    return time.hour() * 60 + time.minute();
}

QTimeEdit* MakeClock(QWidget* parent, const char* name, int minutes) {
    auto* edit = new QTimeEdit(Clock(minutes), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(kClockFormat);
    return edit;
}

QSpinBox* MakeGrace(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // A grace runs from zero to timecard::kMaxGraceMinutes minutes.
    box->setRange(0, timecard::kMaxGraceMinutes);
    return box;
}

} // namespace

ShiftPage::ShiftPage(const app::DatabaseConnection& db, Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_db(db), m_prompter(prompter), m_list(MakeShiftList(this, "G_Shifts")),
      m_name(new QLineEdit(this)), m_start(MakeClock(this, "T_Start", kDefaultStart)),
      m_end(MakeClock(this, "T_End", kDefaultEnd)), m_lateGrace(MakeGrace(this, "E_LateGrace")),
      m_earlyGrace(MakeGrace(this, "E_EarlyGrace")),
      m_add(MakePageButton(this, "S_AddShift", "增加(&A)")),
      m_change(MakePageButton(this, "S_ChangeShift", "修改(&M)")),
      m_delete(MakePageButton(this, "S_DelShift", "删除(&D)")),
      m_problem(MakeProblemLabel(this, "L_ShiftProblem")) {
    setObjectName(QStringLiteral("TS_Shifts"));
    SetShiftListHeadings(m_list, {{"G_ShiftsColumn1.Caption", "班次名称"},
                                  {"G_ShiftsColumn2.Caption", "上班"},
                                  {"G_ShiftsColumn3.Caption", "下班"},
                                  {"G_ShiftsColumn4.Caption", "迟到宽限"},
                                  {"G_ShiftsColumn5.Caption", "早退宽限"},
                                  {"G_ShiftsColumn6.Caption", "工作日"}});
    m_name->setObjectName(QStringLiteral("E_Name"));
    // The length cap is enforced here, so readFields only checks for blank names and for tabs or
    // line breaks.
    m_name->setMaxLength(int(timecard::kMaxShiftName));

    auto* fields = new QGridLayout;
    fields->addWidget(MakeFieldLabel(this, m_name, "班次名称："), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 3);
    fields->addWidget(MakeFieldLabel(this, m_start, "上班时间："), 1, 0);
    fields->addWidget(m_start, 1, 1);
    fields->addWidget(MakeFieldLabel(this, m_end, "下班时间："), 1, 2);
    fields->addWidget(m_end, 1, 3);
    fields->addWidget(MakeFieldLabel(this, m_lateGrace, "迟到宽限(分钟)："), 2, 0);
    fields->addWidget(m_lateGrace, 2, 1);
    fields->addWidget(MakeFieldLabel(this, m_earlyGrace, "早退宽限(分钟)："), 2, 2);
    fields->addWidget(m_earlyGrace, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto* night = new QLabel(QStringLiteral("下班时间早于上班时间时，下班在次日。"), this);
    night->setObjectName(QStringLiteral("L_NightShift"));
    night->setWordWrap(true);
    fields->addWidget(night, 3, 0, 1, 4);

    auto* days = new QGroupBox(QStringLiteral("工作日"), this);
    days->setObjectName(QStringLiteral("GB_WorkDays"));
    auto* dayGrid = new QGridLayout(days);
    // m_days[i] is weekday i + 1, the order in which kDays is listed.
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kDays[i].caption), days);
        box->setObjectName(QString::fromLatin1(kDays[i].name));
        box->setChecked(i < 5); // Monday to Friday
        dayGrid->addWidget(box, int(i) / kDaysPerRow, int(i) % kDaysPerRow);
        m_days[i] = box;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_problem, 1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_change);
    buttons->addWidget(m_delete);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(fields);
    layout->addWidget(days);
    layout->addLayout(buttons);

    connect(m_list, &QTableWidget::itemSelectionChanged, this, &ShiftPage::showPicked);
    connect(m_add, &QPushButton::clicked, this, &ShiftPage::S_AddShiftClick);
    connect(m_change, &QPushButton::clicked, this, &ShiftPage::S_ChangeShiftClick);
    connect(m_delete, &QPushButton::clicked, this, &ShiftPage::S_DelShiftClick);
    // Fills the table once; no row is picked yet, so change and delete start disabled.
    reload();
}

QString ShiftPage::daysText(timecard::WorkDays days) const {
    // Seven names, Monday first; a translation with fewer names falls back to the day's number
    // below.
    const QStringList names =
        ShiftText("WeekdayNames", "一,二,三,四,五,六,日").split(u',', Qt::SkipEmptyParts);
    QStringList shown;
    for (int day = 1; day <= 7; ++day) {
        // Bit n stands for ISO weekday n, and bit 0 is unused. Monday to Friday is 62, bits 1 to
        // 5, shown as 一 二 三 四 五.
        if ((days >> day) & 1U)
            shown << names.value(day - 1, QString::number(day));
    }
    return shown.join(u' ');
}

void ShiftPage::reload(const QString& keep) {
    const auto shifts = timecard::LoadShifts(m_db);
    // A failed read still clears the table below, leaving an empty list with the reason shown.
    if (!shifts) {
        qCWarning(lcShiftWindow) << "the shifts cannot be read";
        showProblem(ShiftText("ShiftsNotRead", "读取班次列表错误！"));
    }
    m_shifts = shifts.value_or(std::vector<timecard::Shift>{});
    // Blocked so that clearing and refilling the selection does not call showPicked, which would
    // overwrite what was typed. For the same reason the buttons are set by hand at the end.
    const QSignalBlocker quiet(m_list);
    m_list->clearSelection();
    m_list->setRowCount(int(m_shifts.size()));
    int kept = -1;
    for (int row = 0; row < int(m_shifts.size()); ++row) {
        const timecard::Shift& shift = m_shifts[std::size_t(row)];
        SetShiftListRow(m_list, row,
                        {shift.name, timecard::ClockText(shift.start),
                         timecard::ClockText(shift.end), QString::number(shift.lateGrace),
                         QString::number(shift.earlyGrace), daysText(shift.workDays)});
        // Names are matched exactly, and an empty keep picks nothing.
        if (!keep.isEmpty() && shift.name == keep)
            kept = row;
    }
    // The work days take what is left.
    for (int column = NameColumn; column < DaysColumn; ++column)
        m_list->resizeColumnToContents(column);
    if (kept >= 0)
        m_list->selectRow(kept);
    const bool picked = pickedRow().has_value();
    m_change->setEnabled(picked);
    m_delete->setEnabled(picked);
}

std::optional<int> ShiftPage::pickedRow() const {
    return PickedListRow(m_list, m_shifts.size());
}

void ShiftPage::showPicked() {
    const auto row = pickedRow();
    m_change->setEnabled(row.has_value());
    m_delete->setEnabled(row.has_value());
    if (!row)
        return;
    const timecard::Shift& shift = m_shifts[std::size_t(*row)];
    m_name->setText(shift.name);
    m_start->setTime(Clock(shift.start));
    m_end->setTime(Clock(shift.end));
    m_lateGrace->setValue(shift.lateGrace);
    m_earlyGrace->setValue(shift.earlyGrace);
    // Ticks each weekday box from shift.worksOn, with Monday as 1.
    for (std::size_t i = 0; i < m_days.size(); ++i)
        m_days[i]->setChecked(shift.worksOn(int(i) + 1));
}

std::optional<timecard::Shift> ShiftPage::readFields() {
    timecard::Shift shift;
    shift.name = m_name->text();
    // A name of only spaces counts as empty, and PlainName refuses tabs and line breaks.
    if (shift.name.trimmed().isEmpty() || !PlainName(shift.name)) {
        showProblem(ShiftText("NameRefused", "班次名称须为1到%d个字符，不含制表符或换行！",
                              {QString::number(timecard::kMaxShiftName)}));
        m_name->setFocus();
        return std::nullopt;
    }
    shift.start = Minutes(m_start->time());
    shift.end = Minutes(m_end->time());
    shift.lateGrace = m_lateGrace->value();
    shift.earlyGrace = m_earlyGrace->value();
    shift.workDays = 0;
    // Monday sets bit 1 and Sunday bit 7, the layout daysText reads. Monday plus Wednesday gives 2
    // | 8 = 10.
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        if (m_days[i]->isChecked())
            shift.workDays |= 1U << (i + 1);
    }
    // A shift must work at least one day; the fields keep their values so a day can be ticked and
    // the button pressed again.
    if (shift.workDays == 0) {
        showProblem(ShiftText("NoWorkDay", "请至少选择一个工作日！"));
        return std::nullopt;
    }
    return shift;
}

void ShiftPage::showProblem(const QString& text) {
    m_problem->setText(text);
}

bool ShiftPage::report(const timecard::StoreResult& result, const QString& keep) {
    if (!result.ok()) {
        qCInfo(lcShiftWindow) << "shift change refused:" << int(result.outcome) << result.detail
                              << result.error.text();
        showProblem(ShiftRefusal(result));
        // The list as stored, in case the table changed under the dialog; the fields keep what
        // was typed.
        const auto row = pickedRow();
        // The name is taken from m_shifts before reload replaces that vector.
        reload(row ? m_shifts[std::size_t(*row)].name : QString());
        return false;
    }
    showProblem({});
    // keep is the new or changed name. After a delete it is empty, so no row stays picked and
    // change and delete turn off.
    reload(keep);
    return true;
}

void ShiftPage::S_AddShiftClick() {
    if (const auto shift = readFields())
        report(timecard::AddShift(m_db, *shift), shift->name);
}

void ShiftPage::S_ChangeShiftClick() {
    const auto row = pickedRow();
    if (!row)
        return;
    auto shift = readFields();
    if (!shift)
        return;
    // The picked shift's id is carried over, while the name may be a new one.
    shift->id = m_shifts[std::size_t(*row)].id;
    report(timecard::ChangeShift(m_db, *shift), shift->name);
}

void ShiftPage::S_DelShiftClick() {
    const auto row = pickedRow();
    if (!row)
        return;
    const QString name = m_shifts[std::size_t(*row)].name;
    // Confirmed first, because the prompt warns that departments and persons given this shift lose
    // it.
    if (!m_prompter.confirm(
            ShiftText("ConfirmDelete",
                      "确定要删除班次“%s”吗？分配了它的部门和人员将不再有这个班次。", {name}),
            engine::DefaultButton::Ok))
        return;
    report(timecard::DeleteShift(m_db, name), {});
}

} // namespace tavrel::ui
