#include "app/DatabaseDialog.h"

#include "app/ActiveLanguage.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseFailureText.h"
#include "app/DialogButtons.h"
#include "app/FileDialog.h"
#include "app/FormTexts.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmDBLink";
constexpr int kHighestPort = 65535;
constexpr int kFileFieldWidth = 300;
constexpr int kBrowseButtonWidth = 32;

QString FormText(const char* key, const QString& defaultText) {
    return app::LangText(QString::fromLatin1(kFormName), QString::fromLatin1(key), defaultText);
}

QString ChooseFileWithDialog(QWidget* parent, const QString& current) {
    return ChooseFile(parent,
                      {FileDialogKind::SaveWithoutReplaceQuestion,
                       FormText("OpenDialog.Title", QStringLiteral("选择数据库文件")),
                       current,
                       FormText("OpenDialog.Filter",
                                QStringLiteral("SQLite 数据库 (*.db *.sqlite);;所有文件 (*)")),
                       {}});
}

// A PostgreSQL server that does not answer keeps the dialog busy until the connect time-out.
// Opens and closes the database on the calling thread: a connection belongs to the thread
// that opened it. Empty when it opened.
QString TryConnection(const QString& connection, const QString& programFolder) {
    const app::DatabaseOpenResult opened = app::OpenDatabase(connection, programFolder);
    return opened.ok() ? QString() : opened.error.simplified();
}

} // namespace

DatabaseDialog::DatabaseDialog(QString connection, QString programFolder, FileChooser chooseFile,
                               QWidget* parent)
    : QDialog(parent), m_given(std::move(connection)), m_programFolder(std::move(programFolder)),
      m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooser(ChooseFileWithDialog)),
      m_givenFields(FieldsFromConnection(m_given)), m_result(m_given) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    buildControls();
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    fill(m_givenFields);
}

QString DatabaseDialog::edit(const QString& connection, const QString& programFolder,
                             QWidget* parent) {
    DatabaseDialog dialog(connection, programFolder, {}, parent);
    dialog.exec();
    return dialog.connectionString();
}

void DatabaseDialog::buildControls() {
    auto* kind = new QGroupBox(QStringLiteral("数据库类型"), this);
    kind->setObjectName(QStringLiteral("GroupBox1"));
    m_sqlite = new QRadioButton(QStringLiteral("SQLite 数据库文件"), kind);
    m_sqlite->setObjectName(QStringLiteral("RB_Sqlite"));
    m_postgres = new QRadioButton(QStringLiteral("PostgreSQL 数据库服务器"), kind);
    m_postgres->setObjectName(QStringLiteral("RB_Postgres"));
    auto* kindLayout = new QHBoxLayout(kind);
    kindLayout->addWidget(m_sqlite);
    kindLayout->addWidget(m_postgres);

    const auto edit = [](QWidget* owner, const char* name) {
        auto* field = new QLineEdit(owner);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    const auto label = [](QWidget* owner, QWidget* field, const QString& text) {
        auto* caption = new QLabel(text, owner);
        caption->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        caption->setBuddy(field);
        return caption;
    };

    // Only the chosen kind's fields show; the dialog shrinks to them.
    auto* sqlitePage = new QWidget(this);
    m_sqlitePage = sqlitePage;
    m_file = edit(sqlitePage, "E_File");
    m_file->setMinimumWidth(kFileFieldWidth);
    m_browse = new QPushButton(QStringLiteral("..."), sqlitePage);
    m_browse->setObjectName(QStringLiteral("S_Browse"));
    m_browse->setFixedWidth(kBrowseButtonWidth);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(m_browse);
    auto* sqliteLayout = new QFormLayout(sqlitePage);
    sqliteLayout->addRow(label(sqlitePage, m_file, QStringLiteral("数据库文件：")), fileRow);

    auto* postgresPage = new QWidget(this);
    m_postgresPage = postgresPage;
    m_host = edit(postgresPage, "E_Host");
    m_port = edit(postgresPage, "E_Port");
    m_port->setValidator(new QIntValidator(1, kHighestPort, m_port));
    m_port->setPlaceholderText(QString::number(app::kDefaultPostgresPort));
    m_database = edit(postgresPage, "E_Database");
    m_user = edit(postgresPage, "E_User");
    m_password = edit(postgresPage, "E_Password");
    m_password->setEchoMode(QLineEdit::Password);
    auto* postgresLayout = new QFormLayout(postgresPage);
    postgresLayout->addRow(label(postgresPage, m_host, QStringLiteral("服务器：")), m_host);
    postgresLayout->addRow(label(postgresPage, m_port, QStringLiteral("端口：")), m_port);
    postgresLayout->addRow(label(postgresPage, m_database, QStringLiteral("数据库：")), m_database);
    postgresLayout->addRow(label(postgresPage, m_user, QStringLiteral("用户名：")), m_user);
    postgresLayout->addRow(label(postgresPage, m_password, QStringLiteral("密码：")), m_password);

    m_test = new QPushButton(QStringLiteral("测试连接(&T)"), this);
    m_test->setObjectName(QStringLiteral("S_Test"));
    m_testResult = new QLabel(this);
    m_testResult->setObjectName(QStringLiteral("L_TestResult"));
    m_testResult->setWordWrap(true);
    // The driver's own words, for whoever sets the server up; selectable to be passed on.
    m_testDetail = new QLabel(this);
    m_testDetail->setObjectName(QStringLiteral("L_TestDetail"));
    m_testDetail->setWordWrap(true);
    m_testDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_testDetail->setForegroundRole(QPalette::PlaceholderText);
    m_testDetail->hide();
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_testResult, 1);

    const DialogButtons buttons = MakeDialogButtons(this);
    m_ok = buttons.action;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kind);
    layout->addWidget(sqlitePage);
    layout->addWidget(postgresPage);
    layout->addLayout(testRow);
    layout->addWidget(m_testDetail);
    layout->addWidget(buttons.box);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_sqlite, &QRadioButton::toggled, this, &DatabaseDialog::showDialect);
    connect(m_browse, &QPushButton::clicked, this, &DatabaseDialog::S_BrowseClick);
    connect(m_test, &QPushButton::clicked, this, &DatabaseDialog::S_TestClick);
    m_testRun = new QFutureWatcher<QString>(this);
    connect(m_testRun, &QFutureWatcher<QString>::finished, this, &DatabaseDialog::showTestResult);
    connect(m_ok, &QPushButton::clicked, this, &DatabaseDialog::S_OKClick);
}

