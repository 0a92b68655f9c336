// tavrel-cli monitor and schedule as real processes against simulated terminals, with the
// CLI's own SQLite database in its program folder: the output read back, and SIGTERM.
#include "../cli/CliBackground.h"
#include "../cli/CliProcess.h"
#include "../link/LinkFixture.h"
#include "BackgroundProcess.h"
#include "SimRecords.h"
#include "Simulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;

namespace {

// Its people are 2001 and 2002; only 2001 gets a Userinfo row in initTestCase, so the JSON test
// expects the name "Wang" for 2001 and an empty name for 2002.
constexpr std::uint32_t kBusy = 1001; // a record every second
constexpr std::uint32_t kSlow = 1002; // 400 new records, 500 ms a block: 8 s a poll
// Its records are made for persons 5000 to 5399, so storedOf(..., u'5') counts exactly them, apart
// from the busy terminal's persons, which begin with 2.
constexpr int kSlowRecords = 400;

QString cli() {
    // The macro holds the path of the built CLI binary.
    return QStringLiteral(TAVREL_CLI_PATH);
}

using Background = test::CliBackground;

// Stored pairs of the persons whose numbers begin with `first`.
int storedOf(const QStringList& pairs, QChar first) {
    // Each pair is "Userid CheckTime", so the first character of the person's number decides
    // whether it counts.
    return int(std::count_if(pairs.begin(), pairs.end(),
                             [first](const QString& pair) { return pair.startsWith(first); }));
}

} // namespace

class TestCliMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Program folder shared by every slot, which Qt runs in declaration order, so later slots see
    // the records earlier ones stored.
    QTemporaryDir m_home;
    // Serial to simulated TCP address, filled in initTestCase; an unknown serial yields an empty
    // address.
    QMap<std::uint32_t, QString> m_address;

    // "Userid CheckTime" of every stored record, sorted.
    QStringList storedPairs() const {
        QStringList pairs;
        {
            // The inner scope destroys the handle before removeDatabase; otherwise Qt warns that
            // the connection is still in use.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(m_home.filePath(QStringLiteral("Viz2003.db")));
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("Select Userid, CheckTime from Checkinout"));
                // Turns an ISO CheckTime such as "2024-03-05T08:00:00.000" into "2024-03-05
                // 08:00:00", the form the monitor prints.
                while (query.next())
                    pairs << query.value(0).toString() + u' ' +
                                 query.value(1).toString().replace(u'T', u' ').left(19);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        // Sorted so that a comparison with a sorted printed list ignores the order in which
        // records arrived.
        pairs.sort();
        return pairs;
    }

    // False if the database does not open or the statement fails; uses its own connection name, so
    // it never clashes with "peek".
    bool execInDatabase(const QString& statement) const {
        bool ok = false;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(m_home.filePath(QStringLiteral("Viz2003.db")));
            ok = db.open() && QSqlQuery(db).exec(statement);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
        return ok;
    }

    void addTerminal(int number, std::uint32_t serial) {
        const auto result = test::RunCliIn(
            m_home.path(), {"terminal", "add", "--number", QString::number(number), "--serial",
                            QString::number(serial), "--name", QStringLiteral("T%1").arg(number),
                            "--tcp", m_address.value(serial)});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    }

