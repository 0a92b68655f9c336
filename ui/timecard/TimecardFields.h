#pragma once

#include "timecard/ReportTable.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace tavrel::personnel {
class DepartmentTree;
}

namespace tavrel::ui {

class Ribbon;

// The report's fields in its ribbon tab: the range `E_CardFrom` to `E_CardTo` (this month at
// start), the department `E_CardDept` (the whole company, or a department with its
// sub-departments), the kind `E_CardKind` (time card or summary) in the group
// "TimecardQueryGroup", and the day of the arrivals chart `E_CardDay` in "TimecardChartGroup".
class TimecardFields : public QObject {
    Q_OBJECT
public:
    TimecardFields(Ribbon& ribbon, QWidget* fallback);

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QDateEdit* dayEdit() const { return m_day; }
    QComboBox* departmentList() const { return m_department; }
    QComboBox* kindList() const { return m_kind; }

    timecard::ReportKind kind() const;
    // Nothing for the whole company.
    std::optional<int> department() const;
    // The departments in tree order, below "whole company"; the choice stays where it can.
    void setDepartments(const personnel::DepartmentTree& tree);
    // The day field follows the range of the report made: within it, where it was if it can.
    void limitDay(const QDate& from, const QDate& to);

    // Captions ("<name>.Caption"), the kinds ("TimecardKindCard", "TimecardKindSummary") and
    // "TimecardWholeCompany", all in "FrmMain".
    void applyTexts();

signals:
    void dayChanged();

private:
    QWidget* placeFields(Ribbon& ribbon, const char* group, QWidget* fallback);

    QDateEdit* m_from;
    QDateEdit* m_to;
    QDateEdit* m_day;
    QComboBox* m_department;
    QComboBox* m_kind;
    QList<QPair<QLabel*, QWidget*>> m_captions;
};

} // namespace tavrel::ui
