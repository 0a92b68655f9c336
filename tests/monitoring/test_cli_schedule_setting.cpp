// The times of scheduled download set and shown without a window, and tavrel-cli schedule as
// a service runs it: the program folder free for other commands while it waits, the registry
// read again for each run, on both databases.
#include "../link/LinkFixture.h"
#include "MonitorRig.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "app/ProgramLock.h"

#include <QtTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

constexpr std::uint32_t kSerial = 4401;
// Long enough to see a scheduled minute come.
constexpr int kMinuteWaitMs = 150000;

const QString kShowOff = QStringLiteral("scheduled download\toff\ntimes\t\nnext\tnone\n");

void addDialectRows() {
    TAVREL_DIALECT_COLUMN();
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
        QTest::addRow("%s", qPrintable(test::DialectName(dialect))) << dialect;
}

} // namespace

class TestCliScheduleSetting : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    // `schedule set` stores what `schedule show` and the schedule then read, refuses what the
    // schedule cannot hold with exit 2 and nothing stored, and leaves a row in the audit.
    void setAndShow_data() { addDialectRows(); }
    void setAndShow() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));

        auto shown = home.cli({"schedule", "show"});
        QCOMPARE(shown.exitCode, 0);
        QCOMPARE(shown.out, kShowOff);

        // A time two hours ahead and one late in the evening; the next download is whichever
        // of them comes first from now, today or, once both have passed, tomorrow.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime later = now.addSecs(7200);
        const QString laterTime = later.toString(QStringLiteral("HH:mm"));
        const QString eveningTime =
            laterTime == QLatin1String("23:59") ? QStringLiteral("23:58") : QStringLiteral("23:59");
        const QString times = laterTime + u',' + eveningTime;
        QDateTime next;
        for (const QString& time : {laterTime, eveningTime}) {
            QDateTime at(now.date(), QTime::fromString(time, QStringLiteral("HH:mm")));
            if (at <= now)
                at = at.addDays(1);
            if (!next.isValid() || at < next)
                next = at;
        }
        auto set = home.cli({"schedule", "set", "--times", times});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        const QString on = QStringLiteral("scheduled download\ton\ntimes\t%1\nnext\t%2\n")
                               .arg(times, next.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        QCOMPARE(set.out, on);
        QCOMPARE(home.cli({"schedule", "show"}).out, on);

        for (const QStringList& refused :
             {QStringList{"--times", "25:00"}, QStringList{"--times", "8:00"},
              QStringList{"--times", "08:00,08:00"},
              QStringList{"--times", "01:00,02:00,03:00,04:00,05:00,06:00"},
              QStringList{"--times", "08:00", "--off"}, QStringList{}}) {
            const auto result = home.cli(QStringList{"schedule", "set"} + refused);
            QVERIFY2(result.exitCode == 2, qPrintable(refused.join(u' ') + u'\n' + result.err));
            QCOMPARE(home.cli({"schedule", "show"}).out, on);
        }

        // Off keeps the times for the day it is switched on again.
        set = home.cli({"schedule", "set", "--off"});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.out,
                 QStringLiteral("scheduled download\toff\ntimes\t%1\nnext\tnone\n").arg(times));

        const auto audit = home.cli({"audit"});
        QCOMPARE(audit.exitCode, 0);
        QVERIFY2(audit.out.contains(
                     QStringLiteral("schedule times on %1;%2").arg(laterTime, eveningTime)),
                 qPrintable(audit.out));
        QVERIFY2(audit.out.contains(
                     QStringLiteral("schedule times off %1;%2").arg(laterTime, eveningTime)),
                 qPrintable(audit.out));
    }

    // While the schedule waits, other commands use the program folder. A time that comes
    // while another program holds the folder is skipped; a terminal registered meanwhile is
    // downloaded at the next time, and once the run is over the folder is free again.
    void runTakesTheFolderOnlyForItsTime() {
        test::MonitorHome home(m_databases, SqlDialect::Sqlite);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        auto config = test::simTerminal(kSerial, sim::Transport::Tcp);
        config.firmware = QStringLiteral("V1.53 80");
        config.records.users = {3001, 3002};
        config.records.intervalMs = 500;
        sim::Simulator simulator({config});
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));

        const QDateTime first = test::FirstFreeMinute();
        const QDateTime second = first.addSecs(60);
        const auto set = home.cli({"schedule", "set", "--times",
                                   first.toString(QStringLiteral("HH:mm")) + u',' +
                                       second.toString(QStringLiteral("HH:mm"))});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));

        test::Background schedule(QStringLiteral(TAVREL_CLI_PATH),
                                  home.monitorArguments({"schedule"}));
        QVERIFY2(schedule.waitForError(first.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                       kMinuteWaitMs),
                 qPrintable(schedule.err()));
        QVERIFY(home.addTerminal(1, kSerial, simulator.endpoints()[0].address));
        const auto added = home.cli({"person", "add", "--id", "3001", "--name", "Wang"});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        const auto info = home.cli({"info", "--terminal", "1"});
        QVERIFY2(info.exitCode == 0, qPrintable(info.err));

        {
            app::ProgramLock other(app::ResolveProgramFolder(home.path()));
            QVERIFY(other.tryLock());
            QVERIFY2(schedule.waitForError(QStringLiteral("the scheduled download is skipped"),
                                           kMinuteWaitMs),
                     qPrintable(schedule.err()));
            QVERIFY(home.storedLogids().isEmpty());
        }
        QVERIFY2(schedule.waitFor([&] { return !home.storedLogids().isEmpty(); }, kMinuteWaitMs),
                 qPrintable(schedule.err()));
        // The run is over once the next time is told: the first, tomorrow.
        const QString tomorrow = first.addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QVERIFY2(schedule.waitForError(tomorrow, kMinuteWaitMs), qPrintable(schedule.err()));
        const auto after = home.cli({"info", "--terminal", "1"});
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        QCOMPARE(schedule.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliScheduleSetting)
#include "test_cli_schedule_setting.moc"
