/*
 * Builds the terminal panel: a fixed-width floor tree at the left, the terminal list from
 * TerminalListModel at the right, and a pop-up menu over the list. User actions mostly become
 * signals carrying the selected row, which is -1 when none is selected; the owner does the work.
 * The pop-up's selected-terminal commands are enabled only as it opens, from the selection and
 * m_commandsEnabled. setDeviceType decides whether the door and message commands are offered.
 * applyTexts relabels the menu and tree and announces changed headers, which refits the columns.
 */
#include "TerminalArea.h"

#include "ColumnFit.h"
#include "CommandIcons.h"
#include "MainTexts.h"
#include "TerminalColumnTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

namespace tavrel::ui {
namespace {

// The tree's fixed width; the label column's width is handed to FitColumns, which gets 0 for every
// other column.
constexpr int kTreeWidth = 120;
constexpr int kLabelColumnWidth = 160;

// The pop-up's entries with their built-in captions, relabelled from the language by name.
struct MenuEntry {
    const char* name;
    const char* caption;
};
constexpr MenuEntry kMenuEntries[] = {{"S_All", "全选"},
                                      {"S_Other", "反选"},
                                      {"S_UP", "向上对齐"},
                                      {"S_Left", "向左对齐"},
                                      {"S_Setlan", "设置网络参数"},
                                      {"S_UnitInfo", "终端信息"},
                                      {"S_OpenDoor", "软件开门"},
                                      {"S_Message", "消息管理(适用于MK700)"},
                                      {"S_ClearMG", "清除管理员"}};
// Index of S_Setlan in kMenuEntries: a separator goes before it, between the selection and docking
// entries and those that act on one terminal.
constexpr int kFirstSelectedCommand = 4;

// Node 0 is the root; node n is floor n-1, so tree child 2 shows FloorText(2) through
// TreeNodeText(3).
QString TreeNodeText(int node) {
    return node == 0 ? MainText(QStringLiteral("cxTreeView2.Items[0].Text"), "所有组")
                     : FloorText(node - 1);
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
    // One row at most, so that selectedRow names a single terminal.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns follow what they show: a rebuilt list, a changed item, another language.
    // A changed item only widens them, so that a width the user chose stays.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { fitColumns(ColumnFit::Exact); });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this] { fitColumns(ColumnFit::Exact); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this] { fitColumns(ColumnFit::WidenOnly); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TerminalArea::popUp);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { showDetails(index.row()); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only on a real row, and only for a device type that has a door.
        if (m_doorAvailable && index.isValid())
            emit openDoorRequested(index.row());
    });

    buildMenu();
    applyTexts();
}

