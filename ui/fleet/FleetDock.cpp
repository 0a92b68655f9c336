/*
 * Fills the fleet dock with one read-only row per terminal. refresh loads the health rows from the
 * database, orders them with SortByTrouble and keeps them in m_rows. fill then turns each row into
 * ten cell texts in the same order as the ten headings set by applyTexts. applyTexts refills the
 * table after changing the language, so state texts such as "正常" follow the active language
 * without a reload.
 */
#include "FleetDock.h"

#include "fleet/FleetOrder.h"

namespace tavrel::ui {
namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// Only the unreachable state carries a number: a failure streak of 3 gives the unreachable text
// followed by " ×3". Health::Ok leaves the switch and uses the final return.
QString stateText(const fleet::FleetRow& row) {
    switch (fleet::HealthOf(row)) {
    case fleet::Health::Unknown:
        return FleetText("FleetUnknown", "未知");
    case fleet::Health::Unreachable:
        return FleetText("FleetUnreachable", "连接不到") +
               QStringLiteral(" ×%1").arg(row.failureStreak);
    case fleet::Health::NearlyFull:
        return FleetText("FleetNearlyFull", "内存将满");
    case fleet::Health::RecordAlarm:
        return FleetText("FleetRecordAlarm", "记录超过报警值");
    case fleet::Health::Ok:
        break;
    }
    return FleetText("FleetOk", "正常");
}

QString timeText(const QDateTime& time) {
    // A time that was never recorded shows as "-".
    return time.isValid() ? time.toString(kTimeFormat) : QStringLiteral("-");
}

// The cells must stay in the order of the headings in applyTexts. The download column adds the
// count of the last download, and the last failure text is shown only while the failure streak is
// above 0.
QStringList cells(const fleet::FleetRow& row) {
    using fleet::Memory;
    return {row.number + u'[' + row.name + u']',
            stateText(row),
            timeText(row.lastContact),
            row.lastDownload.isValid()
                ? timeText(row.lastDownload) + QStringLiteral(" (%1)").arg(row.lastDownloadCount)
                : QStringLiteral("-"),
            fleet::UsageText(row, Memory::NewRecords),
            fleet::UsageText(row, Memory::Users),
            fleet::UsageText(row, Memory::Templates),
            fleet::UsageText(row, Memory::Records),
            fleet::MemoryUseText(row),
            row.failureStreak > 0 ? row.lastFailure : QString()};
}

} // namespace

FleetDock::FleetDock(const app::DatabaseConnection* database, QWidget* parent)
    : ReadOnlyTableDock(QStringLiteral("FleetDock"), parent), m_database(database) {
    // applyTexts fills with an empty m_rows here; refresh then loads the rows and fills the table
    // again.
    applyTexts();
    refresh();
}

void FleetDock::applyTexts() {
    setTexts({"FleetDock.Caption", "终端健康"}, {{"FleetColumn1.Caption", "终端"},
                                                 {"FleetColumn2.Caption", "状态"},
                                                 {"FleetColumn3.Caption", "最后联系"},
                                                 {"FleetColumn4.Caption", "最后下载"},
                                                 {"FleetColumn5.Caption", "新记录"},
                                                 {"FleetColumn6.Caption", "人员"},
                                                 {"FleetColumn7.Caption", "指纹"},
                                                 {"FleetColumn8.Caption", "记录"},
                                                 {"FleetColumn9.Caption", "内存"},
                                                 {"FleetColumn10.Caption", "最后故障"}});
    fill();
}

bool FleetDock::refresh() {
    // With no database connection, or when LoadFleet returns nothing, m_rows becomes empty and the
    // table shows no rows.
    const auto rows = m_database ? fleet::LoadFleet(*m_database) : std::nullopt;
    m_rows = rows ? fleet::SortByTrouble(*rows) : std::vector<fleet::FleetRow>{};
    fill();
    // false covers both a missing connection and a refused load.
    return rows.has_value();
}

void FleetDock::fill() {
    clearRows();
    for (const fleet::FleetRow& row : m_rows)
        appendRow(cells(row));
    fitColumns();
}

// m_rows holds the rows in display order, so these numbers match the table top to bottom.
QStringList FleetDock::numbers() const {
    QStringList numbers;
    for (const fleet::FleetRow& row : m_rows)
        numbers << row.number;
    return numbers;
}

} // namespace tavrel::ui
