// Personnel files on the personnel tab of the real main window over a real SQLite program
// folder: the import dialog's dry run, the import on confirmation and the grid listing the
// result, and the export of the listed persons (after a move, on both databases).
#include "../personnel/SheetWorkbook.h"
#include "DialectFolder.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/SystemSettings.h"
#include "app/WorkAreas.h"
#include "personnel/DepartmentTree.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PersonFileCommands.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonImportDialog.h"
#include "personnel/PersonImportTable.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonStore.h"
#include "personnel/PersonnelArea.h"
#include "records/ExportMessages.h"
#include "records/RecordsWorkArea.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace tavrel;

namespace {

constexpr int kWaitMs = 20000;

// Every test reaches the personnel area through the session's own main window, so each Session
// gets its own area and grid.
ui::PersonnelArea& area(const test::Session& session) {
    return session.window->personnelArea();
}

// Waits for any listing in progress to finish before reading the grid's numbers. If the wait times
// out, it returns a one-entry list that no expected list matches, so the failed comparison shows
// the reason. The numbers are sorted as text, so "10" would come before "7".
QStringList listed(const test::Session& session) {
    if (!QTest::qWaitFor([&] { return !area(session).listing(); }, kWaitMs))
        return {QStringLiteral("still listing")};
    QStringList numbers = area(session).model().userids();
    numbers.sort();
    return numbers;
}

// The dialog's table, a row per line: its cells joined with "|".
QStringList tableRows(const QTableWidget* table) {
    // Row order follows the table. A missing item adds an empty cell, so a row keeps one field per
    // column and the rejection reason stays last.
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Answers the next modal dialog once it shows.
template <typename Answer>
void WhenModal(Answer answer) {
    // A zero-delay single shot only runs once an event loop turns, such as the loop a modal
    // dialog's exec starts. So WhenModal must be called before the click that opens the dialog. A
    // failed check here returns from this lambda, not from the test slot.
    QTimer::singleShot(0, [answer] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), kWaitMs);
        answer(QApplication::activeModalWidget());
    });
}

