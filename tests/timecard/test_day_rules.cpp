// The day rules on their own: a person's punches of a day, the shift or none, and whether the
// day is a holiday, into first, last, worked, late, early and state; and which shift holds.
#include "ShiftFixtures.h"
#include "timecard/DayRules.h"
#include "timecard/ShiftChoice.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::timecard;

namespace {

// Crosses midnight: the start of 1320 minutes lies after the end of 360, and with both graces at 0
// any minute past 22:00 or before 06:00 counts; the "night shift over midnight" row gives 22:10 to
// 05:30 as 10 late, 30 early and 440 worked.
Shift nightShift() {
    return {.id = 2,
            .name = QStringLiteral("Night"),
            .start = 22 * 60,
            .end = 6 * 60,
            .lateGrace = 0,
            .earlyGrace = 0,
            .workDays = kMondayToFriday};
}

// "yyyy-MM-dd HH:mm:ss"
WallSeconds at(const char* text) {
    // The text must match the pattern whole, seconds included, as every punch in the rows does.
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only the date and clock fields are handed on, so the test builds wall-clock seconds without
    // time zone arithmetic.
    return WallTime(time.date().year(), time.date().month(), time.date().day(), time.time().hour(),
                    time.time().minute(), time.time().second());
}

} // namespace

// QTest::addColumn and QFETCH need the optional shift registered as a metatype before a row can
// hold it.
Q_DECLARE_METATYPE(std::optional<Shift>)

