/*
 * Shows a personnel file's import in two passes on a worker thread: a dry run that reads the file
 * and reports each row, then, on request, the real import of that same table. start() hands
 * runPass the connection, folder, file name, the last pass's table and the options; the future
 * watcher brings the finished PersonImportPass back to the window's thread, where showPass fills
 * the grid and the summary and decides whether 导入 may be pressed. m_options.dryRun marks which
 * pass is running, and it decides whether Exit and closing are allowed.
 */
#include "personnel/PersonImportDialog.h"

#include "app/ActiveLanguage.h"
#include "app/DialogButtons.h"
#include "app/FormTexts.h"
#include "records/ExportEncodingSetting.h"
#include "terminal/Message.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcPersonImport, "tavrel.ui.personnel")

const QString kForm = QStringLiteral("FrmPersonFile");

// Keys are looked up in the form's section; the key is Latin-1 and the default text is UTF-8.
QString formText(const char* key, const char* defaultText) {
    return app::LangText(kForm, QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

struct ColumnCaption {
    const char* key;
    const char* caption;
};
// The order matches the cells that showPass builds for each row, and the table's column count is
// taken from this array.
const ColumnCaption kColumns[] = {{"Column0.Caption", "行"},
                                  {"Column1.Caption", "处理"},
                                  {"Column2.Caption", "人员编号"},
                                  {"Column3.Caption", "姓名"},
                                  {"Column4.Caption", "原因"}};

// A value outside the four cases gives an empty cell.
QString actionText(personnel::ImportAction action) {
    switch (action) {
    case personnel::ImportAction::Add:
        return formText("ActionAdd", "增加");
    case personnel::ImportAction::Change:
        return formText("ActionChange", "修改");
    case personnel::ImportAction::Same:
        return formText("ActionSame", "不变");
    case personnel::ImportAction::Refused:
        return formText("ActionRefused", "拒绝");
    }
    return {};
}

// Reads the file on the first pass; the import stores exactly the rows the dry run showed.
PersonImportPass runPass(const QString& connectionString, const QString& folder,
                         const QString& fileName, personnel::PersonTable table,
                         const personnel::ImportOptions& options) {
    // A dry run ignores the table it is given and reads the file with the export encoding; the
    // import stores the table that the dry run read, so a file changed in between is not read
    // again.
    PersonImportPass pass;
    pass.table = options.dryRun
                     ? personnel::ReadPersonTable(fileName, records::LoadExportEncoding(folder))
                     : std::move(table);
    // Each pass opens its own connection on the worker thread. If opening fails, the report
    // carries only databaseError, and the table stays as read.
    const auto opened = app::OpenDatabase(connectionString, folder);
    if (!opened.ok()) {
        qCWarning(lcPersonImport) << "the import's connection:" << opened.error;
        pass.report.databaseError = opened.error;
        return pass;
    }
    pass.report = personnel::ImportPersons(*opened.connection, pass.table, options);
    return pass;
}

} // namespace

PersonImportDialog::PersonImportDialog(QString connectionString, QString folder, QString fileName,
                                       std::optional<int> department, QWidget* parent)
    : QDialog(parent), m_connection(std::move(connectionString)), m_folder(std::move(folder)),
      m_fileName(std::move(fileName)) {
    setObjectName(kForm);
    m_options.department = department;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("L_Summary"));
    m_summary->setProperty(kNoLanguageTexts, true);
    m_summary->setWordWrap(true);
    // One column for each entry of kColumns, and no rows until a pass is shown.
    m_table = new QTableWidget(0, int(std::size(kColumns)), this);
    m_table->setObjectName(QStringLiteral("G_Rows"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    QStringList headings;
    for (const ColumnCaption& column : kColumns)
        headings << formText(column.key, column.caption);
    m_table->setHorizontalHeaderLabels(headings);

    const DialogButtons buttons = MakeDialogButtons(this, "S_Import", QStringLiteral("导入(&I)"));
    m_import = buttons.action;
    m_exit = buttons.exit;
    // The button stays off until a dry run has something to store.
    m_import->setEnabled(false);
    connect(m_import, &QPushButton::clicked, this, &PersonImportDialog::S_ImportClick);
    // The result is taken on the window's thread, since the watcher's finished signal reaches this
    // object there.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        m_pass = m_watcher.result();
        showPass();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons.box);
    resize(640, 420);
    ApplyFormTexts(this, kForm);
    // After the form's texts, which name the form alone.
    setWindowTitle(formText("FrmPersonFile.Caption", "导入人员") + QStringLiteral(" - ") +
                   QFileInfo(m_fileName).fileName());
    // Runs last, because start() uses the summary and both buttons built above.
    start(true);
}

// Waits for a running dry run as well, since the task writes its result into the watcher's future.
PersonImportDialog::~PersonImportDialog() {
    // A pass holds the database; it ends (all or none) before the dialog goes.
    m_watcher.waitForFinished();
}

void PersonImportDialog::start(bool dryRun) {
    m_options.dryRun = dryRun;
    m_import->setEnabled(false);
    // Exit is allowed while the file is checked but not while rows are stored; reject() keeps
    // Escape and the close box in line with this.
    m_exit->setEnabled(dryRun);
    m_summary->setText(dryRun ? formText("Checking", "正在检查文件……")
                              : formText("Importing", "正在导入……"));
    // The table and the options go to the task as copies, so the dialog's own m_pass is only
    // replaced when the watcher reports the result.
    m_watcher.setFuture(
        QtConcurrent::run(&runPass, m_connection, m_folder, m_fileName, m_pass.table, m_options));
}

void PersonImportDialog::S_ImportClick() {
    // Ignores a click while a pass runs and after the rows have been stored, so an import is not
    // run twice.
    if (!busy() && !m_pass.report.stored)
        start(false);
}

void PersonImportDialog::reject() {
    // The import itself is not broken off: it is stored whole or not at all.
    if (busy() && !m_options.dryRun)
        return;
    QDialog::reject();
}

void PersonImportDialog::showPass() {
    const personnel::ImportReport& report = m_pass.report;
    // Fills one row for each report row. Refused rows are drawn in red in every cell.
    m_table->setRowCount(int(report.rows.size()));
    for (int i = 0; i < int(report.rows.size()); ++i) {
        const personnel::ImportRow& row = report.rows[std::size_t(i)];
        const QString cells[] = {QString::number(row.line), actionText(row.action), row.userid,
                                 row.name, personnel::ImportRowReason(row)};
        for (int column = 0; column < int(std::size(cells)); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (row.action == personnel::ImportAction::Refused)
                item->setForeground(Qt::red);
            m_table->setItem(i, column, item);
        }
    }
    // The reason takes what is left.
    for (int column = 0; column + 1 < m_table->columnCount(); ++column)
        m_table->resizeColumnToContents(column);
    QString summary;
    // The file's own error takes precedence over a database error; the counts are shown only when
    // neither is set.
    if (!report.error.isEmpty()) {
        summary =
            formText("NotRead", "文件无法导入：%s").replace(QStringLiteral("%s"), report.error);
    } else if (!report.databaseError.isEmpty()) {
        summary = formText("NotStored", "数据库出错，没有导入任何人员：%s")
                      .replace(QStringLiteral("%s"), report.databaseError);
    } else {
        // Counts in the order added, changed, refused. For example, 3 adds, 1 change and 2 refused
        // rows fill the message with 3, 1 and 2.
        summary = terminal::Message{"PersonImportSummary", "增加%d人，修改%d人，拒绝%d行。"}.format(
            {report.count(personnel::ImportAction::Add),
             report.count(personnel::ImportAction::Change),
             report.count(personnel::ImportAction::Refused)});
        if (report.stored)
            summary += u' ' + formText("Stored", "已导入。");
    }
    m_summary->setText(summary);
    // For example, 0 adds, 0 changes and 5 refused rows give false, and 导入 stays off.
    const bool anythingToStore =
        report.count(personnel::ImportAction::Add) + report.count(personnel::ImportAction::Change) >
        0;
    // After the real import, m_options.dryRun is false, so the button stays disabled for good.
    m_import->setEnabled(report.ok() && m_options.dryRun && anythingToStore);
    m_exit->setEnabled(true);
    // passShown is emitted for both passes; imported follows it only when the report says the rows
    // were stored.
    emit passShown();
    if (report.stored)
        emit imported();
}

} // namespace tavrel::ui
