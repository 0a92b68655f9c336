#pragma once

#include "app/DatabaseFields.h"

#include <QDialog>
#include <QFutureWatcher>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrel::ui {

// The database connection dialog (form `FrmDBLink`): edits the `DBConnection` string as an
// SQLite file or a PostgreSQL server and can try the connection before it is taken. It never
// stores anything; the database command decides what happens with the string it gives back.
class DatabaseDialog : public QDialog {
    Q_OBJECT

public:
    // Asks for a database file, starting at `current` (absolute); an empty answer keeps the
    // field as it is. Tests pass their own instead of the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& current)>;

    DatabaseDialog(QString connection, QString programFolder, FileChooser chooseFile = {},
                   QWidget* parent = nullptr);

    // The composed string once accepted, else the string the dialog was given, unchanged.
    // Accepting without having changed a field also gives the original string back, so that
    // spelling it differently never counts as a new database.
    const QString& connectionString() const { return m_result; }

    // Shows the dialog modally and returns connectionString().
    static QString edit(const QString& connection, const QString& programFolder, QWidget* parent);

private slots:
    void S_BrowseClick();
    void S_TestClick();
    void S_OKClick();

private:
    void buildControls();
    void fill(const DatabaseFields& fields);
    DatabaseFields fields() const;
    // Points at the first empty field that the string needs, and says so.
    bool fieldsComplete();
    void showDialect();
    void showTestResult();
    // The test's answer, and the driver's own words under it (none: no details line).
    void showResult(const QString& text, const QString& detail = {});

    QString m_given;
    QString m_programFolder;
    FileChooser m_chooseFile;
    DatabaseFields m_givenFields;
    QString m_result;

    QRadioButton* m_sqlite = nullptr;
    QRadioButton* m_postgres = nullptr;
    QWidget* m_sqlitePage = nullptr;
    QWidget* m_postgresPage = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_testResult = nullptr;
    QLabel* m_testDetail = nullptr;
    QFutureWatcher<QString>* m_testRun = nullptr;
    DatabaseFields m_tested; // what the running or last test tried
    QPushButton* m_ok = nullptr;
};

} // namespace tavrel::ui