class TestDayRules : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the day shift's edges: 08:05:59 is still present and 08:06:00 is 6 minutes
    // late; 16:50 leaves in time and 16:49 is 11 early. Worked time is whole minutes of last minus
    // first, so 07:55 to 17:01 gives 546.
    void card_data() {
        QTest::addColumn<std::optional<Shift>>("shift");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<QStringList>("punches");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("early");
        QTest::addColumn<int>("workedMinutes");

        // 2024-03-04 is a Monday, 2024-03-09 a Saturday.
        const std::optional<Shift> day = test::DayShift();
        const std::optional<Shift> night = nightShift();
        const std::optional<Shift> none;
        const QString monday = QStringLiteral("2024-03-04");
        QTest::newRow("on time") << day << monday << false
                                 << QStringList{"2024-03-04 07:55:00", "2024-03-04 17:01:00"}
                                 << "present" << 0 << 0 << 546;
        QTest::newRow("exactly the late grace")
            << day << monday << false << QStringList{"2024-03-04 08:05:59", "2024-03-04 17:00:00"}
            << "present" << 0 << 0 << 534;
        QTest::newRow("a minute past the late grace")
            << day << monday << false << QStringList{"2024-03-04 08:06:00", "2024-03-04 17:00:00"}
            << "late" << 6 << 0 << 534;
        QTest::newRow("exactly the early grace")
            << day << monday << false << QStringList{"2024-03-04 08:00:00", "2024-03-04 16:50:00"}
            << "present" << 0 << 0 << 530;
        QTest::newRow("a minute past the early grace")
            << day << monday << false << QStringList{"2024-03-04 08:00:00", "2024-03-04 16:49:00"}
            << "early" << 0 << 11 << 529;
        // The middle punch changes nothing: worked is 09:00 to 15:00 = 360, late 60 against 08:00,
        // early 120 against 17:00, and both states are joined by a comma.
        QTest::newRow("late and early")
            << day << monday << false
            << QStringList{"2024-03-04 09:00:00", "2024-03-04 12:00:00", "2024-03-04 15:00:00"}
            << "late,early" << 60 << 120 << 360;
        QTest::newRow("night shift over midnight")
            << night << monday << false << QStringList{"2024-03-04 22:10:00", "2024-03-05 05:30:00"}
            << "late,early" << 10 << 30 << 440;
        // A single punch has no span, so worked stays 0 and nothing is judged late or early.
        QTest::newRow("one punch") << day << monday << false << QStringList{"2024-03-04 08:30:00"}
                                   << "incomplete" << 0 << 0 << 0;
        QTest::newRow("no punch") << day << monday << false << QStringList{} << "absent" << 0 << 0
                                  << 0;
        QTest::newRow("holiday, no punch")
            << day << monday << true << QStringList{} << "off" << 0 << 0 << 0;
        // On a holiday the shift's times are not applied: a 10:00 arrival is not late and leaving
        // at 12:00 is not early.
        QTest::newRow("holiday worked: nobody is late")
            << day << monday << true << QStringList{"2024-03-04 10:00:00", "2024-03-04 12:00:00"}
            << "present" << 0 << 0 << 120;
        // The Saturday lies outside the shift's work days, so no punch means "off", not "absent".
        QTest::newRow("weekend, no punch")
            << day << "2024-03-09" << false << QStringList{} << "off" << 0 << 0 << 0;
        // Without a shift, worked time is still counted, late and early stay 0, and a day with no
        // punch is "off" rather than "absent".
        QTest::newRow("without a shift")
            << none << monday << false << QStringList{"2024-03-04 11:00:00", "2024-03-04 13:30:00"}
            << "present" << 0 << 0 << 150;
        QTest::newRow("without a shift, one punch")
            << none << monday << false << QStringList{"2024-03-04 11:00:00"} << "incomplete" << 0
            << 0 << 0;
        QTest::newRow("without a shift, no punch")
            << none << monday << false << QStringList{} << "off" << 0 << 0 << 0;
    }

    // Builds a day card from the row and checks every derived field; punches are passed in the
    // order listed, which each row keeps ascending.
    void card() {
        QFETCH(std::optional<Shift>, shift);
        QFETCH(QString, date);
        QFETCH(bool, holiday);
        QFETCH(QStringList, punches);
        std::vector<WallSeconds> times;
        for (const QString& punch : punches)
            times.push_back(at(punch.toLatin1().constData()));
        // The pointer aims into the fetched optional, which outlives the call; no shift is passed
        // as nullptr.
        const DayCard card = MakeDayCard(QDate::fromString(date, Qt::ISODate), times,
                                         shift ? &*shift : nullptr, holiday);
        QTEST(DayStateText(card.state), "state");
        QTEST(card.late, "late");
        QTEST(card.early, "early");
        // Integer division drops leftover seconds, as in 08:05:59 to 17:00:00 giving 534.
        QTEST(int(card.workedSeconds / 60), "workedMinutes");
        // First and last exist exactly when some punch was given, and must equal the first and
        // last listed.
        QCOMPARE(card.first.has_value(), !punches.isEmpty());
        if (!punches.isEmpty()) {
            QCOMPARE(*card.first, times.front());
            QCOMPARE(*card.last, times.back());
        }
    }

    // Under a 22:00-06:00 shift the day runs 16:00 to 16:00; without a shift, the calendar day.
    void dayOfPunch_data() {
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("punch");
        QTest::addColumn<QString>("day");
        // Under the night shift, the next morning up to 15:59:59 still belongs to the evening's
        // day, and 16:00:00 starts a new one; without a shift, midnight is the edge.
        QTest::newRow("night, evening") << true << "2024-03-04 22:00:00"
                                        << "2024-03-04";
        QTest::newRow("night, next morning") << true << "2024-03-05 06:00:00"
                                             << "2024-03-04";
        QTest::newRow("night, last second") << true << "2024-03-05 15:59:59"
                                            << "2024-03-04";
        QTest::newRow("night, day's start") << true << "2024-03-05 16:00:00"
                                            << "2024-03-05";
        QTest::newRow("calendar day, midnight") << false << "2024-03-05 00:00:00"
                                                << "2024-03-05";
        QTest::newRow("calendar day, last second") << false << "2024-03-04 23:59:59"
                                                   << "2024-03-04";
    }

    void dayOfPunch() {
        QFETCH(bool, night);
        QFETCH(QString, punch);
        const Shift shift = nightShift();
        QTEST(
            DayOf(at(punch.toLatin1().constData()), night ? &shift : nullptr).toString(Qt::ISODate),
            "day");
    }

    // Clock text becomes minutes since midnight (07:30 gives 7 × 60 + 30 = 450); work days become
    // their digits. An empty expectation means refused: hour 25, minute 60, a one-digit hour,
    // weekday 8, a backwards range or blank text.
    void clockAndDays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDays");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("clock") << "07:30" << false << "450";
        QTest::newRow("last minute") << "23:59" << false << "1439";
        QTest::newRow("25:00") << "25:00" << false << "";
        QTest::newRow("minute 60") << "12:60" << false << "";
        QTest::newRow("one digit") << "7:30" << false << "";
        QTest::newRow("range") << "1-5" << true << "12345";
        QTest::newRow("list") << "1,3,5" << true << "135";
        QTest::newRow("weekday 8") << "1-8" << true << "";
        QTest::newRow("backwards") << "5-1" << true << "";
        QTest::newRow("blank") << "" << true << "";
    }

    void clockAndDays() {
        QFETCH(QString, text);
        QFETCH(bool, isDays);
        QString parsed;
        if (isDays) {
            // On refusal `parsed` stays empty, which is what the refused rows expect.
            if (const auto days = ParseWorkDays(text))
                parsed = WorkDaysText(*days);
        } else if (const auto minutes = ParseClock(text)) {
            parsed = QString::number(*minutes);
        }
        QTEST(parsed, "expected");
    }

    // A person's own shift wins; else the nearest department up the tree that has one.
    void chosenShift_data() {
        QTest::addColumn<QString>("userid");
        QTest::addColumn<int>("deptid");
        QTest::addColumn<int>("shift"); // 0: none
        // Traced on the tree below: department 3 has no shift of its own, so it takes 5 from
        // department 2; department 1 has none above it, giving 0.
        QTest::newRow("own over the department's") << "7" << 3 << 9;
        QTest::newRow("the department's") << "1" << 2 << 5;
        QTest::newRow("inherited from above") << "1" << 3 << 5;
        QTest::newRow("sub-department's own") << "1" << 4 << 6;
        QTest::newRow("none up the tree") << "1" << 1 << 0;
    }

    void chosenShift() {
        QFETCH(QString, userid);
        QFETCH(int, deptid);
        // 1 top, 2 below it, 3 and 4 below 2
        const personnel::DepartmentTree tree({{1, QStringLiteral("Top"), 0, 0},
                                              {2, QStringLiteral("Works"), 1, 1},
                                              {3, QStringLiteral("Hall"), 2, 2},
                                              {4, QStringLiteral("Yard"), 2, 2}});
        // Department 2 gets shift 5, department 4 gets shift 6, and person "7" gets shift 9,
        // whatever department that person is asked under.
        Assignments assignments;
        assignments.departments.insert(2, 5);
        assignments.departments.insert(4, 6);
        assignments.persons.insert(QStringLiteral("7"), 9);
        // value_or(0) turns "no shift found" into the 0 the column uses.
        QTEST(ChosenShift(assignments, userid, deptid, tree).value_or(0), "shift");
    }
};

// Runs the slots under a core application without a GUI.
QTEST_GUILESS_MAIN(TestDayRules)
#include "test_day_rules.moc"