// The folder the next save dialog opens in; it is cancelled.
std::shared_ptr<QString> FolderOfNextDialog() {
    // The folder is shared because the answer runs after this function has returned. The caller
    // reads it only after the click that showed the dialog has come back.
    auto folder = std::make_shared<QString>();
    WhenModal([folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        *folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    return folder;
}

} // namespace

// Qt Test runs these slots in declaration order over one program folder and database.
// initTestCase's person 7 (card 555) and department Sales shape the dry run. The persons imported
// there (7 and 8) are what later exports list.
class TestPersonFilesDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    test::TestDatabases m_databases;
    QString m_folder;
    std::unique_ptr<app::DatabaseConnection> m_db;

    // Returns -1 when the query fails, so a broken database can never match an expected count.
    int count() const {
        QSqlQuery query(m_db->database());
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM Userinfo")) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    }

    // Opens the personnel tab with the file chooser answering `path`.
    ui::PersonFileCommands* commands(const test::Session& session, const QString& path) const {
        // The personnel tab is made current first. The commands are only looked up after that, and
        // a null result is passed back for the caller to check.
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
        auto* found = session.window->findChild<ui::PersonFileCommands*>();
        if (found)
            found->setFileChooser([path](bool, const QString&) { return path; });
        return found;
    }

private slots:
    void initTestCase() {
        // Each call builds the database that the sessions of later slots open through m_folder.
        m_folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        m_db = std::move(opened.connection);
        QVERIFY(app::PrepareSchema(*m_db).complete());
        QVERIFY(app::EnsureProgramFolders(m_folder));
        const auto tree = personnel::LoadDepartmentTree(*m_db);
        QVERIFY(tree && tree->defaultDepartment());
        // Sales sits under the default department. The CSV's "Sales" path resolves to it, and
        // exportAfterMove's "/Sales" check relies on that placement.
        QVERIFY(personnel::AddDepartment(*m_db, QStringLiteral("Sales"), *tree->defaultDepartment())
                    .ok());
        personnel::Person stored;
        stored.userid = QStringLiteral("7");
        stored.name = QStringLiteral("Ann");
        stored.cardnum = QStringLiteral("555");
        stored.deptid = tree->defaultDepartment();
        // Ann holds card 555, so the CSV's row for 10 with card 555 must be refused. Ann's own row
        // 7 becomes a change, not an addition.
        QVERIFY(personnel::SavePerson(*m_db, stored, personnel::SaveMode::Add).ok());
    }

    void importShowsTheDryRunFirst() {
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("staff.csv"));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("number,name,card,department path\n"
                  "7,Ann Lee,555,\n"
                  "8,Bob,,Sales\n"
                  "09,Cid,,\n"
                  "10,Dan,555,\n"
                  "11,Eve,,Nowhere\n");
        csv.close();

        test::Session session(m_folder);
        ui::PersonFileCommands* files = commands(session, file);
        QVERIFY(files);
        // Before the import, the grid shows only the person stored in initTestCase.
        QCOMPARE(listed(session), QStringList{"7"});
        ui::PersonImportDialog* dialog = nullptr;
        connect(files, &ui::PersonFileCommands::importDialogOpened, this,
                [&dialog](ui::PersonImportDialog* opened) { dialog = opened; });
        QToolButton* button = session.button("S_ImportU");
        QVERIFY(button && button->isEnabled());
        button->click();
        QVERIFY(dialog);
        // The dry run fills the table while the dialog is busy. The wait needs both an idle dialog
        // and at least one row.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->busy() && dialog->table()->rowCount(); },
                                kWaitMs));
        QCOMPARE(tableRows(dialog->table()),
                 (QStringList{"2|修改|7|Ann Lee|", "3|增加|8|Bob|",
                              "4|拒绝|09|Cid|人员编号首位不能是0，请重新输入！",
                              "5|拒绝|10|Dan|输入的卡号已经存在，请重新输入！",
                              "6|拒绝|11|Eve|部门Nowhere不存在！"}));
        QCOMPARE(dialog->summary()->text(), QStringLiteral("增加1人，修改1人，拒绝3行。"));
        QVERIFY(test::SaveShot(dialog, QStringLiteral("person-import-dry-run")));
        // Nothing is written before the confirmation.
        QCOMPARE(count(), 1);
        QVERIFY(!dialog->stored());

        QVERIFY(dialog->importButton()->isEnabled());
        QSignalSpy imported(dialog, &ui::PersonImportDialog::imported);
        dialog->importButton()->click();
        QVERIFY(imported.wait(kWaitMs));
        QVERIFY(dialog->stored());
        // After storing, the import button stays disabled, so the same dry run cannot be written
        // twice.
        QVERIFY(!dialog->importButton()->isEnabled()); // once only
        QCOMPARE(count(), 2);
        QCOMPARE(personnel::ReadPerson(*m_db, QStringLiteral("7")).person->name,
                 QStringLiteral("Ann Lee"));
        QVERIFY(test::SaveShot(dialog, QStringLiteral("person-import-done")));
        // The grid lists what was imported.
        QVERIFY(QTest::qWaitFor([&] { return listed(session).size() == 2; }, kWaitMs));
        QCOMPARE(listed(session), (QStringList{"7", "8"}));
        dialog->close();
    }

    // A workbook that would make the reader hold millions of cells is refused with the
    // reason in the dialog's summary; nothing can be imported.
    void hostileWorkbookIsRefused() {
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("hostile.xlsx"));
        // Row 1 holds only the heading "number". Every later row holds one inline text cell at the
        // same far reference.
        QVERIFY(test::WriteSheetWorkbook(file, 1048001, [](int row) -> QByteArray {
            if (row > 1)
                return "<row><c r=\"ALL2\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
            return "<row r=\"1\">" + test::TextCell("A1", "number") + "</row>";
        }));
        test::Session session(m_folder);
        ui::PersonFileCommands* files = commands(session, file);
        QVERIFY(files);
        ui::PersonImportDialog* dialog = nullptr;
        connect(files, &ui::PersonFileCommands::importDialogOpened, this,
                [&dialog](ui::PersonImportDialog* opened) { dialog = opened; });
        session.button("S_ImportU")->click();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->busy(); }, kWaitMs));
        // The summary carries the file path and the reader's own reason, and the table stays
        // empty.
        QCOMPARE(
            dialog->summary()->text(),
            QStringLiteral("文件无法导入：%1: the file has more than 4194304 cells").arg(file));
        QCOMPARE(dialog->table()->rowCount(), 0);
        QVERIFY(!dialog->importButton()->isEnabled());
        QVERIFY(test::SaveShot(dialog, QStringLiteral("person-import-hostile-workbook")));
        dialog->close();
    }

    void exportWritesTheListedPersons() {
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("listed.xlsx"));
        test::Session session(m_folder);
        QVERIFY(commands(session, file));
        // The listing depends on the earlier import, so it must not be empty for the export to
        // show anything.
        const QStringList shown = listed(session);
        QVERIFY(!shown.isEmpty());
        QVERIFY(
            test::SaveShot(&session.window->ribbon(), QStringLiteral("personnel-ribbon-files")));
        // Also offered in the grid's pop-up menu.
        QAction* entry = area(session).gridMenu()->findChild<QAction*>(QStringLiteral("S_ExportU"));
        QVERIFY(entry && entry->isEnabled());
        // Triggering the grid's pop-up entry runs the same export as the ribbon. The chooser
        // supplies the file, so no save dialog is shown.
        entry->trigger();
        // The prompter records each message as "kind:text". Exactly one notice means no question
        // was asked for a new file.
        QCOMPARE(
            session.prompter.asked,
            QStringList{QStringLiteral("notice:已导出%1个人员到%2。").arg(shown.size()).arg(file)});
        const personnel::PersonTable read =
            personnel::ReadPersonTable(file, records::ExportEncoding::Gbk);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QStringList numbers;
        for (const QStringList& row : read.rows)
            numbers << row.value(0);
        numbers.sort();
        QCOMPARE(numbers, shown);
    }

    // Both exports of the window open their save dialog in the same folder, the program's.
    void exportDialogsStartInTheProgramFolder() {
        test::Session session(m_folder);
        // commands() is not used here, so the real save dialogs open and FolderOfNextDialog can
        // read their folders.
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
        QVERIFY(!listed(session).isEmpty());
        // Each watcher must be armed before its own click. The click blocks inside the dialog
        // until the queued answer rejects it.
        const auto persons = FolderOfNextDialog();
        session.button("S_ExportU")->click();
        const auto records = FolderOfNextDialog();
        session.window->recordsArea().S_ExportClick();
        // Both folders are compared as absolute paths, so a relative m_folder still matches.
        const QString folder = QDir(m_folder).absolutePath();
        QCOMPARE(*persons, folder);
        QCOMPARE(*records, folder);
        QVERIFY(session.prompter.asked.isEmpty()); // cancelled: nothing written, nothing said
    }

    // The two rows run the same export, once answering the replace question no and once yes.
    void exportAsksBeforeReplacing_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    // As the records export: a file that exists is replaced only after "FileExist".
    void exportAsksBeforeReplacing() {
        QFETCH(bool, replace);
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("earlier.csv"));
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The file exists before the export, so the export must ask before writing over it.
        earlier.write("earlier file\r\n");
        earlier.close();
        test::Session session(m_folder);
        QVERIFY(commands(session, file));
        const QStringList shown = listed(session);
        // The prompter's answer decides the confirm question that the click raises.
        session.prompter.answer = replace;
        session.button("S_ExportU")->click();
        const QString question = QStringLiteral("confirm:ok:") +
                                 records::FileExistsQuestion(QStringLiteral("earlier.csv"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray written = earlier.readAll();
        if (replace) {
            QCOMPARE(
                session.prompter.asked,
                (QStringList{
                    question,
                    QStringLiteral("notice:已导出%1个人员到%2。").arg(shown.size()).arg(file)}));
            // The new file starts with the heading row in GBK, so the old bytes are gone.
            QVERIFY(written.startsWith("\xB1\xE0\xBA\xC5,")); // 编号 in GBK
        } else {
            QCOMPARE(session.prompter.asked, QStringList{question});
            // Refusing leaves the old bytes untouched, down to the line ending.
            QCOMPARE(written, QByteArray("earlier file\r\n"));
        }
    }

    void exportAfterMove_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    // "调动部门" leaves the moved persons listed under the grid's old query; the export
    // writes them as the database holds them, in their new department.
    void exportAfterMove() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        // A fresh home keeps this database apart from m_folder's, so only Ann is listed.
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        QString error;
        const QString connection = test::ConnectFolder(m_databases, dialect, folder, &error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        int sales = 0;
        {
            auto opened = app::OpenDatabase(connection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QVERIFY(app::PrepareSchema(*opened.connection).complete());
            QVERIFY(app::EnsureProgramFolders(folder));
            const auto tree = personnel::LoadDepartmentTree(*opened.connection);
            QVERIFY(tree && tree->defaultDepartment());
            const auto added = personnel::AddDepartment(*opened.connection, QStringLiteral("Sales"),
                                                        *tree->defaultDepartment());
            QVERIFY(added.ok());
            // The id of Sales is kept so the move dialog's answer can pick that item in the tree.
            sales = added.id;
            personnel::Person ann;
            ann.userid = QStringLiteral("7");
            ann.name = QStringLiteral("Ann");
            ann.deptid = tree->defaultDepartment();
            QVERIFY(personnel::SavePerson(*opened.connection, ann, personnel::SaveMode::Add).ok());
        }
        test::Session session(folder);
        const QString file = QDir(home.path()).filePath(QStringLiteral("moved.csv"));
        QVERIFY(commands(session, file));
        QCOMPARE(listed(session), QStringList{"7"});
        QTableView* grid = area(session).grid();
        // The move acts on the selected rows, so the only row, Ann, is selected whole.
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Answers the move dialog by choosing Sales and pressing its OK button. The checks fail if
        // the wrong dialog or a missing tree shows up.
        WhenModal([sales](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FrmSdept"));
            auto* tree = dialog->findChild<ui::DepartmentTreeWidget*>();
            QVERIFY(tree);
            tree->setCurrentItem(tree->itemOf(sales));
            qobject_cast<QPushButton*>(dialog->findChild<QWidget*>(QStringLiteral("S_OK")))
                ->click();
        });
        session.button("S_Move")->click();
        // The move is written at once: the session's database already holds Sales as Ann's
        // department.
        QCOMPARE(
            personnel::ReadPerson(*session.context->database, QStringLiteral("7")).person->deptid,
            std::optional<int>(sales));
        QCOMPARE(listed(session), QStringList{"7"}); // still listed by the old query

        session.button("S_ExportU")->click();
        QCOMPARE(session.prompter.asked.last(),
                 QStringLiteral("notice:已导出1个人员到%1。").arg(file));
        const personnel::PersonTable read =
            personnel::ReadPersonTable(file, records::ExportEncoding::Gbk);
        QVERIFY2(read.ok(), qPrintable(read.error));
        // The department column is found by its heading rather than its position. If it is
        // missing, the failure prints the headings.
        const qsizetype department = read.headings.indexOf(QStringLiteral("部门"));
        QVERIFY2(department >= 0, qPrintable(read.headings.join(u',')));
        QCOMPARE(read.rows.size(), std::size_t(1));
        // The path ends in "/Sales" because Sales hangs under the default department; the rest of
        // the path is not checked.
        QVERIFY2(read.rows.front().value(department).endsWith(QStringLiteral("/Sales")),
                 qPrintable(read.rows.front().join(u',')));
    }
};

QTEST_MAIN(TestPersonFilesDialog)
#include "test_person_files_dialog.moc"
