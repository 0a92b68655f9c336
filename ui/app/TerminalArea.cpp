#include "TerminalArea.h"

#include "MainTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

namespace tavrel::ui {
namespace {

constexpr int kTreeWidth = 120;
constexpr int kLabelColumnWidth = 160;

QAction* namedAction(QMenu* menu, const char* name, const char* defaultText) {
    QAction* action = menu->addAction(MainCaption(QString::fromLatin1(name), defaultText));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TerminalArea::TerminalArea(QWidget* parent)
    : QWidget(parent), m_model(new TerminalListModel(this)), m_tree(new QTreeWidget(this)),
      m_list(new QTreeView(this)), m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("Panel4"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(m_list, 1);

    buildTree();

    m_list->setObjectName(QStringLiteral("cxListView1"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->resizeSection(TerminalListModel::kLabelColumn, kLabelColumnWidth);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TerminalArea::popUp);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { showDetails(index.row()); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_doorAvailable && index.isValid())
            emit openDoorRequested(index.row());
    });

    buildMenu();
}

void TerminalArea::buildTree() {
    m_tree->setObjectName(QStringLiteral("cxTreeView2"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(kTreeWidth);
    auto* root = new QTreeWidgetItem(m_tree);
    root->setText(0, MainText(QStringLiteral("cxTreeView2.Items[0].Text"), "所有组"));
    for (int floor = 0; floor < app::kFloorCount; ++floor) {
        auto* child = new QTreeWidgetItem(root);
        child->setText(0, app::LangText(QStringLiteral("FrmMain"),
                                        QStringLiteral("cxTreeView2.Items[%1].Text").arg(floor + 1),
                                        QStringLiteral("第%1组").arg(floor + 1)));
        child->setData(0, Qt::UserRole, floor);
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QVariant floor = item->data(0, Qt::UserRole);
        emit floorChosen(floor.isValid() ? std::optional<int>(floor.toInt()) : std::nullopt);
    });
}

void TerminalArea::buildMenu() {
    m_menu->setObjectName(QStringLiteral("dxPopupMenu1"));
    connect(namedAction(m_menu, "S_All", "全选"), &QAction::triggered, this,
            [this] { m_model->setAllChecked(true); });
    connect(namedAction(m_menu, "S_Other", "反选"), &QAction::triggered, this,
            [this] { m_model->invertChecks(); });
    // Docking the list at the top or the left comes with the layout settings.
    namedAction(m_menu, "S_UP", "向上对齐")->setEnabled(false);
    namedAction(m_menu, "S_Left", "向左对齐")->setEnabled(false);
    m_menu->addSeparator();
    QAction* network = namedAction(m_menu, "S_Setlan", "设置网络参数");
    QAction* info = namedAction(m_menu, "S_UnitInfo", "终端信息");
    QAction* door = namedAction(m_menu, "S_OpenDoor", "软件开门");
    QAction* messages = namedAction(m_menu, "S_Message", "消息管理(适用于MK700)");
    QAction* clearAdmins = namedAction(m_menu, "S_ClearMG", "清除管理员");
    connect(door, &QAction::triggered, this, [this] { emit openDoorRequested(selectedRow()); });
    connect(clearAdmins, &QAction::triggered, this,
            [this] { emit clearAdministratorsRequested(selectedRow()); });
    m_selectedCommands = {door, clearAdmins};
    // Their dialogs are not part of the window yet.
    for (QAction* later : {network, info, messages})
        later->setEnabled(false);
}

int TerminalArea::selectedRow() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() && m_list->selectionModel()->isRowSelected(current.row())
               ? current.row()
               : -1;
}

void TerminalArea::showDetails(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        m_list->setToolTip(QString());
        return;
    }
    m_list->setToolTip(app::TerminalDetailsHint(m_model->items()[std::size_t(row)]));
}

void TerminalArea::popUp(const QPoint& position) {
    const bool selected = selectedRow() >= 0;
    for (QAction* action : m_selectedCommands)
        action->setEnabled(selected);
    if (QAction* door = m_menu->findChild<QAction*>(QStringLiteral("S_OpenDoor")))
        door->setVisible(m_doorAvailable);
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void TerminalArea::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
}

void TerminalArea::setTreeEnabled(bool enabled) {
    m_tree->setEnabled(enabled);
}

} // namespace tavrel::ui
