#pragma once

#include "app/DatabaseConnection.h"
#include "app/TerminalRecord.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// A node of the permission tree: a floor ("第1组" to "第5组") or a terminal below it.
struct PermissionNode {
    int floor = 0;    // 0..4
    QString terminal; // the terminal number; empty for a floor
    QString text;     // floor text, or the terminal label "3[Gate]"
    bool checked = false;
    bool isFloor() const { return terminal.isEmpty(); }
};

// The floors and their terminals with check marks, as the permission dialog shows them. The
// dialog only draws it; what a click does and what saving stores is decided here.
class PermissionTree {
public:
    // The registered terminals by floor, and the person's terminals checked (an empty number
    // checks nothing). A pairing is matched against terminal nodes only, so terminal 0 is
    // never taken for a floor. Floors stay unchecked, even when all their terminals are
    // checked. Nothing on a database failure.
    static std::optional<PermissionTree> Load(const app::DatabaseConnection& db,
                                              const QString& userid);
    // The same over the terminals the caller read from the registry, kept in the order given
    // within each floor; only the person's pairings are read. Nothing, with the error, when
    // they cannot be read.
    static std::optional<PermissionTree> Load(const app::DatabaseConnection& db,
                                              const std::vector<app::TerminalRecord>& registry,
                                              const QString& userid, QSqlError* error = nullptr);

    // Tree order: floor 0, its terminals by number, floor 1, ...
    const std::vector<PermissionNode>& nodes() const { return m_nodes; }

    // The check box of a node: a floor takes all its terminals with it; a terminal checks its
    // floor, and unchecking the last checked terminal of a floor unchecks the floor.
    void toggle(std::size_t index);

    // The checked terminals in tree order: what saving pairs the selected persons with.
    QStringList checkedTerminals() const;

private:
    std::size_t floorIndex(int floor) const;

    std::vector<PermissionNode> m_nodes;
};

} // namespace tavrel::personnel
