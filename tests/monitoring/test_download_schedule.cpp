// The download schedule of `BasePara` on a clock the tests set: which time comes next, and
// that each time fires once within its minute however the ticks fall.
#include "../engine/RecordingView.h"
#include "../records/DownloadRig.h"
#include "engine/BackgroundDownloads.h"
#include "monitoring/DownloadSchedule.h"

#include <QtTest>

using namespace tavrel;
using monitoring::DownloadSchedule;
using monitoring::ScheduleSetting;

namespace {

// Millisecond format shared by at() when it parses a step and by the "Run …" and "Skip …" text of
// fired ticks, so expected lists match fired ticks to the millisecond.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Returns an invalid QDateTime when the text does not fit kStamp; firesOnceInItsMinute checks
// validity, so a mistyped step fails the test instead of ticking on an invalid clock.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, kStamp);
}

} // namespace

// Only tickReadsBaseParaAgain uses m_databases; the other two tests drive the schedule without a
// database.
class TestDownloadSchedule : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    // Each row gives the enabled flag, the times as stored in `DownRecTime`, the clock as
    // HH:mm:ss, and the expected HH:mm text, where empty means no next download.
    void nextDownloadTime_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next");
        QTest::newRow("later time today") << true << "08:00;12:00"
                                          << "10:00:00"
                                          << "12:00";
        // At exactly 12:00:00 the 12:00 time counts as passed, so the answer wraps to the first
        // time of the list, 08:00 the next day; the text carries no date.
        QTest::newRow("all passed: the first, tomorrow") << true << "08:00;12:00"
                                                         << "12:00:00"
                                                         << "08:00";
        // At 09:00 only 12:00 is still ahead, so it is chosen although it stands first in the
        // list.
        QTest::newRow("unsorted: first later in list order") << true << "12:00;08:00"
                                                             << "09:00:00"
                                                             << "12:00";
        // At 13:00 both have passed and the answer is 12:00, the first in list order, not the
        // earlier time 08:00.
        QTest::newRow("unsorted, all passed") << true << "12:00;08:00"
                                              << "13:00:00"
                                              << "12:00";
        QTest::newRow("one time, passed") << true << "08:00"
                                          << "10:00:00"
                                          << "08:00";
        // One second before 08:00 the time is still ahead.
        QTest::newRow("just before the minute") << true << "08:00"
                                                << "07:59:59"
                                                << "08:00";
        QTest::newRow("five times") << true << "01:00;02:00;03:00;04:00;05:00"
                                    << "03:30:00"
                                    << "04:00";
        // With six times the answer is empty, although 04:00 would be ahead as in the five-time
        // row.
        QTest::newRow("six times cannot be read") << true << "01:00;02:00;03:00;04:00;05:00;06:00"
                                                  << "03:30:00"
                                                  << "";
        // The trailing separator makes the whole setting yield nothing, although 08:00 is valid
        // and ahead.
        QTest::newRow("length of no list") << true << "08:00;"
                                           << "07:00:00"
                                           << "";
        QTest::newRow("empty") << true << ""
                               << "07:00:00"
                               << "";
        QTest::newRow("disabled") << false << "08:00"
                                  << "07:00:00"
                                  << "";
        QTest::newRow("not a time") << true << "25:00"
                                    << "07:00:00"
                                    << "";
        // At 07:00, 08:00 is chosen and the unreadable piece after it does not change the answer.
        QTest::newRow("bad piece after the choice") << true << "08:00;xx:yy"
                                                    << "07:00:00"
                                                    << "08:00";
        // At 09:00 the chosen time would be 12:00, but the unreadable piece before it makes the
        // answer empty.
        QTest::newRow("bad piece before the choice") << true << "08:00;xx:yy;12:00"
                                                     << "09:00:00"
                                                     << "";
    }
    // The clock is parsed with no date, so only the time of day takes part in the choice.
    void nextDownloadTime() {
        QFETCH(bool, enabled);
        QFETCH(QString, times);
        QFETCH(QString, now);
        QFETCH(QString, next);
        QCOMPARE(monitoring::NextDownloadTime(ScheduleSetting{enabled, times},
                                              QTime::fromString(now, QStringLiteral("HH:mm:ss"))),
                 next);
    }

    // Each step sets the clock: "load" reads the schedule, "tick" and "busy" are timer ticks
    // (busy: an operation or monitoring runs). A firing reloads the schedule as the window
    // does after every run or skip. The fired ticks are listed as "Run 12:00:00.000".
    void firesOnceInItsMinute_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("fired");
        // Two consecutive days, so rows can show a time firing again the next day.
        const QString day1 = QStringLiteral("2026-03-02 ");
        const QString day2 = QStringLiteral("2026-03-03 ");
        // The load at 11:59:58 arms day 1 at 12:00; the tick at 12:00:00.000 runs, the reload arms
        // day 2, so 12:00:01 and 12:00:59.999 wait, as does day 2 at 11:59:59.999.
        QTest::newRow("on the second, then not again that minute")
            << QStringList{"load " + day1 + "11:59:58.000", "tick " + day1 + "11:59:59.000",
                           "tick " + day1 + "12:00:00.000", "tick " + day1 + "12:00:01.000",
                           "tick " + day1 + "12:00:59.999", "tick " + day2 + "11:59:59.999",
                           "tick " + day2 + "12:00:00.500"}
            << QStringList{"Run " + day1 + "12:00:00.000", "Run " + day2 + "12:00:00.500"};
        // No tick falls on 12:00:00, yet the first tick inside the minute, 12:00:01.100, fires,
        // and only once.
        QTest::newRow("a tick that jumps over the second")
            << QStringList{"load " + day1 + "11:59:00.000", "tick " + day1 + "11:59:59.900",
                           "tick " + day1 + "12:00:01.100", "tick " + day1 + "12:00:02.100"}
            << QStringList{"Run " + day1 + "12:00:01.100"};
        // A tick at 12:00:59.900 is still inside the minute and fires.
        QTest::newRow("the first tick late in the minute")
            << QStringList{"load " + day1 + "11:59:30.000", "tick " + day1 + "12:00:59.900",
                           "tick " + day1 + "12:01:00.900"}
            << QStringList{"Run " + day1 + "12:00:59.900"};
        // The busy tick yields Skip, not Run, and after the reload the later ticks in that minute
        // wait.
        QTest::newRow("busy skips the time, and the rest of the minute does not bring it back")
            << QStringList{"load " + day1 + "11:59:30.000", "busy " + day1 + "12:00:00.200",
                           "tick " + day1 + "12:00:01.200", "tick " + day1 + "12:00:30.000"}
            << QStringList{"Skip " + day1 + "12:00:00.200"};
        // No tick lands inside 12:00–12:00:59.999, and the ticks at 12:01 and 12:05 do not run it
        // late; the next firing is day 2.
        QTest::newRow("a minute without ticks waits for the next day")
            << QStringList{"load " + day1 + "11:59:30.000", "tick " + day1 + "12:01:00.000",
                           "tick " + day1 + "12:05:00.000", "tick " + day2 + "12:00:10.000"}
            << QStringList{"Run " + day2 + "12:00:10.000"};
        // Loading at 12:00:30 treats today's 12:00 as passed, so the tick at 12:00:31 waits.
        QTest::newRow("loaded within the minute: today's time has passed")
            << QStringList{"load " + day1 + "12:00:30.000", "tick " + day1 + "12:00:31.000",
                           "tick " + day2 + "12:00:00.000"}
            << QStringList{"Run " + day2 + "12:00:00.000"};
        // After the run at 12:00:20, the clock goes back to 11:59:50 and the schedule is loaded
        // again, yet neither 12:00:05 nor 12:00:40 fires a second time.
        QTest::newRow("a clock set back after the run does not run it again")
            << QStringList{"load " + day1 + "11:59:30.000", "tick " + day1 + "12:00:20.000",
                           "load " + day1 + "11:59:50.000", "tick " + day1 + "12:00:05.000",
                           "tick " + day1 + "12:00:40.000"}
            << QStringList{"Run " + day1 + "12:00:20.000"};
    }
    void firesOnceInItsMinute() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, fired);
        QDateTime now;
        // The clock lambda captures `now` by reference, so each step's assignment is what the next
        // load or tick reads.
        DownloadSchedule schedule([&now] { return now; });
        const ScheduleSetting setting{true, QStringLiteral("12:00")};
        QStringList seen;
        for (const QString& step : steps) {
            const QString kind = step.section(u' ', 0, 0);
            // section(u' ', 1) keeps everything after the kind, including the space between date
            // and time.
            now = at(step.section(u' ', 1));
            QVERIFY2(now.isValid(), qPrintable(step));
            if (kind == QLatin1String("load")) {
                schedule.load(setting);
                continue;
            }
            const auto tick = schedule.tick(kind == QLatin1String("busy"));
            if (tick == DownloadSchedule::Tick::Wait)
                continue;
            seen << (tick == DownloadSchedule::Tick::Run ? QStringLiteral("Run ")
                                                         : QStringLiteral("Skip ")) +
                        now.toString(kStamp);
            // Reloading after every Run or Skip, as the window does, moves the due time on; the
            // expected lists depend on it.
            schedule.load(setting);
        }
        QCOMPARE(seen, fired);
    }

    // Through the database: a busy tick writes the "Msg111" line and downloads nothing, a free
    // one downloads; after each firing the schedule is read again from `BasePara`.
    void tickReadsBaseParaAgain() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(test::exec(*db, QStringLiteral("Insert into BasePara(IsAutoDownRec, DownRecTime, "
                                               "Company) values(1, '08:00;12:00', 'HQ')")));
        QDateTime now = at(QStringLiteral("2026-03-02 07:00:00.000"));
        DownloadSchedule schedule([&now] { return now; });
        // Loading at 07:00 reads `BasePara` and arms 08:00.
        schedule.load(*db);
        QCOMPARE(schedule.nextDownloadTime(), QStringLiteral("08:00"));

        test::RecordingView view;
        int runs = 0;
        // Each tick goes through engine::TickSchedule with the database, the busy flag and the
        // view; the callback counts the runs it starts.
        const auto tick = [&](bool busy) {
            return engine::TickSchedule(schedule, *db, busy, view, [&runs] { ++runs; });
        };
        now = at(QStringLiteral("2026-03-02 08:00:00.400"));
        // The busy tick at 08:00:00.400 skips, writes the "Msg111" line, runs nothing, and rereads
        // the row, so 12:00 is next.
        QCOMPARE(tick(true), DownloadSchedule::Tick::Skip);
        QCOMPARE(view.lines, QStringList{"正在执行其他操作，本次定时下载被忽略！"});
        QCOMPARE(runs, 0);
        QCOMPARE(schedule.nextDownloadTime(), QStringLiteral("12:00"));

        // The update comes after loading: 12:00 still fires from the armed time, and only the
        // reread after it sees 09:30;12:00, where 09:30 has passed, so the next due is 09:30 the
        // next day.
        QVERIFY(test::exec(*db, QStringLiteral("Update BasePara set DownRecTime='09:30;12:00'")));
        now = at(QStringLiteral("2026-03-02 12:00:00.100"));
        QCOMPARE(tick(false), DownloadSchedule::Tick::Run);
        QCOMPARE(runs, 1);
        // A run adds no line of its own; the only line is still the earlier skip.
        QCOMPARE(view.lines.size(), 1);
        QCOMPARE(schedule.nextDownloadTime(), QStringLiteral("09:30"));
        QCOMPARE(schedule.due(), at(QStringLiteral("2026-03-03 09:30:00.000")));

        // Switching off does not cancel the armed 09:30; it runs, and the reread then finds the
        // schedule off, leaving it unarmed with no next time.
        QVERIFY(test::exec(*db, QStringLiteral("Update BasePara set IsAutoDownRec=0")));
        now = at(QStringLiteral("2026-03-03 09:30:00.000"));
        QCOMPARE(tick(false), DownloadSchedule::Tick::Run);
        QCOMPARE(runs, 2);
        QVERIFY(!schedule.armed());
        QCOMPARE(schedule.nextDownloadTime(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDownloadSchedule)
#include "test_download_schedule.moc"
