// The fleet dock on the terminal tab and the audit dock on the records tab, in the whole
// window: a real ribbon command against a simulated terminal over TCP and one that nobody
// answers for, the database command, and pictures of both docks.
#include "../link/LinkFixture.h"
#include "../ui/WindowSession.h"
#include "Simulator.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/SettingsCommands.h"
#include "app/SystemSettings.h"
#include "app/TerminalListModel.h"
#include "app/TerminalRegistry.h"
#include "fleet/FleetDock.h"
#include "records/AuditDock.h"
#include "records/RecordsWorkArea.h"
#include "terminal/UnitInfoCommand.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace tavrel;

namespace {
constexpr int kJobTimeoutMs = 30000;

QStringList column(const QStandardItemModel& model, int column) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.item(row, column)->text();
    return values;
}
} // namespace

class TestFleetWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;
    // The dock's own cases, in a folder of their own: the first case leaves its folder's
    // settings naming a database that does not open.
    QTemporaryDir m_dockHome;
    QString m_dockFolder;
    std::unique_ptr<sim::Simulator> m_sim;

    // A program folder with its database and the two terminals registered.
    void prepareFolder(const QString& folder) {
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        app::PrepareSchema(*opened.connection);
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Hall", 0, 0, app::kLinkModeNetwork, m_sim->endpoints()[0].address, 1},
            {"2", "302", "Gone", 0, 0, app::kLinkModeNetwork,
             QStringLiteral("127.0.0.1:%1").arg(test::closedPort()), 1}};
        for (const app::TerminalInput& input : terminals)
            QVERIFY(app::AddTerminal(*opened.connection, input).ok());
    }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        sim::TerminalConfig config = test::simTerminal(301, sim::Transport::Tcp);
        config.counts = {12, 34, 5, 6};
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        prepareFolder(m_folder);
        m_dockFolder = app::ResolveProgramFolder(m_dockHome.path());
        prepareFolder(m_dockFolder);
    }

    void fleetAndAuditFollowTheWindow() {
        test::Session session(m_folder);
        ui::TFrmMain& window = *session.window;
        ui::FleetDock& fleet = window.fleetDock();
        ui::AuditDock& audit = window.auditDock();
        QVERIFY(fleet.isVisible());
        QVERIFY(!audit.isVisible());
        // Folded at first; unfolded for the pictures.
        QVERIFY(!fleet.table()->isVisible());
        fleet.setUnfolded(true);
        audit.setUnfolded(true);
        QVERIFY(fleet.table()->isVisible());

        // The unreachable terminal leads; a download tells the other's memory.
        session.button("S_SyncTime")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.operationBusy(), kJobTimeoutMs);
        QTRY_COMPARE(fleet.numbers(), (QStringList{"2", "1"}));
        const QStandardItemModel* model = &fleet.model();
        QCOMPARE(model->item(0, 1)->text(), QStringLiteral("连接不到 ×1"));
        QCOMPARE(model->item(1, 1)->text(), QStringLiteral("正常"));
        QCOMPARE(model->item(1, 5)->text(), QStringLiteral("-"));
        ui::TerminalListModel& terminals = window.terminalArea().model();
        QVERIFY(terminals.setData(terminals.index(1, ui::TerminalListModel::kLabelColumn),
                                  Qt::Unchecked, Qt::CheckStateRole));
        session.button("S_ReadNewRec")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.operationBusy(), kJobTimeoutMs);
        QTRY_COMPARE(model->item(1, 5)->text(), QStringLiteral("12"));
        QCOMPARE(model->item(1, 6)->text(), QStringLiteral("34"));
        QVERIFY(test::SaveShot(&window, QStringLiteral("fleet-dock")));

        // A database that does not open: the change stays in the trail of the one in use.
        ui::SettingsCommands* commands = window.settingsCommands();
        commands->setConnectionEditor([](const QString&) {
            return QStringLiteral("postgresql://tavrel@127.0.0.1:%1/tavrel")
                .arg(test::closedPort());
        });
        commands->S_DBClick();

        window.ribbon().tabs()->setCurrentIndex(ui::Ribbon::RecordsTab);
        QVERIFY(!fleet.isVisible());
        QVERIFY(audit.isVisible());
        QVERIFY(audit.table()->isVisible());
        // The trail shows the last days by itself. The terminals registered before the window
        // opened come first.
        QTRY_COMPARE(audit.model().rowCount(), 5);
        QCOMPARE(column(audit.model(), 1),
                 (QStringList{"cli", "cli", "window", "window", "window"}));
        QCOMPARE(column(audit.model(), 3), (QStringList{"增加终端 1", "增加终端 2", "同步时间",
                                                        "读取 新记录", "设置数据库连接"}));
        QCOMPARE(column(audit.model(), 4),
                 (QStringList{"1[Hall]", "2[Gone]", "1[Hall], 2[Gone]", "1[Hall]", ""}));
        QCOMPARE(column(audit.model(), 5),
                 (QStringList{"完成", "完成", "2[Gone] 连接不到机器", "完成; 0 条记录",
                              "失败：the new database does not open"}));
        QCOMPARE(audit.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(test::SaveShot(&window, QStringLiteral("audit-dock")));

        // A day without changes shows none.
        audit.findChild<QDateEdit*>(QStringLiteral("E_AuditTo"))->setDate(QDate(2001, 1, 2));
        audit.findChild<QDateEdit*>(QStringLiteral("E_AuditFrom"))->setDate(QDate(2001, 1, 1));
        QTRY_COMPARE(audit.model().rowCount(), 0);
    }

    // The information dialog reads a terminal's counts while it holds the terminal; the dock
    // shows them once the dialog has let the terminal go.
    void heldDialogCountsReachTheDock() {
        QVERIFY(
            m_sim->updateState(301, [](sim::SimTerminalState& state) { state.counts.users = 40; }));
        test::Session session(m_dockFolder);
        ui::TFrmMain& window = *session.window;
        ui::FleetDock& fleet = window.fleetDock();
        const int row = int(fleet.numbers().indexOf(QStringLiteral("1")));
        QVERIFY(row >= 0);
        QVERIFY(fleet.model().item(row, 5)->text() != QStringLiteral("40"));
        bool read = false;
        window.unitInfoCommand()->setDialogRunner([&](QDialog& dialog) {
            dialog.show(); // the dialog reads when it is shown
            read = QTest::qWaitFor(
                [&] {
                    const auto fields = dialog.findChildren<QLineEdit*>();
                    return std::any_of(fields.begin(), fields.end(), [](const QLineEdit* field) {
                        return field->text() == QLatin1String("40");
                    });
                },
                kJobTimeoutMs);
            return 0;
        });
        const int terminalRow = int(session.labels().indexOf(QStringLiteral("1[Hall]")));
        QVERIFY(terminalRow >= 0);
        QSignalSpy finished(window.unitInfoCommand(), &ui::UnitInfoCommand::finished);
        QVERIFY(window.unitInfoCommand()->start(terminalRow));
        QVERIFY(finished.wait(kJobTimeoutMs));
        QVERIFY(read);
        QCOMPARE(fleet.model().item(int(fleet.numbers().indexOf(QStringLiteral("1"))), 5)->text(),
                 QStringLiteral("40"));
    }

    // A terminal holding more records than its own alarm threshold is said to be past it, in
    // the window's language; its memory use is the share of its capacities, none here.
    void recordAlarmIsNoFullMemory_data() {
        QTest::addColumn<QString>("language"); // empty: the built-in Chinese texts
        QTest::addColumn<QString>("state");
        QTest::newRow("Chinese") << QString() << QStringLiteral("记录超过报警值");
        QTest::newRow("English") << QStringLiteral("English")
                                 << QStringLiteral("records past the alarm threshold");
    }
    void recordAlarmIsNoFullMemory() {
        QFETCH(QString, language);
        QFETCH(QString, state);
        {
            auto opened =
                app::OpenDatabase(app::LoadSystemSettings(m_dockFolder).DBConnection, m_dockFolder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            QVERIFY2(query.exec(QStringLiteral(
                         "INSERT INTO FleetHealth (ClientNumber) SELECT '1' WHERE NOT EXISTS "
                         "(SELECT 1 FROM FleetHealth WHERE ClientNumber = '1')")),
                     qPrintable(query.lastError().text()));
            query.prepare(QStringLiteral(
                "UPDATE FleetHealth SET LastContact = ?, FailureStreak = 0, UserCount = 12, "
                "TemplateCount = 34, RecordCount = 1200, NewRecordCount = 0, RecordAlarm = 1000, "
                "UserCapacity = NULL, TemplateCapacity = NULL, RecordCapacity = NULL "
                "WHERE ClientNumber = '1'"));
            query.addBindValue(
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QVERIFY2(query.exec() && query.numRowsAffected() == 1,
                     qPrintable(query.lastError().text()));
        }
        const QString english = QDir(m_dockFolder).filePath(QStringLiteral("English.ini"));
        if (!QFile::exists(english))
            QVERIFY(QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"), english));
        test::Session session(m_dockFolder);
        ui::TFrmMain& window = *session.window;
        window.resize(1024, 768);
        if (!language.isEmpty())
            window.changeLanguage(language);
        ui::FleetDock& fleet = window.fleetDock();
        QVERIFY(fleet.isVisible());
        const int row = int(fleet.numbers().indexOf(QStringLiteral("1")));
        QVERIFY(row >= 0);
        const QStandardItemModel& model = fleet.model();
        QCOMPARE(model.item(row, 1)->text(), state);
        QCOMPARE(model.item(row, 7)->text(), QStringLiteral("1200"));
        QCOMPARE(model.item(row, 8)->text(), QStringLiteral("0%"));
        // The state is shown whole, not elided.
        QVERIFY(fleet.table()->columnWidth(1) >=
                fleet.table()->fontMetrics().horizontalAdvance(state));
        QVERIFY(test::SaveShot(&window, QStringLiteral("fleet-record-alarm-") +
                                            QString(QTest::currentDataTag()).toLower()));
    }
};

QTEST_MAIN(TestFleetWindow)
#include "test_fleet_window.moc"
