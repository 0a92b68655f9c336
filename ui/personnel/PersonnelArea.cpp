/*
 * Builds the personnel panel: a splitter holding the department tree and a grid over
 * PersonGridModel, search fields placed into a ribbon group, and two pop-up menus. The model reads
 * a query off the window's thread and signals listed; showList then reports a failure, reselects
 * the persons kept by refresh and re-emits listed. Clicking a department reads the department tree
 * again and lists that department's filter. Ribbon commands on persons are enabled by how many
 * rows are selected, using the pairs gathered by addSelectionCommand. Every command that touches
 * the database returns early when the context has no database.
 */
#include "personnel/PersonnelArea.h"

#include "app/ActiveLanguage.h"
#include "app/MainTexts.h"
#include "app/Notice.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "app/TerminalRegistry.h"
#include "personnel/DepartmentDialogs.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/FingerprintCellDelegate.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonGridModel.h"
#include "personnel/TerminalPairings.h"
#include "terminal/Message.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSplitter>
#include <QSqlError>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcPersonnel, "tavrel.ui.personnel")

const QString kSection = QStringLiteral("FrmMain");
const QString kSearchGroup = QStringLiteral("dxBarManager1Bar7");
constexpr int kDepartmentTreeWidth = 180;
// Personnel numbers and terminal fields take at most this many characters, and digits only.
constexpr int kUseridLength = 8;
constexpr int kTerminalLength = 10;
constexpr int kSearchFieldWidth = 100;

// A field with a maxLength above 0 also gets a digits-only validator.
struct SearchField {
    const char* name;
    const char* caption;
    int maxLength; // 0: any text
};
// The order matches the edits array in buildSearchFields, which fills m_userid, m_name and
// m_terminal in that order.
const SearchField kSearchFields[] = {
    {"E_Uid", "人员编号", kUseridLength},
    {"E_Uname", "人员姓名", 0},
    {"E_Umachine", "所在机器", kTerminalLength},
};

struct MenuEntry {
    const char* name;
    const char* caption;
};
// The grid's pop-up: its own two entries, then the ribbon's commands on persons.
const MenuEntry kGridEntries[] = {{"S_AllU", "全部选择"}, {"S_NoneU", "取消选择"},
                                  {"S_Move", "调动部门"}, {"S_Copypower", "复制权限"},
                                  {"S_AddU", "增加人员"}, {"S_ModifyU", "修改人员"},
                                  {"S_DelU", "删除人员"}};
// The order matches the handlers array in buildMenus; the last entry becomes m_deleteDepartment.
const MenuEntry kTreeEntries[] = {
    {"S_AddD", "增加部门"}, {"S_ModifyD", "修改部门"}, {"S_DelD", "删除部门"}};

// This text lives in the "Resource" section, not in FrmMain.
QString DepartmentsNotRead() {
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("ErrorDeptlist"),
                         QStringLiteral("读取部门列表错误！"));
}

// Looks up "<name>.Caption" in section FrmMain and falls back to the UTF-8 default.
QString Caption(const QString& name, const char* defaultText) {
    return app::LangText(kSection, name + QStringLiteral(".Caption"),
                         QString::fromUtf8(defaultText));
}

} // namespace

// m_tree, m_grid and m_model are built in the initialiser list, so buildGrid and the tree
// connections can use them at once.
PersonnelArea::PersonnelArea(ProgramContext& context, Ribbon& ribbon, Prompter& prompter,
                             QWidget* parent)
    : QWidget(parent), m_context(context), m_prompter(prompter),
      m_tree(new DepartmentTreeWidget(this)), m_grid(new QTableView(this)),
      m_model(new PersonGridModel(context.folder, context.settings.DBConnection, this)) {
    setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);
    buildGrid();
    buildSearchFields(ribbon);
    buildMenus(ribbon);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { cxTreeView1Click(); });
    // A double click edits the person, when one alone is selected and editing is offered.
    if (QToolButton* modify = ribbon.button(QStringLiteral("S_ModifyU")))
        connect(m_grid, &QAbstractItemView::doubleClicked, modify, [this, modify] {
            // Acts only when exactly one row is selected and the ribbon's button is enabled.
            if (m_grid->selectionModel()->selectedRows().size() == 1 && modify->isEnabled())
                modify->click();
        });

    // Without a database, the search, delete and move buttons get no handlers; the menus and the
    // double click are still set up.
    if (!m_context.database)
        return;
    // selection 0 leaves the button alone, 1 makes it single-only, and 2 allows one or more rows.
    // For example, S_DelU with 2 calls addSelectionCommand(button, false).
    const auto wire = [&](const char* name, void (PersonnelArea::*handler)(), int selection) {
        QToolButton* button = ribbon.wire(QString::fromLatin1(name));
        if (!button)
            return;
        connect(button, &QToolButton::clicked, this, handler);
        if (selection > 0)
            addSelectionCommand(button, selection == 1);
    };
    wire("S_SearchU", &PersonnelArea::S_SearchUClick, 0);
    wire("S_DelU", &PersonnelArea::S_DelUClick, 2);
    wire("S_Move", &PersonnelArea::S_MoveClick, 2);
}

