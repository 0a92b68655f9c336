#pragma once

#include "app/DatabaseConnection.h"
#include "app/RegistryCommands.h"
#include "app/TerminalRecord.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tavrel::ui {

class Prompter;

// The copy dialog (form `FrmCopyPower`): gives the selected persons the group, verify mode and
// pairings of the person whose number is typed. Each person is written in a transaction of
// their own after one confirmation; the person copied from is left as they are.
class TFrmCopyPower : public QDialog {
    Q_OBJECT
public:
    // registry: every registered terminal, for looking at the source person's pairings;
    // persons: the personnel numbers to copy to, in order.
    TFrmCopyPower(const app::DatabaseConnection& db, std::vector<app::TerminalRecord> registry,
                  QStringList persons, Prompter& prompter, QWidget* parent = nullptr);

    // How the pairings of the source person are shown (modally unless a test says otherwise).
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // True once at least one person was changed.
    bool copied() const { return m_copied; }

public slots:
    void S_OKClick();
    // Shows the source person's pairings in the permission dialog, which cannot save them.
    void SpeedButton1Click();

private:
    // The typed source person, after "Msg115" or a database failure has been shown when
    // there is none; empty when nothing was typed.
    QString existingSource();

    const app::DatabaseConnection& m_db;
    std::vector<app::TerminalRecord> m_registry;
    QStringList m_persons;
    Prompter& m_prompter;
    DialogRunner m_runDialog;
    QLineEdit* m_source = nullptr;
    QToolButton* m_show = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_copied = false;
};

} // namespace tavrel::ui