private slots:
    // The simulator must run before addTerminal, since the terminal addresses come from its
    // endpoints.
    void initTestCase() {
        auto busy = test::simTerminal(kBusy, sim::Transport::Tcp);
        busy.firmware = QStringLiteral("V1.53 80");
        busy.records.users = {2001, 2002};
        busy.records.intervalMs = 1000;
        auto slow = test::simTerminal(kSlow, sim::Transport::Tcp);
        slow.firmware = QStringLiteral("V1.53 80");
        slow.faults.recordReadDelayMs = 500;
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{busy, slow});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_address.insert(endpoint.serial, endpoint.address);
        addTerminal(1, kBusy);
        addTerminal(2, kSlow);
        // Gives 2001 a name; 2002 stays without one.
        QVERIFY(execInDatabase(QStringLiteral(
            "Insert into Userinfo(Userid, Name, Duty) values('2001', 'Wang', 'Driver')")));
    }

    // Every record printed as one JSON object, and together exactly the records stored.
    void monitorJsonParsedBack() {
        // Launched with the binary path and --home, unlike the Background alias, which takes the
        // home folder itself.
        test::Background monitor(cli(), {"--home", m_home.path(), "monitor", "--terminal", "1",
                                         "--interval", "1", "--json"});
        // Four lines at one record a second take about four seconds.
        QVERIFY2(monitor.waitForLines(4, 20000), qPrintable(monitor.err()));
        // terminate sends SIGTERM and returns the exit code.
        QCOMPARE(monitor.terminate(), 0);

        QStringList printed;
        for (const QString& line : monitor.lines()) {
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
            // QJsonObject keeps its keys sorted, so the list must be in that order, with "Logid"
            // first.
            QCOMPARE(object.keys(),
                     (QStringList{"Logid", "name", "number", "status", "statusNumber", "terminal",
                                  "time", "verifyMode"}));
            QCOMPARE(object.value("terminal").toInt(), 1);
            QCOMPARE(object.value("verifyMode").toString(), QStringLiteral("指纹1"));
            QCOMPARE(object.value("statusNumber").toInt(), 0);
            const QString number = object.value("number").toString();
            QCOMPARE(object.value("name").toString(),
                     number == QLatin1String("2001") ? QStringLiteral("Wang") : QString());
            // Same "number time" form as storedPairs, so the sorted lists match only if every
            // printed record was stored and every stored one printed.
            printed << number + u' ' + object.value("time").toString();
        }
        printed.sort();
        QCOMPARE(printed, storedPairs());
    }

    // SIGTERM in the middle of a long poll stops it as the stop button does: the command ends
    // with 0, what it printed is stored, and the terminal marked nothing read that is not
    // stored. The next monitor brings the rest.
    void monitorStopsThePollOnSigterm() {
        // 400 records for persons 5000 to 5399, one second apart from 08:00 UTC.
        m_sim->updateState(kSlow, [](sim::SimTerminalState& state) {
            for (int i = 0; i < kSlowRecords; ++i)
                sim::AddRecord(state, std::uint64_t(5000 + i),
                               QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC).addSecs(i));
        });
        QSet<QString> printed;
        {
            Background monitor(m_home.path(), {"monitor", "--terminal", "2"});
            QVERIFY2(monitor.waitForLines(1, 20000), qPrintable(monitor.err()));
            // Fewer lines than records shows SIGTERM arrived in the middle of the poll.
            QVERIFY(monitor.lines().size() < kSlowRecords); // the poll is still going
            QCOMPARE(monitor.terminate(), 0);
            QVERIFY(monitor.lines().size() < kSlowRecords); // the poll did not go on
            // Plain output is tab-separated; the name field is empty because 5000 has no Userinfo
            // row.
            QCOMPARE(monitor.lines().first().split(u'\t'),
                     (QStringList{"5000", "", "2024-03-05 08:00:00", "签到", "2", "指纹1"}));
            // Keeps number, name and time, the first three fields.
            for (const QString& line : monitor.lines())
                printed.insert(line.section(u'\t', 0, 2));
        }
        const QStringList stored = storedPairs();
        for (const QString& line : std::as_const(printed))
            QVERIFY2(stored.contains(line.section(u'\t', 0, 0) + u' ' + line.section(u'\t', 2)),
                     qPrintable(line));
        // Every record the terminal no longer counts as new must already be stored.
        QVERIFY(kSlowRecords - sim::NewRecordCount(*m_sim->state(kSlow)) <= storedOf(stored, u'5'));

        Background again(m_home.path(), {"monitor", "--terminal", "2"});
        QVERIFY2(
            again.waitFor([&] { return sim::NewRecordCount(*m_sim->state(kSlow)) == 0; }, 60000),
            qPrintable(again.err()));
        QCOMPARE(again.terminate(), 0);
        for (const QString& line : again.lines())
            printed.insert(line.section(u'\t', 0, 2));
        // The set drops repeats, so a size of 400 means each record was printed by one run or the
        // other.
        QCOMPARE(printed.size(), kSlowRecords);
        QCOMPARE(storedOf(storedPairs(), u'5'), kSlowRecords);
    }

    // The schedule waits for its time and ends with 0 on SIGTERM. Meanwhile the program
    // folder is free for other commands: the schedule takes its lock only for a run.
    void scheduleEndsOnSigterm() {
        // Cleared first so that the single inserted row alone sets the schedule.
        QVERIFY(execInDatabase(QStringLiteral("Delete from BasePara")));
        // An hour behind the clock, so no run is due at once and the command has to wait.
        const QString time = QTime::currentTime().addSecs(-3600).toString(QStringLiteral("HH:mm"));
        QVERIFY(execInDatabase(
            QStringLiteral("Insert into BasePara(IsAutoDownRec, DownRecTime, Company) "
                           "values(1, '%1', 'HQ')")
                .arg(time)));
        test::Background schedule(cli(), {"--home", m_home.path(), "schedule"});
        QVERIFY2(schedule.waitForError(QStringLiteral("next scheduled download: "), 20000),
                 qPrintable(schedule.err()));
        // The waiting message ends with the configured time after a space.
        QVERIFY2(schedule.err().contains(u' ' + time + u'\n'), qPrintable(schedule.err()));
        // Succeeds while the schedule is waiting, which shows the program folder's lock is not
        // held between runs.
        const auto info = test::RunCliIn(m_home.path(), {"info", "--terminal", "1"});
        QVERIFY2(info.exitCode == 0, qPrintable(info.err));
        QCOMPARE(schedule.terminate(), 0);
        // Nothing was downloaded, so nothing appears on standard output.
        QCOMPARE(schedule.lines(), QStringList());
    }
};

// Runs without a GUI; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestCliMonitor)
#include "test_cli_monitor.moc"
