#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/Shift.h"
#include "timecard/StoreResult.h"

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

namespace tavrel::ui {

class Prompter;

// The shifts of the time card: the stored ones in name order, and the fields of one of them.
// A row picked fills the fields; add stores the fields as a new shift, change stores them over
// the picked one, delete removes it with whoever was given it. Each change goes through the
// store; a refusal is shown under the fields and leaves the list as it was.
class ShiftPage : public QWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, StartColumn, EndColumn, LateColumn, EarlyColumn, DaysColumn };

    ShiftPage(const app::DatabaseConnection& db, Prompter& prompter, QWidget* parent = nullptr);

    // Reads the shifts again; the one of that name stays picked.
    void reload(const QString& keep = {});

    void S_AddShiftClick();
    void S_ChangeShiftClick();
    void S_DelShiftClick();

private:
    std::optional<int> pickedRow() const;
    void showPicked();
    // The fields as a shift; nothing, with the reason shown, when they cannot be stored.
    std::optional<timecard::Shift> readFields();
    // Shows the store's answer; true when the change landed.
    bool report(const timecard::StoreResult& result, const QString& keep);
    void showProblem(const QString& text);
    QString daysText(timecard::WorkDays days) const;

    const app::DatabaseConnection& m_db;
    Prompter& m_prompter;
    std::vector<timecard::Shift> m_shifts;
    QTableWidget* m_list;
    QLineEdit* m_name;
    QTimeEdit* m_start;
    QTimeEdit* m_end;
    QSpinBox* m_lateGrace;
    QSpinBox* m_earlyGrace;
    std::array<QCheckBox*, 7> m_days{};
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_delete;
    QLabel* m_problem;
};

} // namespace tavrel::ui