void TerminalArea::buildTree() {
    m_tree->setObjectName(QStringLiteral("cxTreeView2"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(kTreeWidth);
    // The root holds no UserRole data, so clicking it emits nullopt (all floors); each child holds
    // its floor index, 0 to kFloorCount-1.
    auto* root = new QTreeWidgetItem(m_tree);
    for (int floor = 0; floor < app::kFloorCount; ++floor) {
        auto* child = new QTreeWidgetItem(root);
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
    for (int i = 0; i < int(std::size(kMenuEntries)); ++i) {
        if (i == kFirstSelectedCommand)
            m_menu->addSeparator();
        QAction* action = m_menu->addAction(CommandIcon(QString::fromLatin1(kMenuEntries[i].name)),
                                            QString::fromUtf8(kMenuEntries[i].caption));
        action->setObjectName(QString::fromLatin1(kMenuEntries[i].name));
    }
    connect(menuAction("S_All"), &QAction::triggered, this,
            [this] { m_model->setAllChecked(true); });
    connect(menuAction("S_Other"), &QAction::triggered, this, [this] { m_model->invertChecks(); });
    // Checkable so that showDocking can mark the current side; triggering emits true for top and
    // false for left.
    for (QAction* dock : {menuAction("S_UP"), menuAction("S_Left")})
        dock->setCheckable(true);
    connect(menuAction("S_UP"), &QAction::triggered, this, [this] { emit dockRequested(true); });
    connect(menuAction("S_Left"), &QAction::triggered, this, [this] { emit dockRequested(false); });
    QAction* info = menuAction("S_UnitInfo");
    QAction* door = menuAction("S_OpenDoor");
    QAction* clearAdmins = menuAction("S_ClearMG");
    connect(info, &QAction::triggered, this, [this] { emit unitInfoRequested(selectedRow()); });
    connect(door, &QAction::triggered, this, [this] { emit openDoorRequested(selectedRow()); });
    connect(clearAdmins, &QAction::triggered, this,
            [this] { emit clearAdministratorsRequested(selectedRow()); });
    QAction* network = menuAction("S_Setlan");
    connect(network, &QAction::triggered, this, [this] { emit networkRequested(selectedRow()); });
    // These four are enabled and disabled together each time the pop-up opens.
    m_selectedCommands = {info, door, clearAdmins, network};
    // The message dialog names its persons from the database: the main window makes it a
    // selected-terminal command (addSelectedCommand) only when one is open.
    menuAction("S_Message")->setEnabled(false);
}

// A name with no action returns null and adds nothing; an action already listed is not added
// again.
QAction* TerminalArea::addSelectedCommand(const char* name) {
    QAction* action = menuAction(name);
    if (action && !m_selectedCommands.contains(action))
        m_selectedCommands.append(action);
    return action;
}

QAction* TerminalArea::menuAction(const char* name) const {
    return m_menu->findChild<QAction*>(QString::fromLatin1(name));
}

void TerminalArea::applyTexts() {
    // Each name in kMenuEntries has its action from buildMenu, so menuAction never returns null
    // here.
    for (const MenuEntry& entry : kMenuEntries)
        menuAction(entry.name)
            ->setText(MainCaption(QString::fromLatin1(entry.name), entry.caption));
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    root->setText(0, TreeNodeText(0));
    for (int child = 0; child < root->childCount(); ++child)
        root->child(child)->setText(0, TreeNodeText(child + 1));
    // Announcing every column's header makes the views reread the translated headers and, through
    // the constructor's connection, refits the columns exactly.
    m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
}

void TerminalArea::fitColumns(ColumnFit fit) {
    FitColumns(
        *m_list, *m_list->header(),
        [](int column) {
            return column == TerminalListModel::kLabelColumn ? kLabelColumnWidth : 0;
        },
        fit);
}

void TerminalArea::showDocking(bool top) {
    // Exactly one of the two docking entries is checked.
    menuAction("S_UP")->setChecked(top);
    menuAction("S_Left")->setChecked(!top);
}

void TerminalArea::setDeviceType(qint32 deviceType) {
    // Type 3 gets no door, neither by double-click nor in the pop-up; types 2 and 3 get no message
    // entry.
    m_doorAvailable = deviceType != 3;
    menuAction("S_Message")->setVisible(deviceType != 2 && deviceType != 3);
}

int TerminalArea::selectedRow() const {
    const QModelIndex current = m_list->currentIndex();
    // A current index left over after the selection was cleared gives -1.
    return current.isValid() && m_list->selectionModel()->isRowSelected(current.row())
               ? current.row()
               : -1;
}

void TerminalArea::showDetails(int row) {
    // A row outside the model clears the hint, so no other terminal's details stay shown.
    if (row < 0 || row >= m_model->rowCount()) {
        m_list->setToolTip(QString());
        return;
    }
    m_list->setToolTip(app::TerminalDetailsHint(m_model->items()[std::size_t(row)]));
}

void TerminalArea::popUp(const QPoint& position) {
    // Worked out each time the menu opens, so a selection or state change since the last pop-up is
    // taken into account.
    const bool available = selectedRow() >= 0 && m_commandsEnabled;
    for (QAction* action : m_selectedCommands)
        action->setEnabled(available);
    menuAction("S_OpenDoor")->setVisible(m_doorAvailable);
    // The position comes in viewport coordinates and is mapped to the screen.
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void TerminalArea::setListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
}

void TerminalArea::setTreeEnabled(bool enabled) {
    m_tree->setEnabled(enabled);
}

} // namespace tavrel::ui
