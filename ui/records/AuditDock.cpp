#include "AuditDock.h"

#include "app/ActiveLanguage.h"
#include "audit/AuditTrail.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace tavrel::ui {
namespace {

const QString kSection = QStringLiteral("FrmFleet");

QString text(const char* key, const char* defaultText) {
    return app::LangText(kSection, QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

const std::pair<const char*, const char*> kColumns[] = {
    {"AuditColumn1.Caption", "时间"},     {"AuditColumn2.Caption", "程序"},
    {"AuditColumn3.Caption", "系统用户"}, {"AuditColumn4.Caption", "操作"},
    {"AuditColumn5.Caption", "终端"},     {"AuditColumn6.Caption", "结果"},
};

} // namespace

AuditDock::AuditDock(const app::DatabaseConnection* database, QWidget* parent)
    : QDockWidget(parent), m_database(database), m_model(new QStandardItemModel(this)),
      m_table(new QTableView(this)) {
    setObjectName(QStringLiteral("AuditDock"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_table->setObjectName(QStringLiteral("AuditTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    setWidget(m_table);
    applyTexts();
}

void AuditDock::applyTexts() {
    setWindowTitle(text("AuditDock.Caption", "操作审计"));
    QStringList headings;
    for (const auto& [key, defaultText] : kColumns)
        headings << text(key, defaultText);
    m_model->setHorizontalHeaderLabels(headings);
}

bool AuditDock::showRange(const QDate& from, const QDate& to) {
    m_model->removeRows(0, m_model->rowCount());
    const auto entries = m_database ? audit::LoadAudit(*m_database, from, to) : std::nullopt;
    if (!entries)
        return false;
    for (const audit::AuditEntry& entry : *entries) {
        QList<QStandardItem*> row;
        for (const QString& cell :
             {entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.program,
              entry.osUser, entry.operation, entry.terminals, entry.result}) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            row << item;
        }
        m_model->appendRow(row);
    }
    m_table->resizeColumnsToContents();
    return true;
}

} // namespace tavrel::ui