void PersonnelArea::showEvent(QShowEvent* event) {
    // The tree gets its designed width once the area knows its own; the persons are read when
    // the tab first comes to front, not at every start of the program.
    if (!m_laidOut) {
        m_laidOut = true;
        // For example, a width of 800 gives the tree 180 and the grid 620; any width below 180
        // gives the grid 0.
        m_splitter->setSizes({kDepartmentTreeWidth, std::max(width() - kDepartmentTreeWidth, 0)});
        reload();
    }
    QWidget::showEvent(event);
}

void PersonnelArea::buildGrid() {
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new FingerprintCellDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    m_grid->horizontalHeader()->setSortIndicator(PersonGridModel::UseridColumn, Qt::AscendingOrder);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // The row height is the font's line height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < PersonGridModel::ColumnCount; ++column)
        m_grid->setColumnHidden(column, PersonGridModel::HiddenColumn(column));
    // Without fingerprints on the terminals, the fingerprint columns say nothing.
    if (m_context.settings.DeviceType == 1) {
        m_grid->setColumnHidden(PersonGridModel::Finger1Column, true);
        m_grid->setColumnHidden(PersonGridModel::Finger2Column, true);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A model reset also re-runs selectionChanged, because the reset drops the selection;
    // otherwise buttons would stay enabled for rows that no longer exist.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PersonnelArea::selectionChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PersonnelArea::selectionChanged);
    connect(m_model, &PersonGridModel::listed, this, &PersonnelArea::showList);
}

void PersonnelArea::buildSearchFields(Ribbon& ribbon) {
    QGroupBox* group = ribbon.group(kSearchGroup);
    // The fields go into the group only when it has a box layout; otherwise they belong to this
    // area and are hidden.
    auto* layout = group ? qobject_cast<QBoxLayout*>(group->layout()) : nullptr;
    auto* fields = new QWidget(layout ? static_cast<QWidget*>(group) : this);
    fields->setObjectName(QStringLiteral("PersonSearchFields"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    // The edits are indexed by row, which follows kSearchFields. m_userid, m_name and m_terminal
    // are set even when the fields are hidden, so S_SearchUClick can always read them.
    QLineEdit** edits[] = {&m_userid, &m_name, &m_terminal};
    int row = 0;
    for (const SearchField& spec : kSearchFields) {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(QString::fromLatin1(spec.name));
        edit->setFixedWidth(kSearchFieldWidth);
        if (spec.maxLength > 0) {
            edit->setMaxLength(spec.maxLength);
            // The pattern accepts an empty text, so a field may be left blank.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        // The caption sits in the empty field: a narrow window keeps room for the commands.
        edit->setPlaceholderText(QString::fromUtf8(spec.caption));
        edit->setToolTip(edit->placeholderText());
        grid->addWidget(edit, row, 0);
        *edits[row] = edit;
        ++row;
    }
    if (layout) {
        layout->insertWidget(0, fields);
    } else {
        qCWarning(lcPersonnel) << "the ribbon has no group" << kSearchGroup;
        fields->hide();
    }
}

void PersonnelArea::buildMenus(Ribbon& ribbon) {
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("dxPopupMenu1"));
    for (const MenuEntry& entry : kGridEntries) {
        QAction* action = m_gridMenu->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromLatin1(entry.name));
        // Only these two entries act on the grid itself. Every other entry clicks the ribbon
        // button of the same name, and stays unconnected if the ribbon has none.
        if (action->objectName() == QLatin1String("S_AllU")) {
            connect(action, &QAction::triggered, this, &PersonnelArea::selectAll);
        } else if (action->objectName() == QLatin1String("S_NoneU")) {
            connect(action, &QAction::triggered, this, &PersonnelArea::selectNone);
        } else if (QToolButton* button = ribbon.button(action->objectName())) {
            // The ribbon's command, as enabled there when the menu opens.
            connect(action, &QAction::triggered, button, &QToolButton::click);
            // The enabled state is copied at each opening, so the entry follows the selection at
            // that moment.
            connect(m_gridMenu, &QMenu::aboutToShow, action,
                    [action, button] { action->setEnabled(button->isEnabled()); });
        }
    }
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("dxPopupMenu2"));
    // Parallel to kTreeEntries: the nth entry calls the nth handler.
    void (PersonnelArea::*handlers[])() = {
        &PersonnelArea::S_AddDClick, &PersonnelArea::S_ModifyDClick, &PersonnelArea::S_DelDClick};
    int index = 0;
    for (const MenuEntry& entry : kTreeEntries) {
        QAction* action = m_treeMenu->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromLatin1(entry.name));
        connect(action, &QAction::triggered, this, handlers[index++]);
        m_deleteDepartment = action; // the last one
    }
    connect(m_treeMenu, &QMenu::aboutToShow, this, &PersonnelArea::treeMenuShown);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The tree menu opens only with a database and a selected department.
        if (m_context.database && m_tree->selectedDepartment())
            m_treeMenu->popup(m_tree->viewport()->mapToGlobal(at));
    });
}

