/*
 * Creates the report's query fields (range, department, kind) and the arrival day field inside two
 * ribbon groups. It keeps each field with its caption label so that applyTexts can caption them
 * again. Item 0 of the department list carries no data and stands for the whole company, so
 * department() gives nullopt for it. Changes of the day are passed on as dayChanged.
 */
#include "timecard/TimecardFields.h"

#include "app/MainTexts.h"
#include "app/Ribbon.h"
#include "personnel/DepartmentTree.h"
#include "records/DateBox.h"
#include "records/ExportSettingsBar.h"
#include "timecard/TimecardUiLogging.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace tavrel::ui {

namespace {

constexpr int kFieldWidth = 110;
constexpr int kListWidth = 130;
constexpr int kFieldHeight = 22;
constexpr int kIndentPerLevel = 2; // blanks before a sub-department's name

QDateEdit* DateField(const char* name, const QDate& date, QWidget* parent) {
    auto* edit = new DateBox(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedSize(kFieldWidth, kFieldHeight);
    return edit;
}

QComboBox* ListField(const char* name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFixedSize(kListWidth, kFieldHeight);
    return list;
}

} // namespace

TimecardFields::TimecardFields(Ribbon& ribbon, QWidget* fallback) : QObject(fallback) {
    const QDate today = QDate::currentDate();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    QWidget* query = placeFields(ribbon, "TimecardQueryGroup", fallback);
    m_from = DateField("E_CardFrom", firstOfMonth, query);
    // The range defaults to the current month: the first day plus one month minus one day is the
    // month's last day, whether it has 28 or 31 days.
    m_to = DateField("E_CardTo", firstOfMonth.addMonths(1).addDays(-1), query);
    m_department = ListField("E_CardDept", query);
    m_kind = ListField("E_CardKind", query);
    // Two placeholder items whose texts applyTexts sets; kind() reads index 1 as Summary and any
    // other index as Timecard.
    m_kind->addItems({QString(), QString()});
    QWidget* chart = placeFields(ribbon, "TimecardChartGroup", fallback);
    m_day = DateField("E_CardDay", today, chart);
    connect(m_day, &QDateEdit::dateChanged, this, &TimecardFields::dayChanged);

    const auto place = [this](QWidget* fields, QWidget* control, const char* caption, int row,
                              int column) {
        QLabel* label = RibbonCaption(control, caption, fields);
        // The cast relies on placeFields always giving the fields widget a QGridLayout.
        auto* grid = static_cast<QGridLayout*>(fields->layout());
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        m_captions.append({label, control});
    };
    place(query, m_from, "开始日期", 0, 0);
    place(query, m_to, "结束日期", 1, 0);
    place(query, m_department, "部门", 0, 2);
    place(query, m_kind, "报表", 1, 2);
    place(chart, m_day, "到达日期", 0, 0);
    applyTexts();
}

QWidget* TimecardFields::placeFields(Ribbon& ribbon, const char* group, QWidget* fallback) {
    QGroupBox* box = ribbon.group(QString::fromLatin1(group));
    auto* layout = box ? qobject_cast<QBoxLayout*>(box->layout()) : nullptr;
    // If the group is missing or its layout is not a QBoxLayout, the fields are parented to the
    // fallback and hidden. They are still built, so the field pointers are never null.
    auto* fields = new QWidget(layout ? static_cast<QWidget*>(box) : fallback);
    fields->setObjectName(QString::fromLatin1(group) + QStringLiteral("Fields"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    if (layout) {
        layout->insertWidget(0, fields);
    } else {
        qCWarning(lcTimecardUi) << "the ribbon has no group" << group;
        fields->hide();
    }
    return fields;
}

timecard::ReportKind TimecardFields::kind() const {
    return m_kind->currentIndex() == 1 ? timecard::ReportKind::Summary
                                       : timecard::ReportKind::Timecard;
}

std::optional<int> TimecardFields::department() const {
    const QVariant id = m_department->currentData();
    // Item 0, the whole company, has no data, so it gives nullopt.
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

void TimecardFields::setDepartments(const personnel::DepartmentTree& tree) {
    const QVariant chosen = m_department->currentData();
    // The first item's text and the chosen department's id are kept across the rebuild.
    // Sub-departments are indented by depth: depth 2 gives 4 blanks.
    const QString whole = m_department->itemText(0);
    m_department->clear();
    m_department->addItem(whole);
    for (const personnel::DepartmentNode& node : tree.nodes())
        m_department->addItem(QString(node.depth * kIndentPerLevel, QLatin1Char(' ')) + node.name,
                              node.id);
    // A department no longer in the tree gives -1 from findData, and the choice falls back to item
    // 0.
    const int at = chosen.isValid() ? m_department->findData(chosen) : 0;
    m_department->setCurrentIndex(at < 0 ? 0 : at);
    applyTexts();
}

void TimecardFields::limitDay(const QDate& from, const QDate& to) {
    const QDate kept = m_day->date();
    m_day->setDateRange(from, to);
    // A day outside the new range is moved to its first day; a day inside it is kept.
    m_day->setDate(kept < from || kept > to ? from : kept);
}

void TimecardFields::applyTexts() {
    for (const auto& [label, control] : std::as_const(m_captions))
        ApplyRibbonCaption(label, control, false);
    m_kind->setItemText(0, MainText(QStringLiteral("TimecardKindCard"), "考勤卡"));
    m_kind->setItemText(1, MainText(QStringLiteral("TimecardKindSummary"), "汇总"));
    // Before the first setDepartments the list is empty, so item 0 is made here to receive its
    // text.
    if (m_department->count() == 0)
        m_department->addItem(QString());
    m_department->setItemText(0, MainText(QStringLiteral("TimecardWholeCompany"), "全公司"));
}

} // namespace tavrel::ui
