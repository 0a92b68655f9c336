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

#include <QDateEdit>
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
    std::unique_ptr<sim::Simulator> m_sim;

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        sim::TerminalConfig config = test::simTerminal(301, sim::Transport::Tcp);
        config.counts = {12, 34, 5, 6};
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        app::PrepareSchema(*opened.connection);
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Hall", 0, 0, app::kLinkModeNetwork, m_sim->endpoints()[0].address, 1},
            {"2", "302", "Gone", 0, 0, app::kLinkModeNetwork,
             QStringLiteral("127.0.0.1:%1").arg(test::closedPort()), 1}};
        for (const app::TerminalInput& input : terminals)
            QVERIFY(app::AddTerminal(*opened.connection, input).ok());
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
};

QTEST_MAIN(TestFleetWindow)
#include "test_fleet_window.moc"