void PersonnelArea::applyTexts() {
    for (int column = 0; column < PersonGridModel::ColumnCount; ++column) {
        const QString name = PersonGridModel::ColumnName(column);
        m_model->setCaption(column, app::LangText(kSection, name + QStringLiteral(".Caption"),
                                                  PersonGridModel::DefaultCaption(column)));
    }
    for (const SearchField& spec : kSearchFields) {
        const QString name = QString::fromLatin1(spec.name);
        // The fields are searched from the window, because they may sit in the ribbon group rather
        // than inside this area.
        if (auto* edit = window()->findChild<QLineEdit*>(name)) {
            edit->setPlaceholderText(Caption(name, spec.caption));
            edit->setToolTip(edit->placeholderText());
        }
    }
    // The generic lambda takes both arrays despite their different sizes. Actions are found as
    // children of the menu, since addAction makes the menu their parent.
    const auto relabel = [](QMenu* menu, const auto& entries) {
        for (const MenuEntry& entry : entries) {
            const QString name = QString::fromLatin1(entry.name);
            if (auto* action = menu->findChild<QAction*>(name))
                action->setText(Caption(name, entry.caption));
        }
    };
    relabel(m_gridMenu, kGridEntries);
    relabel(m_treeMenu, kTreeEntries);
}

void PersonnelArea::reload() {
    if (!m_context.database)
        return;
    const auto tree = personnel::LoadDepartmentTree(*m_context.database);
    // If the tree cannot be read, the tree is emptied, the user is told, and the grid runs an
    // empty query that replaces the previous one.
    if (!tree) {
        qCWarning(lcPersonnel) << "the departments cannot be read";
        m_tree->clear();
        m_prompter.notice(DepartmentsNotRead());
        runQuery({});
        return;
    }
    m_tree->showTree(*tree);
    cxTreeView1Click();
}

void PersonnelArea::cxTreeView1Click() {
    const auto chosen = m_tree->selectedDepartment();
    if (!chosen || !m_context.database)
        return;
    // The tree is read again on each click so that the filter matches the current departments;
    // personnelFilter gives the department set listed for the chosen one.
    const auto tree = personnel::LoadDepartmentTree(*m_context.database);
    if (!tree) {
        // Without the tree the department's persons are not known: nobody is listed rather
        // than everybody, and the user is told why. A query still being read is not listed.
        m_prompter.notice(DepartmentsNotRead());
        m_keptSelection.clear();
        m_model->listNobody();
        return;
    }
    personnel::PersonQuery query;
    query.departments = tree->personnelFilter(*chosen);
    runQuery(std::move(query));
}

