// What the desktop program tells its user, through the real window over a simulated terminal
// on a real socket and one that nobody answers: the end of an operation in the status bar,
// where to look when a terminal does not answer, the information pane's newest line, the
// audit dock and the terminal dialog's texts, in Chinese and in English at 1024x768.
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/RegistryCommands.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/TerminalListModel.h"
#include "app/TerminalRegistry.h"
#include "audit/AuditTrail.h"
#include "records/AuditDock.h"

#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace tavrel;

namespace {

// Upper bound for one operation, long enough to include waiting on the terminal that never
// answers.
constexpr int kJobTimeoutMs = 30000;
// Every session uses this window size, so texts that do not fit a small screen show up as cut.
const QSize kSmallScreen(1024, 768);
// Enough lines to scroll the pane far past its viewport.
constexpr int kFillerLines = 200;

// Whether a widget shows its whole text: nothing of it cut off or elided.
bool ShowsWholly(const QLabel* label) {
    // A hidden label fails; a visible one passes when its width is at least the advance of its
    // whole text in its own font.
    return label->isVisible() &&
           label->width() >= label->fontMetrics().horizontalAdvance(label->text());
}

// The window with a dialog over its middle, as the user sees them together.
bool SaveWindowWithDialog(QWidget* window, QWidget* dialog, const QString& name) {
    // Flushes pending layout requests, so both grabs show the final geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    // Centers the dialog: a 1024 wide window and a 400 wide dialog give x = 312.
    const QPoint at((window->width() - dialog->width()) / 2,
                    (window->height() - dialog->height()) / 2);
    painter.drawPixmap(at, dialog->grab());
    painter.end();
    const QString folder = QStringLiteral(TAVREL_SCREENSHOT_DIR);
    // Creates the folder on demand; the function fails when either the folder or the file cannot
    // be written.
    return QDir().mkpath(folder) &&
           picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A program folder with the language files and an upgraded database of its own.
QString PrepareFolder(const QTemporaryDir& home) {
    // The result of each QFile::copy is ignored; QFile::copy does not overwrite a file that
    // already exists.
    const QString folder = app::ResolveProgramFolder(home.path());
    for (const char* language : {"English.ini", "Chinese.ini"})
        QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(QString::fromLatin1(language)),
                    QDir(folder).filePath(QString::fromLatin1(language)));
    return folder;
}

std::unique_ptr<app::DatabaseConnection> OpenFolderDatabase(const QString& folder) {
    // Uses the connection settings stored in the folder; on failure it logs and returns null,
    // which each caller checks with QVERIFY.
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    if (!opened.ok()) {
        qWarning() << opened.error;
        return nullptr;
    }
    // The schema is prepared before any test inserts rows.
    app::PrepareSchema(*opened.connection);
    return std::move(opened.connection);
}

QStringList Column(const QStandardItemModel& model, int column) {
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.item(row, column)->text();
    return cells;
}

} // namespace

