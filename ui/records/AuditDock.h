#pragma once

#include "fleet/ReadOnlyTable.h"

#include <QDate>

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

// The audit trail beside the record grid: what was changed on terminals and in the database,
// by which program and user, with what result, between the dates of the record query. Only
// shown, never edited.
class AuditDock : public ReadOnlyTableDock {
    Q_OBJECT
public:
    // `database` is the window's connection; none: the list stays empty.
    explicit AuditDock(const app::DatabaseConnection* database, QWidget* parent = nullptr);

    // Reads the rows of the days from `from` to `to`; false when the database refused.
    bool showRange(const QDate& from, const QDate& to);
    void applyTexts();

private:
    const app::DatabaseConnection* m_database;
};

} // namespace tavrel::ui
