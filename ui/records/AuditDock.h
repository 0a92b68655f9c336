#pragma once

#include "audit/AuditTrail.h"
#include "fleet/ReadOnlyTable.h"

#include <QDate>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

// The audit trail beside the record grid: what was changed on terminals and in the database,
// by which program and user, with what result, between dates of its own (the last days at
// first), with the commands and results in the window's language. Only shown, never edited;
// read again each time it shows and whenever its dates change.
class AuditDock : public ReadOnlyTableDock {
    Q_OBJECT
public:
    // The days shown at first, today included.
    static constexpr int kDefaultDays = 7;

    // `database` is the window's connection; none: the list stays empty.
    explicit AuditDock(const app::DatabaseConnection* database, QWidget* parent = nullptr);

    // Reads the rows of the days from `from` to `to`; false when the database refused.
    bool showRange(const QDate& from, const QDate& to);
    void applyTexts();

public slots:
    // Reads the rows of the dock's own dates again.
    bool refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showEntries();

    const app::DatabaseConnection* m_database;
    std::vector<audit::AuditEntry> m_entries;
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_refresh = nullptr;
};

} // namespace tavrel::ui
