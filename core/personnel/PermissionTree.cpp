/*
 * Builds the check-box tree of floors and terminals for one person and keeps its check marks
 * consistent. Load reads the person's pairings from `UserPower`, then lays out each floor node
 * followed by that floor's registered terminals, checking a terminal whose canonical number is
 * among the pairings. toggle keeps a floor and its terminals in step, and checkedTerminals reads
 * the terminal marks back out for saving.
 */
#include "PermissionTree.h"

#include "PersonnelSql.h"
#include "app/ActiveLanguage.h"
#include "app/QueryRows.h"
#include "app/TerminalItem.h"
#include "app/TerminalRegistry.h"

#include <QVariant>
#include <algorithm>

namespace tavrel::personnel {

std::optional<PermissionTree> PermissionTree::Load(const app::DatabaseConnection& db,
                                                   const QString& userid) {
    // Reads the whole registry first and hands it to the overload below; a registry failure gives
    // nothing and no error.
    const auto records = app::LoadTerminalRecords(db);
    if (!records)
        return std::nullopt;
    return Load(db, *records, userid);
}

std::optional<PermissionTree> PermissionTree::Load(const app::DatabaseConnection& db,
                                                   const std::vector<app::TerminalRecord>& registry,
                                                   const QString& userid, QSqlError* error) {
    QStringList paired;
    // An empty number skips the query, so `paired` stays empty and no terminal is checked.
    if (!userid.isEmpty()) {
        QSqlQuery query(db.database());
        if (!RunBound(query,
                      QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = :userid"),
                      {{QStringLiteral(":userid"), userid}})) {
            if (error)
                *error = query.lastError();
            return std::nullopt;
        }
        while (query.next())
            paired << app::CanonicalTerminalNumber(query.value(0).toString());
        // A read that stops on an error counts as a failure, not as fewer pairings.
        if (!app::AllRowsRead(query)) {
            if (error)
                *error = query.lastError();
            return std::nullopt;
        }
    }
    PermissionTree tree;
    for (int floor = 0; floor < app::kFloorCount; ++floor) {
        const QString text = QStringLiteral("第%1组").arg(floor + 1);
        tree.m_nodes.push_back(
            {floor,
             {},
             app::LangText(QStringLiteral("FrmSetPower"),
                           QStringLiteral("cxTreeView1.Items[%1].Text").arg(floor), text),
             false});
        for (const app::TerminalRecord& record : registry) {
            // A record without a number is skipped: its node would have an empty terminal and be
            // taken for a floor by isFloor.
            if (record.floorId != floor || record.clientNumber.isEmpty())
                continue;
            tree.m_nodes.push_back(
                {floor, record.clientNumber, app::TerminalItemFromRecord(record, false).label(),
                 paired.contains(app::CanonicalTerminalNumber(record.clientNumber))});
        }
    }
    return tree;
}

std::size_t PermissionTree::floorIndex(int floor) const {
    const auto it =
        std::find_if(m_nodes.begin(), m_nodes.end(), [floor](const PermissionNode& node) {
            return node.isFloor() && node.floor == floor;
        });
    // Load gives every floor below kFloorCount a node, so the floor of a loaded terminal is found;
    // a floor without a node would give nodes().size().
    return std::size_t(it - m_nodes.begin());
}

void PermissionTree::toggle(std::size_t index) {
    if (index >= m_nodes.size())
        return;
    PermissionNode& node = m_nodes[index];
    const bool checked = !node.checked;
    node.checked = checked;
    if (node.isFloor()) {
        for (PermissionNode& other : m_nodes) {
            // The loop also meets the floor node itself, which already holds `checked`.
            if (other.floor == node.floor)
                other.checked = checked;
        }
        return;
    }
    // Example: floor 0 with terminals A and B, only A checked; toggling A leaves none checked, so
    // floor 0 is unchecked; toggling B instead checks B and the floor stays checked.
    const bool anyChecked =
        std::any_of(m_nodes.begin(), m_nodes.end(), [&node](const PermissionNode& other) {
            return !other.isFloor() && other.floor == node.floor && other.checked;
        });
    m_nodes[floorIndex(node.floor)].checked = anyChecked;
}

QStringList PermissionTree::checkedTerminals() const {
    QStringList terminals;
    for (const PermissionNode& node : m_nodes) {
        // The numbers come out as the registry wrote them, not in canonical form.
        if (!node.isFloor() && node.checked)
            terminals << node.terminal;
    }
    return terminals;
}

} // namespace tavrel::personnel
