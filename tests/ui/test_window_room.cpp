// The main window at 1024x768 in Chinese and English: the records grid has the room of its tab,
// the docks under the work areas start folded and come back as they were left, the real-time
// grid's columns hold whole names, a disabled two-state button looks disabled, and the fleet
// dock's last column fills the dock after the information dialog. Pictures of each in the build
// folder's screenshots.
#include "../records/RecordFixture.h"
#include "ConfiguredSimulator.h"
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/TerminalRegistry.h"
#include "fleet/FleetDock.h"
#include "monitoring/MonitorGridModel.h"
#include "monitoring/MonitoringWorkArea.h"
#include "records/AuditDock.h"
#include "records/RecordsWorkArea.h"
#include "terminal/UnitInfoCommand.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tavrel;

namespace {

const QSize kSmallScreen(1024, 768);
constexpr int kJobTimeoutMs = 20000;
constexpr int kMonitorTimeoutMs = 3 * ui::MonitoringWorkArea::kPollIntervalMs + 10000;
// What the records tab must show at 1024x768: the grid is the tab's work.
constexpr int kRecordRowsAtLeast = 15;
constexpr int kStoredRecords = 40;
const QDate kDay(2024, 3, 5);
const QString kLongName = QStringLiteral("Maximilian-Alexander Fitzgerald-Longworth");

// "Gate" makes a record every second for the person with the long name.
const char kTerminals[] = R"({"terminals": [
    {"serial": 401, "model": "MK700", "records": {"users": [1001], "everySeconds": 1}}]})";

} // namespace