class TestWindowFeedback : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // One home shared by all tests of this class, removed along with the test object.
    QTemporaryDir m_home;
    QString m_folder;
    QString m_ghostAddress;

    std::unique_ptr<test::Session> start(const QString& language, const QString& folder = {}) {
        // An empty folder means the shared one; the audit test passes a folder of its own.
        auto session = std::make_unique<test::Session>(folder.isEmpty() ? m_folder : folder);
        session->window->resize(kSmallScreen);
        session->window->changeLanguage(language);
        return session;
    }
    // Checks exactly the terminals of `rows`.
    static void checkOnly(test::Session& session, const QList<int>& rows) {
        auto& model = session.window->terminalArea().model();
        // Unchecks everything first, so checks left over from an earlier test do not add
        // terminals.
        model.setAllChecked(false);
        for (int row : rows)
            model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    static bool runCommand(test::Session& session, const char* name) {
        QTest::mouseClick(session.button(name), Qt::LeftButton);
        // Returns false if the operation is still busy when the timeout ends.
        return QTest::qWaitFor([&] { return !session.window->operationBusy(); }, kJobTimeoutMs);
    }

private slots:
    void initTestCase() {
        // Runs once: the folder, the simulator and the three terminals are shared by every test.
        m_folder = PrepareFolder(m_home);
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(301, sim::Transport::Tcp)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Connections to this port find no listener, so the Ghost terminal never answers.
        m_ghostAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        const auto db = OpenFolderDatabase(m_folder);
        QVERIFY(db);
        // In list order these are rows 0, 1 and 2; the Bus terminal has no address, and its 7 is
        // expected back as COM7.
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Front", 0, 0, app::kLinkModeNetwork, m_sim->endpoints()[0].address, 1},
            {"2", "302", "Ghost", 0, 0, app::kLinkModeNetwork, m_ghostAddress, 1},
            {"3", "303", "Bus", 0, 0, app::kLinkModeRs485, {}, 7}};
        for (const app::TerminalInput& input : terminals)
            QVERIFY(app::AddTerminal(*db, input).ok());
    }
    // Each test starts without this file in the home folder.
    void init() { QFile::remove(m_home.filePath(QStringLiteral("RIRuzuz.dat"))); }

    // The status bar counts the terminals an operation did not reach instead of calling it
    // done, and the line of a terminal that does not answer says what to look at.
    void endOfOperationCountsFailures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ghostLine"); // empty: the ghost was not asked
        const QString ghostZh =
            QStringLiteral("2[Ghost]连接不到机器（请检查地址 %1、网线和终端电源）");
        const QString ghostEn = QStringLiteral(
            "2[Ghost]Cannot connect to the terminal (check the address %1, the network cable "
            "and the terminal's power)");
        // Only Front is checked, so the status is the plain completion and no line names Ghost.
        QTest::newRow("all reached")
            << "Chinese" << QList<int>{0} << QStringLiteral("读取考勤记录完成") << QString();
        QTest::newRow("one of two failed")
            << "Chinese" << QList<int>{0, 1}
            << QStringLiteral("读取考勤记录完成，其中 1 台终端失败（共 2 台）") << ghostZh;
        // Only Ghost is checked, so the status says the operation was not done.
        QTest::newRow("all failed") << "Chinese" << QList<int>{1}
                                    << QStringLiteral("全部 1 台终端失败，操作没有完成") << ghostZh;
        QTest::newRow("one of two failed, English")
            << "English" << QList<int>{0, 1}
            << QStringLiteral("Reading attendance records finished; 1 of 2 terminals failed")
            << ghostEn;
        QTest::newRow("all failed, English")
            << "English" << QList<int>{1}
            << QStringLiteral("All 1 terminals failed; the operation was not done") << ghostEn;
    }
    void endOfOperationCountsFailures() {
        QFETCH(QString, language);
        QFETCH(QList<int>, checked);
        QFETCH(QString, status);
        QFETCH(QString, ghostLine);
        auto session = start(language);
        checkOnly(*session, checked);
        QVERIFY(runCommand(*session, "S_ReadNewRec"));
        // Polls, because the final status may be set after the busy flag clears.
        QTRY_COMPARE_WITH_TIMEOUT(session->window->statusArea().text(), status, kJobTimeoutMs);
        const auto* panel = session->window->findChild<QLabel*>(QStringLiteral("SB_Panel0"));
        QVERIFY(panel);
        // At 1024x768 the whole status must fit the first status bar panel.
        QTRY_VERIFY2(ShowsWholly(panel), qPrintable(status));
        const QStringList lines = session->paneLines();
        if (ghostLine.isEmpty())
            QVERIFY(lines.filter(QStringLiteral("Ghost")).isEmpty());
        else
            QVERIFY2(lines.contains(ghostLine.arg(m_ghostAddress)), qPrintable(lines.join('\n')));
        QVERIFY(
            session->screenshot(QStringLiteral("status-") +
                                QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    }

    // A terminal on a bus names its port, one on USB its cable.
    void unansweredTerminalNamesItsLink() {
        auto session = start(QStringLiteral("Chinese"));
        // Row 2 is the Bus terminal, which has no simulator behind it.
        checkOnly(*session, {2});
        QVERIFY(runCommand(*session, "S_SyncTime"));
        QTRY_COMPARE_WITH_TIMEOUT(session->window->statusArea().text(),
                                  QStringLiteral("全部 1 台终端失败，操作没有完成"), kJobTimeoutMs);
        const QStringList lines = session->paneLines();
        QVERIFY2(lines.contains(
                     QStringLiteral("3[Bus]连接不到机器（请检查串口 COM7、连接线和终端电源）")),
                 qPrintable(lines.join('\n')));
    }

    // The pane shows its newest line again after another tab was in front and after the
    // terminal list moved, lines having come meanwhile.
    void informationPaneShowsNewestLine() {
        auto session = start(QStringLiteral("Chinese"));
        ui::InfoPane& pane = session->window->infoPane();
        const auto newestShown = [&pane] {
            // The newest line counts as shown only while the pane is visible and the cursor
            // rectangle at the document's end lies inside the viewport.
            QTextCursor end(pane.document());
            end.movePosition(QTextCursor::End);
            return pane.isVisible() && pane.viewport()->rect().contains(pane.cursorRect(end));
        };
        for (int line = 0; line < kFillerLines; ++line)
            pane.appendLine(QStringLiteral("line %1").arg(line));
        QTRY_VERIFY2(newestShown(), "filled");
        QTabBar* tabs = session->window->ribbon().tabs();
        // Lines arrive while another tab is in front, so the pane has to scroll again when it
        // returns.
        tabs->setCurrentIndex(ui::Ribbon::PersonnelTab);
        for (int line = 0; line < kFillerLines; ++line)
            pane.appendLine(QStringLiteral("while away %1").arg(line));
        tabs->setCurrentIndex(ui::Ribbon::TerminalsTab);
        QTRY_VERIFY2(newestShown(), "after another tab");
        // False docks the terminal list at the left and true at the top, as the messages of the
        // checks say.
        session->window->dockTerminalList(false);
        QTRY_VERIFY2(newestShown(), "docked at the left");
        session->window->dockTerminalList(true);
        QTRY_VERIFY2(newestShown(), "docked at the top");
        QVERIFY(session->screenshot(QStringLiteral("information-pane-newest")));
    }

    // The audit dock names commands and results in the window's language, shows the last days
    // by itself and keeps them whatever dates the record query had.
    void auditDockSpeaksTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("Chinese") << "Chinese"
                                 << QStringList{"打铃设置", "开门时间段设置", "考勤机参数",
                                                "增加终端 9"}
                                 << QStringList{"完成", "2[Ghost] 连接不到机器", "完成",
                                                "失败：disk full"};
        QTest::newRow("English") << "English"
                                 << QStringList{"Bell Schedule", "Door Time Zones",
                                                "Terminal Parameters", "Add Terminal 9"}
                                 << QStringList{"done", "2[Ghost] cannot connect", "done",
                                                "failed: disk full"};
    }
    void auditDockSpeaksTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, results);
        // A home of its own, so the audit rows written here reach no other test.
        QTemporaryDir home;
        const QString folder = PrepareFolder(home);
        {
            // The block closes this connection before the window opens the same database.
            const auto db = OpenFolderDatabase(folder);
            QVERIFY(db);
            // A row of a month ago, first.
            QSqlQuery old(db->database());
            // The row is written directly, because AppendAudit stamps the current time and this
            // row must be 30 days old.
            old.prepare(QStringLiteral("INSERT INTO AuditTrail (EventTime, Program, OsUser, "
                                       "Operation, Terminals, Result, RowHash) "
                                       "VALUES (?, 'window', 'admin', 'S_OKClick', '1[Front]', "
                                       "'done', '')"));
            // Falls outside the default range of today minus 6 days up to today, so it is hidden
            // at first.
            old.addBindValue(audit::AuditTimeText(QDateTime::currentDateTime().addDays(-30)));
            QVERIFY2(old.exec(), qPrintable(old.lastError().text()));
            QVERIFY(audit::AppendAudit(*db, QStringLiteral("S_SetRing"), {"1[Front]"}, "done"));
            QVERIFY(audit::AppendAudit(*db, QStringLiteral("S_ApplySect"), {"1[Front]", "2[Ghost]"},
                                       "2[Ghost] unreachable"));
            QVERIFY(audit::AppendAudit(*db, QStringLiteral("S_OKClick"), {"1[Front]"}, "done"));
            // A free-form operation text, expected to appear as "Add Terminal 9" or its Chinese
            // form.
            QVERIFY(audit::AppendAudit(*db, QStringLiteral("terminal add 9"), {"9"},
                                       "failed: disk full"));
        }
        auto session = start(language, folder);
        session->window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::RecordsTab);
        ui::AuditDock& dock = session->window->auditDock();
        dock.show();
        const QStandardItemModel& model = dock.model();
        constexpr int kOperation = 3;
        constexpr int kResult = 5;
        // Retried, because the dock fills after the window starts; the four rows come in the order
        // they were appended.
        QTRY_COMPARE(Column(model, kOperation), operations);
        QCOMPARE(Column(model, kResult), results);
        auto* from = dock.findChild<QDateEdit*>(QStringLiteral("E_AuditFrom"));
        auto* to = dock.findChild<QDateEdit*>(QStringLiteral("E_AuditTo"));
        QVERIFY(from && to);
        // The default range covers seven days including today.
        QCOMPARE(from->date(), QDate::currentDate().addDays(-6));
        QCOMPARE(to->date(), QDate::currentDate());
        QVERIFY(from->isVisible() && to->isVisible());
        QVERIFY(session->screenshot(QStringLiteral("audit-dock-") + language));

        // A record query of long ago leaves the trail as it was.
        auto* queryFrom = session->window->findChild<QDateEdit*>(QStringLiteral("E_From"));
        auto* queryTo = session->window->findChild<QDateEdit*>(QStringLiteral("E_To"));
        QVERIFY(queryFrom && queryTo);
        // These are the record query's own date fields, not the dock's; searching with them must
        // not change the trail.
        queryFrom->setDate(QDate(2024, 2, 1));
        queryTo->setDate(QDate(2024, 3, 31));
        QTest::mouseClick(session->button("S_Search"), Qt::LeftButton);
        QCOMPARE(Column(model, kOperation), operations);

        // Its own dates reach the month-old row.
        from->setDate(QDate::currentDate().addDays(-40));
        QTRY_COMPARE(model.rowCount(), operations.size() + 1);
        // The old row comes first, and its S_OKClick shows the same name as the third appended
        // row.
        QCOMPARE(model.item(0, kOperation)->text(), operations.value(2));
        // Ending the range 20 days ago leaves only the old row.
        to->setDate(QDate::currentDate().addDays(-20));
        QTRY_COMPARE(model.rowCount(), 1);
    }

    // The terminal dialog, opened by its ribbon button, names its fields as the registry does.
    void terminalDialogTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts"); // caption, two group boxes, five labels
        QTest::newRow("Chinese") << "Chinese"
                                 << QStringList{"终端管理", "终端信息", "通讯方式", "编号",
                                                "机器序号", "机器名称", "设备组",   "考勤状态"};
        QTest::newRow("English") << "English"
                                 << QStringList{"Terminal Management", "Terminal Information",
                                                "Communication Mode",  "No.",
                                                "Serial No.",          "Terminal Name",
                                                "Device Group",        "Attendance Status"};
    }
    void terminalDialogTexts() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        auto session = start(language);
        ui::RegistryCommands* registry = session->window->registryCommands();
        QVERIFY(registry);
        QStringList shown;
        bool whole = false;
        bool saved = false;
        // Stands in for running the dialog modally: it shows the dialog, reads its texts, saves
        // the picture and rejects it, so no terminal is added.
        registry->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            // Flushes layout so the label widths are final before ShowsWholly measures them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            shown << dialog.windowTitle();
            for (const char* box : {"GroupBox1", "GroupBox2"})
                shown << dialog.findChild<QGroupBox*>(QString::fromLatin1(box))->title();
            whole = true;
            for (const char* field : {"E_ID", "E_SID", "E_Name", "E_Group", "E_ZT"}) {
                const auto* label =
                    dialog.findChild<QLabel*>(QStringLiteral("Lbl_") + QString::fromLatin1(field));
                // A missing label adds an empty text and makes whole false.
                shown << (label ? label->text() : QString());
                whole = whole && label && ShowsWholly(label);
            }
            saved = SaveWindowWithDialog(session->window.get(), &dialog,
                                         QStringLiteral("terminal-dialog-") + language);
            dialog.reject();
            return int(QDialog::Rejected);
        });
        // The checks below rely on the runner having run during this click.
        QTest::mouseClick(session->button("S_AddC"), Qt::LeftButton);
        QCOMPARE(shown, texts);
        QVERIFY(whole);
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestWindowFeedback)
#include "test_window_feedback.moc"
