#pragma once

#include "personnel/PersonImport.h"

#include <QDialog>
#include <QFutureWatcher>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrel::ui {

// One pass over a personnel file: the file as read and what the import did (or would do).
struct PersonImportPass {
    personnel::PersonTable table;
    personnel::ImportReport report;
};

// The import dialog (form `FrmPersonFile`): reads the file and shows the dry run's table (each
// row to be added, changed or refused, with the reason) before anything is written; "导入"
// then stores the valid rows, all or none, and the table shows what was done. Both passes run
// on a connection of their own off the window's thread, so that a large file does not stop
// the window.
class PersonImportDialog : public QDialog {
    Q_OBJECT
public:
    // department: where new persons go whose row names none.
    PersonImportDialog(QString connectionString, QString folder, QString fileName,
                       std::optional<int> department, QWidget* parent = nullptr);
    ~PersonImportDialog() override;

    bool busy() const { return m_watcher.isRunning(); }
    // The last pass shown; empty until the dry run has ended.
    const personnel::ImportReport& report() const { return m_pass.report; }
    bool stored() const { return m_pass.report.stored; }
    QTableWidget* table() const { return m_table; }
    QPushButton* importButton() const { return m_import; }
    QLabel* summary() const { return m_summary; }

public slots:
    void S_ImportClick();

signals:
    // A pass has ended and is shown.
    void passShown();
    // The valid rows are stored.
    void imported();

private:
    void start(bool dryRun);
    void showPass();
    void reject() override;

    QString m_connection;
    QString m_folder;
    QString m_fileName;
    personnel::ImportOptions m_options;
    PersonImportPass m_pass;
    QFutureWatcher<PersonImportPass> m_watcher;
    QLabel* m_summary = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui
