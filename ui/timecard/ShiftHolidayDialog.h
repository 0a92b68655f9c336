#pragma once

#include "app/DatabaseConnection.h"

#include <QDialog>

class QTabWidget;

namespace tavrel::ui {

class HolidayPage;
class Prompter;
class ShiftPage;

// The time card's shifts and holidays, a page each. Changes are stored as they are made, on
// the window's thread like the program's other small edits; the dialog only closes.
class ShiftHolidayDialog : public QDialog {
    Q_OBJECT
public:
    ShiftHolidayDialog(const app::DatabaseConnection& db, Prompter& prompter,
                       QWidget* parent = nullptr);

    QTabWidget& pages() const { return *m_pages; }
    ShiftPage& shiftPage() const { return *m_shifts; }
    HolidayPage& holidayPage() const { return *m_holidays; }

private:
    QTabWidget* m_pages;
    ShiftPage* m_shifts;
    HolidayPage* m_holidays;
};

// Shows the dialog modally over `parent`.
void OpenShiftHolidayDialog(QWidget* parent, const app::DatabaseConnection& db, Prompter& prompter);

} // namespace tavrel::ui
