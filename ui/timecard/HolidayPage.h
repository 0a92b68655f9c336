#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/HolidayStore.h"

#include <QWidget>
#include <optional>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavrel::ui {

// The holidays of the time card in date order: add one with its date and name, delete the one
// picked. Each change goes through the store; a refusal is shown under the fields.
class HolidayPage : public QWidget {
    Q_OBJECT
public:
    enum Column { DateColumn, NameColumn };

    explicit HolidayPage(const app::DatabaseConnection& db, QWidget* parent = nullptr);

    // Reads the holidays again; the one on that date stays picked.
    void reload(const QDate& keep = {});

    void S_AddHolidayClick();
    void S_DelHolidayClick();

private:
    std::optional<int> pickedRow() const;
    void picked();
    bool report(const timecard::StoreResult& result, const QDate& keep);

    const app::DatabaseConnection& m_db;
    std::vector<timecard::Holiday> m_holidays;
    QTableWidget* m_list;
    QDateEdit* m_date;
    QLineEdit* m_name;
    QPushButton* m_add;
    QPushButton* m_delete;
    QLabel* m_problem;
};

} // namespace tavrel::ui
