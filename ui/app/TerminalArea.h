#pragma once

#include "ColumnFit.h"
#include "TerminalListModel.h"

#include <QWidget>
#include <optional>

class QMenu;
class QTreeView;
class QTreeWidget;
class QAction;

namespace tavrel::ui {

// `Panel4`: the floor tree `cxTreeView2` at the left and the terminal list `cxListView1`
// beside it, with the list's pop-up menu `dxPopupMenu1` and its details hint.
class TerminalArea : public QWidget {
    Q_OBJECT
public:
    explicit TerminalArea(QWidget* parent = nullptr);

    TerminalListModel& model() { return *m_model; }
    QTreeView* list() const { return m_list; }
    QTreeWidget* floorTree() const { return m_tree; }
    // The highlighted row of the list, or -1.
    int selectedRow() const;
    // The feature profile: DeviceType 3 terminals have no door to open, and neither 2 nor 3
    // take short messages.
    void setDeviceType(qint32 deviceType);
    // Shows S_UP or S_Left pressed.
    void showDocking(bool top);
    // Relabels the tree, the pop-up and the list's columns from the active language.
    void applyTexts();
    QMenu* popUpMenu() const { return m_menu; }
    // Offers the named pop-up entry as a command on the highlighted terminal, enabled with the
    // others.
    QAction* addSelectedCommand(const char* name);
    // The list's hint for a row: the terminal's details, or nothing.
    void showDetails(int row);

    void setListEnabled(bool enabled);
    // Whether the pop-up's terminal commands can start now: not while a command runs.
    void setCommandsEnabled(bool enabled) { m_commandsEnabled = enabled; }
    void setTreeEnabled(bool enabled);

signals:
    // A node of the floor tree was chosen: nothing for all groups, else floor 0..4.
    void floorChosen(std::optional<int> floor);
    void openDoorRequested(int row);
    void unitInfoRequested(int row);
    void networkRequested(int row);
    // S_UP (true) or S_Left (false).
    void dockRequested(bool top);
    void clearAdministratorsRequested(int row);

private:
    void buildTree();
    void buildMenu();
    void popUp(const QPoint& position);
    void fitColumns(ColumnFit fit);
    QAction* menuAction(const char* name) const;

    TerminalListModel* m_model;
    QTreeWidget* m_tree;
    QTreeView* m_list;
    QMenu* m_menu;
    QList<QAction*> m_selectedCommands; // enabled only with a highlighted terminal
    bool m_doorAvailable = true;
    bool m_commandsEnabled = true;
};

} // namespace tavrel::ui