class TestWindowRoom : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;
    std::unique_ptr<sim::Simulator> m_sim;

    static void addLanguageColumn() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << QStringLiteral("Chinese");
        QTest::newRow("English") << QStringLiteral("English");
    }
    // A first start at 1024x768 in the test's language.
    std::unique_ptr<test::Session> start(const QString& language) const {
        auto session = std::make_unique<test::Session>(m_folder, kSmallScreen);
        if (language != QLatin1String("Chinese"))
            session->window->changeLanguage(language);
        return session;
    }
    static QString shotName(const char* what, const QString& language) {
        return QStringLiteral("room-%1-%2")
            .arg(QString::fromLatin1(what), language == QLatin1String("Chinese")
                                                ? QStringLiteral("zh")
                                                : QStringLiteral("en"));
    }
    static void showTab(const test::Session& session, int tab) {
        session.window->ribbon().tabs()->setCurrentIndex(tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(test::PrepareRecordWorld(*opened.connection));
        QVERIFY(test::CopyEnglishInto(m_folder));
        QString error;
        m_sim = test::StartConfiguredSimulator(kTerminals, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QSqlQuery query(opened.connection->database());
        QVERIFY(query.exec(QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                          "values('1001','%1',1,'Clerk')")
                               .arg(kLongName)));
        for (int minute = 0; minute < kStoredRecords; ++minute)
            QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser,
                                      QDateTime(kDay, QTime(8, minute))));
        const app::TerminalInput gate{
            "2", "401", "Gate", 0, 0, app::kLinkModeNetwork, m_sim->endpoints()[0].address, 1};
        QVERIFY(app::AddTerminal(*opened.connection, gate).ok());
    }
    void init() {
        // Every start is a first start: no settings file.
        QFile::remove(m_folder + QStringLiteral("RIRuzuz.dat"));
    }

    // A day's records listed at 1024x768: the grid shows a screenful of them, and the audit
    // dock waits folded under it.
    void recordsGridHasTheRoom_data() { addLanguageColumn(); }
    void recordsGridHasTheRoom() {
        QFETCH(QString, language);
        const auto session = start(language);
        ui::TFrmMain& window = *session->window;
        QCOMPARE(window.height(), kSmallScreen.height() - app::kTaskbarAllowance);
        showTab(*session, ui::Ribbon::RecordsTab);
        window.recordsArea().fromEdit()->setDate(kDay);
        window.recordsArea().toEdit()->setDate(kDay);
        session->button("S_Search")->click();
        QTableView* grid = window.recordsArea().grid();
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), kStoredRecords, kJobTimeoutMs);
        QVERIFY(session->screenshot(shotName("records", language)));
        QVERIFY(window.auditDock().isVisible());
        QVERIFY(!window.auditDock().table()->isVisible());
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        const int visibleRows = grid->viewport()->height() / rowHeight;
        QVERIFY2(visibleRows >= kRecordRowsAtLeast,
                 qPrintable(QStringLiteral("%1 rows shown").arg(visibleRows)));
    }

    // Unfolded and given a height, a dock comes back so at the next start; folded again, it
    // stays folded.
    void docksComeBackAsLeft() {
        constexpr int kChosenHeight = 260;
        constexpr int kSlack = 2; // the dock area's separator may take a pixel or two
        int left = 0;
        {
            const auto session = start(QStringLiteral("Chinese"));
            ui::TFrmMain& window = *session->window;
            showTab(*session, ui::Ribbon::RecordsTab);
            ui::AuditDock& audit = window.auditDock();
            QVERIFY(!audit.unfolded());
            const int folded = audit.height();
            QTest::mouseClick(audit.foldButton(), Qt::LeftButton);
            QVERIFY(audit.unfolded());
            QTRY_VERIFY(audit.table()->isVisible());
            QTRY_VERIFY(audit.height() > folded);
            window.resizeDocks({&audit}, {kChosenHeight}, Qt::Vertical);
            QTRY_VERIFY(qAbs(audit.height() - kChosenHeight) <= kSlack);
            left = audit.height();
            QVERIFY(session->screenshot(QStringLiteral("room-audit-unfolded-zh")));
            QVERIFY(window.close());
        }
        {
            const auto session = start(QStringLiteral("Chinese"));
            ui::TFrmMain& window = *session->window;
            showTab(*session, ui::Ribbon::RecordsTab);
            ui::AuditDock& audit = window.auditDock();
            QVERIFY(audit.unfolded());
            QTRY_VERIFY(audit.table()->isVisible());
            QTRY_VERIFY2(qAbs(audit.height() - left) <= kSlack,
                         qPrintable(QStringLiteral("%1 after %2").arg(audit.height()).arg(left)));
            QVERIFY(!window.fleetDock().unfolded());
            QTest::mouseClick(audit.foldButton(), Qt::LeftButton);
            QVERIFY(!audit.table()->isVisible());
            QVERIFY(window.close());
        }
        const auto session = start(QStringLiteral("Chinese"));
        showTab(*session, ui::Ribbon::RecordsTab);
        QVERIFY(!session->window->auditDock().unfolded());
        QVERIFY(!session->window->auditDock().table()->isVisible());
    }

    // Records of a person with a long name reach the real-time grid: every shown column is as
    // wide as what it holds, so no name is cut.
    void realTimeGridShowsWholeNames_data() { addLanguageColumn(); }
    void realTimeGridShowsWholeNames() {
        QFETCH(QString, language);
        const auto session = start(language);
        showTab(*session, ui::Ribbon::RealTimeTab);
        ui::MonitoringWorkArea& monitoring = session->window->monitoringArea();
        QTest::mouseClick(session->button("S_Start"), Qt::LeftButton);
        QTRY_VERIFY(monitoring.monitoring());
        QTRY_VERIFY_WITH_TIMEOUT(monitoring.model().rowCount() > 0, kMonitorTimeoutMs);
        QAbstractItemView* grid = monitoring.grid(); // its column size hints are public
        QCOMPARE(monitoring.model().index(0, ui::MonitorGridModel::UnameColumn).data().toString(),
                 kLongName);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(session->screenshot(shotName("realtime", language)));
        const QHeaderView* header = monitoring.grid()->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            QVERIFY2(header->sectionSize(column) >= grid->sizeHintForColumn(column),
                     qPrintable(QStringLiteral("column %1: %2 wide for %3")
                                    .arg(column)
                                    .arg(header->sectionSize(column))
                                    .arg(grid->sizeHintForColumn(column))));
        }
        monitoring.S_EndClick();
    }

    // Monitoring off: "禁用实时" is checked but disabled, and is drawn as its enabled neighbour's
    // plain face, not in the pressed colour; with monitoring on, the other way round.
    void disabledTwoStateButtonLooksDisabled_data() { addLanguageColumn(); }
    void disabledTwoStateButtonLooksDisabled() {
        QFETCH(QString, language);
        const auto session = start(language);
        showTab(*session, ui::Ribbon::RealTimeTab);
        QToolButton* start = session->button("S_Start");
        QToolButton* end = session->button("S_End");
        const auto face = [&](QToolButton* button) {
            return test::Drawn(session->window.get(), button).pixelColor(3, 3);
        };
        QVERIFY(end->isChecked() && !end->isEnabled());
        QVERIFY(start->isEnabled());
        QVERIFY(session->screenshot(shotName("end-disabled", language)));
        QCOMPARE(face(end), face(start));
        QVERIFY(!test::LooksEnabled(session->window.get(), end));

        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(session->window->monitoringArea().monitoring());
        QVERIFY(start->isChecked() && !start->isEnabled() && end->isEnabled());
        QCOMPARE(face(start), face(end));
        session->window->monitoringArea().S_EndClick();
    }

    // The information dialog's job ends with the fleet dock refreshed: its last column still
    // reaches the dock's right edge.
    void fleetLastColumnStretches_data() { addLanguageColumn(); }
    void fleetLastColumnStretches() {
        QFETCH(QString, language);
        const auto session = start(language);
        ui::TFrmMain& window = *session->window;
        ui::FleetDock& fleet = window.fleetDock();
        fleet.setUnfolded(true);
        QTRY_VERIFY(fleet.table()->isVisible());
        const auto reachesTheEdge = [&] {
            const QHeaderView* header = fleet.table()->horizontalHeader();
            const int last = header->logicalIndex(header->count() - 1);
            return header->sectionViewportPosition(last) + header->sectionSize(last) >=
                   fleet.table()->viewport()->width();
        };
        QTRY_VERIFY(reachesTheEdge());
        bool shown = false;
        window.unitInfoCommand()->setDialogRunner([&](QDialog&) {
            shown = true;
            return 0;
        });
        QSignalSpy finished(window.unitInfoCommand(), &ui::UnitInfoCommand::finished);
        QVERIFY(window.unitInfoCommand()->start(1));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kJobTimeoutMs);
        QVERIFY(shown);
        QTRY_VERIFY(!window.operationBusy());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(session->screenshot(shotName("fleet-after-info", language)));
        QVERIFY(reachesTheEdge());
    }
};

QTEST_MAIN(TestWindowRoom)
#include "test_window_room.moc"