void DatabaseDialog::fill(const DatabaseFields& fields) {
    const bool postgres = fields.dialect == app::SqlDialect::PostgreSql;
    (postgres ? m_postgres : m_sqlite)->setChecked(true);
    m_file->setText(fields.sqliteFile);
    m_host->setText(fields.host);
    m_port->setText(fields.port > 0 ? QString::number(fields.port) : QString());
    m_database->setText(fields.databaseName);
    m_user->setText(fields.user);
    m_password->setText(fields.password);
    showDialect();
}

DatabaseFields DatabaseDialog::fields() const {
    DatabaseFields fields;
    if (m_postgres->isChecked()) {
        fields.dialect = app::SqlDialect::PostgreSql;
        fields.host = m_host->text().trimmed();
        fields.port = m_port->text().toInt();
        fields.databaseName = m_database->text().trimmed();
        fields.user = m_user->text().trimmed();
        fields.password = m_password->text();
    } else {
        fields.sqliteFile = m_file->text().trimmed();
    }
    return fields;
}

bool DatabaseDialog::fieldsComplete() {
    const QList<QLineEdit*> required = m_postgres->isChecked()
                                           ? QList<QLineEdit*>{m_host, m_database, m_user}
                                           : QList<QLineEdit*>{m_file};
    for (QLineEdit* field : required) {
        if (field->text().trimmed().isEmpty()) {
            field->setFocus();
            showResult(FormText("Incomplete", QStringLiteral("请填写完整的连接信息！")));
            return false;
        }
    }
    return true;
}

void DatabaseDialog::showDialect() {
    m_sqlitePage->setVisible(!m_postgres->isChecked());
    m_postgresPage->setVisible(m_postgres->isChecked());
    showResult({});
}

void DatabaseDialog::S_BrowseClick() {
    const QDir folder(m_programFolder);
    const QString current = m_file->text().trimmed();
    const QString chosen = m_chooseFile(
        this, folder.absoluteFilePath(
                  current.isEmpty() ? QString::fromLatin1(app::kDefaultDatabaseFile) : current));
    if (chosen.isEmpty())
        return;
    // A file inside the program folder is kept relative, so that the folder can move.
    const QString relative = folder.relativeFilePath(chosen);
    m_file->setText(relative.startsWith(QLatin1String("..")) ? QDir::cleanPath(chosen) : relative);
}

void DatabaseDialog::S_TestClick() {
    if (!fieldsComplete())
        return;
    // A server that does not answer holds the attempt until its connect time-out; the dialog
    // stays usable meanwhile, and closing it leaves the attempt to finish on its own.
    m_tested = fields();
    m_test->setEnabled(false);
    showResult(FormText("Testing", QStringLiteral("正在测试连接……")));
    m_testRun->setFuture(
        QtConcurrent::run(TryConnection, ConnectionFromFields(m_tested), m_programFolder));
}

void DatabaseDialog::showTestResult() {
    m_test->setEnabled(true);
    // Fields changed during the attempt: its answer is about a connection no longer shown.
    if (fields() != m_tested) {
        showResult({});
        return;
    }
    const QString error = m_testRun->result();
    if (error.isEmpty())
        showResult(FormText("TestSucceeded", QStringLiteral("测试连接成功！")));
    else
        showResult(FormText("TestFailed", QStringLiteral("测试连接失败：")) +
                       DatabaseFailureText(error),
                   FormText("TestDetail", QStringLiteral("详细信息：")) + error);
}

void DatabaseDialog::showResult(const QString& text, const QString& detail) {
    m_testResult->setText(text);
    m_testDetail->setText(detail);
    m_testDetail->setVisible(!detail.isEmpty());
}

void DatabaseDialog::S_OKClick() {
    if (!fieldsComplete())
        return;
    const DatabaseFields edited = fields();
    m_result = edited == m_givenFields ? m_given : ConnectionFromFields(edited);
    accept();
}

} // namespace tavrel::ui
