#include "FleetDock.h"

#include "app/ActiveLanguage.h"
#include "fleet/FleetOrder.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace tavrel::ui {
namespace {

const QString kSection = QStringLiteral("FrmFleet");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QString text(const char* key, const char* defaultText) {
    return app::LangText(kSection, QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

const std::pair<const char*, const char*> kColumns[] = {
    {"FleetColumn1.Caption", "终端"},     {"FleetColumn2.Caption", "状态"},
    {"FleetColumn3.Caption", "最后联系"}, {"FleetColumn4.Caption", "最后下载"},
    {"FleetColumn5.Caption", "新记录"},   {"FleetColumn6.Caption", "人员"},
    {"FleetColumn7.Caption", "指纹"},     {"FleetColumn8.Caption", "记录"},
    {"FleetColumn9.Caption", "内存"},     {"FleetColumn10.Caption", "最后故障"},
};

QString stateText(const fleet::FleetRow& row) {
    switch (fleet::HealthOf(row)) {
    case fleet::Health::Unknown:
        return text("FleetUnknown", "未知");
    case fleet::Health::Unreachable:
        return text("FleetUnreachable", "连接不到") + QStringLiteral(" ×%1").arg(row.failureStreak);
    case fleet::Health::NearlyFull:
        return text("FleetNearlyFull", "内存将满");
    case fleet::Health::Ok:
        break;
    }
    return text("FleetOk", "正常");
}

QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(kTimeFormat) : QStringLiteral("-");
}

QString used(const std::optional<protocol::RecordCounts>& counts,
             std::int32_t protocol::RecordCounts::*field, const std::optional<int>& limit) {
    if (!counts)
        return QStringLiteral("-");
    const QString value = QString::number((*counts).*field);
    return limit ? value + u'/' + QString::number(*limit) : value;
}

QList<QStandardItem*> cells(const fleet::FleetRow& row) {
    using C = protocol::RecordCounts;
    const QStringList texts{row.number + u'[' + row.name + u']',
                            stateText(row),
                            timeText(row.lastContact),
                            row.lastDownload.isValid()
                                ? timeText(row.lastDownload) +
                                      QStringLiteral(" (%1)").arg(row.lastDownloadCount)
                                : QStringLiteral("-"),
                            used(row.counts, &C::NewRecordCount, std::nullopt),
                            used(row.counts, &C::UserCount, row.capacity.users),
                            used(row.counts, &C::FingerprintCount, row.capacity.templates),
                            used(row.counts, &C::RecordCount, row.capacity.records),
                            QStringLiteral("%1%").arg(qRound(fleet::MemoryFill(row) * 100)),
                            row.failureStreak > 0 ? row.lastFailure : QString()};
    QList<QStandardItem*> items;
    for (const QString& cell : texts) {
        auto* item = new QStandardItem(cell);
        item->setEditable(false);
        items << item;
    }
    return items;
}

} // namespace

FleetDock::FleetDock(const app::DatabaseConnection* database, QWidget* parent)
    : QDockWidget(parent), m_database(database), m_model(new QStandardItemModel(this)),
      m_table(new QTableView(this)) {
    setObjectName(QStringLiteral("FleetDock"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_table->setObjectName(QStringLiteral("FleetTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    setWidget(m_table);
    applyTexts();
    refresh();
}

void FleetDock::applyTexts() {
    setWindowTitle(text("FleetDock.Caption", "终端健康"));
    QStringList headings;
    for (const auto& [key, defaultText] : kColumns)
        headings << text(key, defaultText);
    m_model->setHorizontalHeaderLabels(headings);
    fill();
}

bool FleetDock::refresh() {
    const auto rows = m_database ? fleet::LoadFleet(*m_database) : std::nullopt;
    m_rows = rows ? fleet::SortByTrouble(*rows) : std::vector<fleet::FleetRow>{};
    fill();
    return rows.has_value();
}

void FleetDock::fill() {
    m_model->removeRows(0, m_model->rowCount());
    for (const fleet::FleetRow& row : m_rows)
        m_model->appendRow(cells(row));
    m_table->resizeColumnsToContents();
}

QStringList FleetDock::numbers() const {
    QStringList numbers;
    for (const fleet::FleetRow& row : m_rows)
        numbers << row.number;
    return numbers;
}

} // namespace tavrel::ui