void PersonnelArea::S_SearchUClick() {
    // The three field texts go in, in that order, and the fourth member is left empty, so a search
    // is not tied to the chosen department.
    runQuery({m_userid->text(), m_name->text(), m_terminal->text(), std::nullopt});
}

void PersonnelArea::refresh() {
    // Not shown yet: the first showing reads the persons anyway.
    if (!m_laidOut)
        return;
    // The persons just worked on stay selected for the next command.
    const QStringList selected = selectedUserids();
    // runQuery clears m_keptSelection, so the selection is captured before the call and stored
    // after it; showList uses it once the list arrives.
    runQuery(m_query);
    m_keptSelection = selected;
}

void PersonnelArea::reselect(const QStringList& userids) {
    if (userids.isEmpty())
        return;
    // For example, with userids {"7"} listed at row 5, row 5 is selected across all columns, made
    // current and scrolled to. Userids that are no longer listed are skipped, and if none is
    // listed the selection is left as it was.
    const QSet<QString> wanted(userids.begin(), userids.end());
    QItemSelection selection;
    int firstRow = -1;
    const QStringList& listed = m_model->userids();
    for (int row = 0; row < int(listed.size()); ++row) {
        if (!wanted.contains(listed[row]))
            continue;
        if (firstRow < 0)
            firstRow = row;
        selection.select(m_model->index(row, 0),
                         m_model->index(row, PersonGridModel::ColumnCount - 1));
    }
    if (firstRow < 0)
        return;
    m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection just made.
    m_grid->selectionModel()->setCurrentIndex(m_model->index(firstRow, 0),
                                              QItemSelectionModel::NoUpdate);
    m_grid->scrollTo(m_model->index(firstRow, 0));
}

void PersonnelArea::runQuery(personnel::PersonQuery query) {
    // The query is kept even without a database, so query() and refresh() still see it.
    m_query = std::move(query);
    m_keptSelection.clear();
    if (!m_context.database)
        return;
    // Ordered and read off the window's thread: tens of thousands of persons take a while,
    // and the window goes on meanwhile. Only the last query is listed.
    m_model->list(m_query);
}

void PersonnelArea::showList(bool ok, const QString& error) {
    // A list the database would not give is said to be missing; an empty grid alone would
    // read as a department without persons.
    if (!ok)
        m_prompter.notice(terminal::Message{"PersonsNotRead", "无法从数据库读取人员列表："}.text() +
                          QLatin1Char('\n') + error.simplified());
    // exchange empties the kept selection, so a later list does not select those persons again.
    reselect(std::exchange(m_keptSelection, {}));
    emit listed(ok);
}

bool PersonnelArea::listing() const {
    return m_model->listing();
}

void PersonnelArea::addSelectionCommand(QToolButton* button, bool singleOnly) {
    m_selectionCommands.emplace_back(button, singleOnly);
    // Applies the current selection at once, so a button registered late still starts in the right
    // state.
    selectionChanged();
}

// For example, 0 selected rows disable every button; 3 rows enable only those that are not
// single-only.
void PersonnelArea::selectionChanged() {
    const int selected = int(m_grid->selectionModel()->selectedRows().size());
    for (const auto& [button, singleOnly] : m_selectionCommands)
        button->setEnabled(selected == 1 || (selected > 1 && !singleOnly));
}

QStringList PersonnelArea::selectedUserids() const {
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // selectedRows follows the order in which rows were selected, so it is sorted to match the
    // grid.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList userids;
    for (const QModelIndex& row : rows)
        userids << m_model->userid(row.row());
    return userids;
}

void PersonnelArea::selectAll() {
    // Every person of the result: every one has a row, read in full yet or not.
    m_grid->selectAll();
}

void PersonnelArea::selectNone() {
    m_grid->clearSelection();
}

