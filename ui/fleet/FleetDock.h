#pragma once

#include "ReadOnlyTable.h"
#include "fleet/FleetHealth.h"

#include <vector>

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

// The fleet beside the terminal list: every terminal's health, most trouble first (away the
// longest, records waiting the longest, memory the fullest), refreshed after each operation.
// It only reads.
class FleetDock : public ReadOnlyTableDock {
    Q_OBJECT
public:
    // `database` is the window's connection; none: the list stays empty.
    explicit FleetDock(const app::DatabaseConnection* database, QWidget* parent = nullptr);

    // Reads the health rows again; false when the database refused.
    bool refresh();
    void applyTexts();

    // The terminal numbers in the order shown.
    QStringList numbers() const;

private:
    void fill();

    const app::DatabaseConnection* m_database;
    std::vector<fleet::FleetRow> m_rows;
};

} // namespace tavrel::ui
