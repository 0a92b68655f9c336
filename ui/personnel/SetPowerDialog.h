#pragma once

#include "app/DatabaseConnection.h"
#include "app/TerminalRecord.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QPushButton;
class QTreeView;

namespace tavrel::ui {

class Prompter;
class SetPowerTreeModel;

// The permission dialog (form `FrmSetPower`): the floors and the registered terminals with
// check boxes. Opened for one person it shows that person's terminals checked, for several
// nothing; OK pairs every one of them with exactly the checked terminals, each person in a
// transaction of their own. Nothing is written before OK.
class TFrmSetPower : public QDialog {
    Q_OBJECT
public:
    // registry: every registered terminal (not only the floor the terminal list shows);
    // persons: the personnel numbers OK writes, in order.
    TFrmSetPower(const app::DatabaseConnection& db, std::vector<app::TerminalRecord> registry,
                 QStringList persons, Prompter& prompter, QWidget* parent = nullptr);

    // Fills the tree and checks the person's terminals (an empty number checks nothing). A
    // failed read is reported and leaves OK disabled: saving what was not read would take
    // the persons off their terminals.
    bool LoadPowerTree(const QString& userid);
    // The check box of a node, as a click on it or the space key work it.
    void ToggleTreeState(const QModelIndex& node);

    // The tree can be looked at but not saved.
    void setViewOnly();
    // True once the pairings of at least one person were stored.
    bool stored() const { return m_stored; }

    QTreeView* tree() const { return m_view; }
    const SetPowerTreeModel& model() const { return *m_model; }

public slots:
    void S_OKClick();

private:
    const app::DatabaseConnection& m_db;
    std::vector<app::TerminalRecord> m_registry;
    QStringList m_persons;
    Prompter& m_prompter;
    SetPowerTreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_viewOnly = false;
    bool m_stored = false;
};

} // namespace tavrel::ui