void PersonnelArea::S_DelUClick() {
    const QStringList userids = selectedUserids();
    if (userids.isEmpty() || !m_context.database)
        return;
    if (!m_prompter.confirm(MessageText("Msg81", QStringLiteral("确定要删除选中的员工吗？")),
                            engine::DefaultButton::Ok))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->setEnabled(false);
    QStringList notDeleted;
    // Each person is deleted on its own. A failure is collected and the loop goes on; template
    // files left behind are only logged.
    for (const QString& userid : userids) {
        const auto result =
            personnel::DeletePersonData(*m_context.database, m_context.folder, userid);
        if (!result.ok) {
            qCWarning(lcPersonnel) << "person" << userid << "not deleted:" << result.error.text();
            notDeleted << userid + QStringLiteral(": ") + result.error.text().simplified();
        } else if (!result.filesLeft.isEmpty()) {
            qCWarning(lcPersonnel) << "template files left:" << result.filesLeft;
        }
    }
    m_grid->setEnabled(true);
    // refresh keeps all the attempted userids selected; those that were deleted are no longer
    // listed, so only the failures stay selected.
    refresh();
    QApplication::restoreOverrideCursor();
    // The grid lists them again; without a word it would look like a deletion that did not
    // reach the grid.
    if (!notDeleted.isEmpty())
        m_prompter.notice(terminal::Message{"PersonsNotDeleted", "以下人员没有删除："}.text() +
                          QLatin1Char('\n') + notDeleted.join(QLatin1Char('\n')));
}

void PersonnelArea::S_MoveClick() {
    const QStringList userids = selectedUserids();
    if (userids.isEmpty() || !m_context.database)
        return;
    TFrmSdept dialog(this);
    // The dialog still opens when the tree cannot be read, only with an empty tree.
    if (const auto tree = personnel::LoadDepartmentTree(*m_context.database))
        dialog.tree().showTree(*tree);
    else
        m_prompter.notice(DepartmentsNotRead());
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    // The grid keeps its filter: moved persons stay listed until it is applied again.
    reportDepartment(personnel::MovePersons(*m_context.database, userids, *dialog.chosen()));
}

bool PersonnelArea::reportDepartment(const personnel::DepartmentResult& result) {
    // An empty message means there is nothing to report; the result's ok() alone decides the
    // return value.
    const QString message = personnel::DepartmentMessage(result);
    if (!message.isEmpty())
        m_prompter.notice(message);
    return result.ok();
}

void PersonnelArea::treeMenuShown() {
    const auto chosen = m_tree->selectedDepartment();
    const auto tree =
        m_context.database ? personnel::LoadDepartmentTree(*m_context.database) : std::nullopt;
    // The tree is read at each opening, so deletion is offered only when canDelete holds for the
    // current data.
    m_deleteDepartment->setEnabled(chosen && tree && tree->canDelete(*chosen));
}

void PersonnelArea::S_AddDClick() {
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (!parent || !m_context.database)
        return;
    const QString name = TFrmInputDept::Ask(this);
    const auto result = personnel::AddDepartment(*m_context.database, name,
                                                 DepartmentTreeWidget::DepartmentOf(parent));
    if (!reportDepartment(result))
        return;
    // The new node is added locally with the returned id, without reading the tree again.
    m_tree->addNode(parent, result.id, name);
    m_tree->expandAll();
}

void PersonnelArea::S_ModifyDClick() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || !m_context.database)
        return;
    const QString name = TFrmInputDept::Ask(this, node->text(0));
    // The node is renamed only after the database accepted the name.
    if (reportDepartment(personnel::RenameDepartment(
            *m_context.database, DepartmentTreeWidget::DepartmentOf(node), name)))
        node->setText(0, name);
}

void PersonnelArea::S_DelDClick() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || !m_context.database)
        return;
    if (!m_prompter.confirm(MessageText("Msg80", QStringLiteral(" 确定要删除当前选择的部门吗？")),
                            engine::DefaultButton::Ok))
        return;
    if (!reportDepartment(personnel::DeleteDepartment(*m_context.database,
                                                      DepartmentTreeWidget::DepartmentOf(node))))
        return;
    // The parent is taken before the node is freed, and becomes current so that the next listing
    // shows its persons.
    QTreeWidgetItem* parent = node->parent();
    delete node;
    if (parent)
        m_tree->setCurrentItem(parent);
    cxTreeView1Click();
}

} // namespace tavrel::ui
