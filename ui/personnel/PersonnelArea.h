#pragma once

#include "app/ProgramStart.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonSearch.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;
class QToolButton;

namespace tavrel::ui {

class DepartmentTreeWidget;
class PersonGridModel;
class Prompter;
class Ribbon;

// The personnel panel `Panel2` of the ribbon tab "人员管理": the department tree `cxTreeView1`
// beside the personnel grid `cxGrid2`, the search fields `E_Uid`, `E_Uname` and `E_Umachine`
// in the ribbon group "人员查询" (`dxBarManager1Bar7`, beside `S_SearchU`), both pop-up menus,
// and the commands on departments and on the persons of the database. It wires `S_SearchU`,
// `S_DelU` and `S_Move`; commands on the selected persons that others wire are enabled by
// selection once registered with addSelectionCommand.
class PersonnelArea : public QWidget {
    Q_OBJECT
public:
    PersonnelArea(ProgramContext& context, Ribbon& ribbon, Prompter& prompter,
                  QWidget* parent = nullptr);

    // `ApplyMainWindowTexts` for this area: the grid's column captions
    // ("cxGrid2DBTableView1Column<n>.Caption"), the search fields' captions and the pop-up
    // entries ("<name>.Caption"), section "FrmMain".
    void applyTexts();
    // `LoadDepartmentTree` and `cxTreeView1Click`: the tree read afresh and the default
    // department's personnel listed. Done the first time the area is shown.
    void reload();
    // Lists the persons of the query again (after a backup or a move).
    void refresh();
    // Whether a query is being read; `listed` tells when it is shown.
    bool listing() const;

    // A command on the selected persons: enabled with one selected person, and with several
    // too unless `singleOnly`.
    void addSelectionCommand(QToolButton* button, bool singleOnly);

    // The personnel numbers of the selected rows, in the grid's order.
    QStringList selectedUserids() const;

    // The commands.
    void cxTreeView1Click();
    void S_SearchUClick();
    void S_DelUClick();
    void S_MoveClick();
    void S_AddDClick();
    void S_ModifyDClick();
    void S_DelDClick();
    void selectAll();
    void selectNone();

    QTableView* grid() const { return m_grid; }
    PersonGridModel& model() const { return *m_model; }
    DepartmentTreeWidget& tree() const { return *m_tree; }
    QMenu* gridMenu() const { return m_gridMenu; }
    QMenu* treeMenu() const { return m_treeMenu; }
    // The query behind the grid now.
    const personnel::PersonQuery& query() const { return m_query; }

signals:
    // The grid lists the result of a query (false when the database refused it).
    void listed(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildGrid();
    void buildSearchFields(Ribbon& ribbon);
    void buildMenus(Ribbon& ribbon);
    void runQuery(personnel::PersonQuery query);
    void showList(bool ok, const QString& error);
    // Selects the rows of these persons that the grid lists.
    void reselect(const QStringList& userids);
    void selectionChanged();
    void treeMenuShown();
    // Reports a refused department change; true when it was done.
    bool reportDepartment(const personnel::DepartmentResult& result);

    ProgramContext& m_context;
    Prompter& m_prompter;
    QSplitter* m_splitter = nullptr;
    bool m_laidOut = false;
    DepartmentTreeWidget* m_tree;
    QTableView* m_grid;
    PersonGridModel* m_model;
    QLineEdit* m_userid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_terminal = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
    QAction* m_deleteDepartment = nullptr;
    personnel::PersonQuery m_query;
    QStringList m_keptSelection; // selected again once the refreshed list is shown
    std::vector<std::pair<QToolButton*, bool>> m_selectionCommands;
};

} // namespace tavrel::ui
