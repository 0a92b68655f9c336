#include "ReadOnlyTable.h"

#include "app/ActiveLanguage.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace tavrel::ui {

QString FleetText(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("FrmFleet"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

ReadOnlyTableDock::ReadOnlyTableDock(const QString& objectName, QWidget* parent)
    : QDockWidget(parent), m_model(new QStandardItemModel(this)), m_table(new QTableView(this)) {
    setObjectName(objectName);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_table->setObjectName(objectName + QStringLiteral("Table"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    setWidget(m_table);
}

void ReadOnlyTableDock::setTexts(const Heading& caption, const QList<Heading>& headings) {
    setWindowTitle(FleetText(caption.first, caption.second));
    QStringList texts;
    for (const auto& [key, defaultText] : headings)
        texts << FleetText(key, defaultText);
    m_model->setHorizontalHeaderLabels(texts);
}

void ReadOnlyTableDock::clearRows() {
    m_model->removeRows(0, m_model->rowCount());
}

void ReadOnlyTableDock::appendRow(const QStringList& cells) {
    QList<QStandardItem*> items;
    for (const QString& cell : cells) {
        auto* item = new QStandardItem(cell);
        item->setEditable(false);
        items << item;
    }
    m_model->appendRow(items);
}

void ReadOnlyTableDock::fitColumns() {
    m_table->resizeColumnsToContents();
}

} // namespace tavrel::ui
