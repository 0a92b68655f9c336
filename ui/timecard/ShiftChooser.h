#pragma once

#include "timecard/Shift.h"

#include <QDialog>
#include <vector>

class QListWidget;
class QPushButton;

namespace tavrel::ui {

// Asks which of the stored shifts to give: one line per shift, its name and hours, OK once one
// is picked.
class ShiftChooser : public QDialog {
    Q_OBJECT
public:
    // `target` says who is given the shift: a department's name, or how many persons.
    ShiftChooser(const std::vector<timecard::Shift>& shifts, const QString& target,
                 QWidget* parent = nullptr);

    QListWidget& list() const { return *m_list; }
    // The name of the shift picked with OK; empty otherwise.
    QString chosen() const { return m_chosen; }

private:
    void S_OKClick();

    std::vector<timecard::Shift> m_shifts;
    QListWidget* m_list;
    QPushButton* m_ok;
    QString m_chosen;
};

} // namespace tavrel::ui
