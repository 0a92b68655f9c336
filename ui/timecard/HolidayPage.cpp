/*
 * Lists the holidays from the database and adds or deletes them. m_holidays mirrors the rows of
 * m_list, and reload rebuilds both from the database, keeping a given date selected. Selecting a
 * row copies its date and name into the fields. Add stores the fields as a holiday and Delete
 * removes the selected date; both pass the result to report, which shows a refusal or clears the
 * problem line, and then reloads.
 */
#include "timecard/HolidayPage.h"

#include "timecard/ShiftTexts.h"
#include "timecard/ShiftWidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

HolidayPage::HolidayPage(const app::DatabaseConnection& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_list(MakeShiftList(this, "G_Holidays")),
      m_date(new QDateEdit(QDate::currentDate(), this)), m_name(new QLineEdit(this)),
      m_add(MakePageButton(this, "S_AddHoliday", "增加(&A)")),
      m_delete(MakePageButton(this, "S_DelHoliday", "删除(&D)")),
      m_problem(MakeProblemLabel(this, "L_HolidayProblem")) {
    setObjectName(QStringLiteral("TS_Holidays"));
    SetShiftListHeadings(
        m_list, {{"G_HolidaysColumn1.Caption", "日期"}, {"G_HolidaysColumn2.Caption", "名称"}});
    m_date->setObjectName(QStringLiteral("D_Date"));
    m_date->setDisplayFormat(kDateFormat);
    m_date->setCalendarPopup(true);
    m_name->setObjectName(QStringLiteral("E_HolidayName"));
    // The line edit will not take a name longer than timecard::kMaxHolidayName.
    m_name->setMaxLength(int(timecard::kMaxHolidayName));

    auto* fields = new QGridLayout;
    fields->addWidget(MakeFieldLabel(this, m_date, "日期："), 0, 0);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(MakeFieldLabel(this, m_name, "名称："), 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_problem, 1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_list, &QTableWidget::itemSelectionChanged, this, &HolidayPage::picked);
    connect(m_add, &QPushButton::clicked, this, &HolidayPage::S_AddHolidayClick);
    connect(m_delete, &QPushButton::clicked, this, &HolidayPage::S_DelHolidayClick);
    reload();
}

void HolidayPage::reload(const QDate& keep) {
    const auto holidays = timecard::LoadHolidays(m_db);
    // When the holidays cannot be read, the problem line says so and the list is shown empty.
    if (!holidays) {
        qCWarning(lcShiftWindow) << "the holidays cannot be read";
        m_problem->setText(ShiftText("HolidaysNotRead", "读取假日列表错误！"));
    }
    m_holidays = holidays.value_or(std::vector<timecard::Holiday>{});
    // Blocking signals keeps picked from running on the selection changes made while rows are
    // rebuilt, including selectRow, so the fields keep what the user typed.
    const QSignalBlocker quiet(m_list);
    m_list->clearSelection();
    m_list->setRowCount(int(m_holidays.size()));
    int kept = -1;
    for (int row = 0; row < int(m_holidays.size()); ++row) {
        const timecard::Holiday& holiday = m_holidays[std::size_t(row)];
        SetShiftListRow(m_list, row, {holiday.date.toString(kDateFormat), holiday.name});
        // When several rows share the date, the last of them is the one selected.
        if (holiday.date == keep)
            kept = row;
    }
    m_list->resizeColumnToContents(DateColumn);
    if (kept >= 0)
        m_list->selectRow(kept);
    // Delete is enabled only when a row is still selected after the rebuild.
    m_delete->setEnabled(pickedRow().has_value());
}

std::optional<int> HolidayPage::pickedRow() const {
    // The selected row is bounded by the size of m_holidays, so an index returned here is valid in
    // m_holidays.
    return PickedListRow(m_list, m_holidays.size());
}

void HolidayPage::picked() {
    const auto row = pickedRow();
    m_delete->setEnabled(row.has_value());
    if (!row)
        return;
    const timecard::Holiday& holiday = m_holidays[std::size_t(*row)];
    m_date->setDate(holiday.date);
    m_name->setText(holiday.name);
}

bool HolidayPage::report(const timecard::StoreResult& result, const QDate& keep) {
    if (!result.ok()) {
        qCInfo(lcShiftWindow) << "holiday change refused:" << int(result.outcome) << result.detail
                              << result.error.text();
        m_problem->setText(ShiftRefusal(result, true));
        const auto row = pickedRow();
        // After a refusal the list is reloaded, keeping the date that was selected before, so the
        // selection survives.
        reload(row ? m_holidays[std::size_t(*row)].date : QDate());
        return false;
    }
    m_problem->clear();
    reload(keep);
    return true;
}

void HolidayPage::S_AddHolidayClick() {
    const QString name = m_name->text();
    // A name that PlainName refuses sets the problem line, and nothing is stored.
    if (!PlainName(name)) {
        m_problem->setText(ShiftText("HolidayNameRefused", "假日名称不能含制表符或换行！"));
        return;
    }
    const timecard::Holiday holiday{m_date->date(), name};
    // The new holiday's date is passed as the one to keep, so its row is selected after the
    // reload.
    report(timecard::AddHoliday(m_db, holiday), holiday.date);
}

void HolidayPage::S_DelHolidayClick() {
    if (const auto row = pickedRow())
        report(timecard::DeleteHoliday(m_db, m_holidays[std::size_t(*row)].date), {});
}

} // namespace tavrel::ui
