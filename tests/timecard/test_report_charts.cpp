// What the charts of a report count, headless: first punches per quarter hour of a day and
// the share of expected persons who came per day; and a kept report's lines made on demand
// as the report's own line functions make them.
#include "ShiftFixtures.h"
#include "timecard/ReportCharts.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::timecard;

namespace {

// 2024-03-04 is a Monday; the Tuesday after it is a holiday.
const QDate kFrom(2024, 3, 4);
const QDate kTo(2024, 3, 6);
const QDate kHoliday(2024, 3, 5);

// Each person's punches of the Monday, as "HH:MM:SS".
const QList<QStringList> kMondayPunches = {
    {"07:59:59", "17:00:00"}, // present, in the quarter from 07:45
    {"08:00:00"},             // one punch: came, yet not present
    {"08:14:59", "08:20:00"}, // late and early; the second punch is no arrival
    {},                       // absent
    {"23:50:00"},             // the last quarter of the day
};

ReportTable makeTable(ReportKind kind) {
    ReportTable table(kind, kFrom, kTo);
    const Shift shift = test::DayShift();
    for (int i = 0; i < kMondayPunches.size(); ++i) {
        std::vector<DayCard> days;
        for (QDate date = kFrom; date <= kTo; date = date.addDays(1)) {
            std::vector<WallSeconds> punches;
            if (date == kFrom) {
                for (const QString& text : kMondayPunches[i]) {
                    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
                    punches.push_back(WallTime(date) + time.msecsSinceStartOfDay() / 1000);
                }
            }
            days.push_back(MakeDayCard(date, punches, &shift, date == kHoliday));
        }
        table.addPerson({QString::number(i + 1), QStringLiteral("P%1").arg(i + 1),
                         QStringLiteral("Works"), shift},
                        days);
    }
    return table;
}

} // namespace

class TestReportCharts : public QObject {
    Q_OBJECT

private slots:
    void arrivals_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QList<int>>("quarters"); // slot, count, slot, count...
        QTest::newRow("monday: first punches only") << kFrom << QList<int>{31, 1, 32, 2, 95, 1};
        QTest::newRow("holiday: nobody came") << kHoliday << QList<int>{};
        QTest::newRow("outside the range") << kFrom.addDays(-1) << QList<int>{};
    }
    void arrivals() {
        QFETCH(QDate, date);
        QFETCH(QList<int>, quarters);
        const std::vector<int> counted = ArrivalsPerSlot(makeTable(ReportKind::Timecard), date);
        QCOMPARE(int(counted.size()), kArrivalSlots);
        std::vector<int> expected(kArrivalSlots, 0);
        for (qsizetype i = 0; i < quarters.size(); i += 2)
            expected[std::size_t(quarters[i])] = quarters[i + 1];
        QCOMPARE(counted, expected);
    }

    void presence_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("present");
        QTest::addColumn<double>("percent");
        QTest::newRow("monday: two of five") << 0 << 5 << 2 << 40.0;
        QTest::newRow("holiday: nobody expected") << 1 << 0 << 0 << 0.0;
        QTest::newRow("wednesday: all absent") << 2 << 5 << 0 << 0.0;
    }
    void presence() {
        QFETCH(int, day);
        QFETCH(int, expected);
        QFETCH(int, present);
        QFETCH(double, percent);
        const std::vector<DayPresence> days = PresencePerDay(makeTable(ReportKind::Summary));
        QCOMPARE(int(days.size()), 3);
        const DayPresence& counted = days[std::size_t(day)];
        QCOMPARE(counted.date, kFrom.addDays(day));
        QCOMPARE(counted.expected, expected);
        QCOMPARE(counted.present, present);
        QCOMPARE(counted.percent(), percent);
    }

    // The kept report gives the same lines as the line functions, in person and day order.
    void linesOnDemand_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("time card") << int(ReportKind::Timecard);
        QTest::newRow("summary") << int(ReportKind::Summary);
    }
    void linesOnDemand() {
        QFETCH(int, kind);
        const ReportTable table = makeTable(ReportKind(kind));
        QStringList made;
        for (qsizetype i = 0; i < table.rowCount(); ++i) {
            QStringList fields;
            for (const ReportCell& cell : table.row(i))
                fields << cell.text;
            made << fields.join(u'\t');
        }
        QStringList expected;
        for (qsizetype person = 0; person < table.personCount(); ++person) {
            std::vector<DayCard> days;
            for (int day = 0; day < table.dayCount(); ++day)
                days.push_back(table.card(person, day));
            std::vector<ReportRow> rows =
                ReportKind(kind) == ReportKind::Summary
                    ? std::vector<ReportRow>{SummaryRow(table.person(person), days)}
                    : TimecardRows(table.person(person), kFrom, days);
            for (const ReportRow& row : rows) {
                QStringList fields;
                for (const ReportCell& cell : row)
                    fields << cell.text;
                expected << fields.join(u'\t');
            }
        }
        QCOMPARE(made, expected);
        QCOMPARE(made.size(), ReportKind(kind) == ReportKind::Summary ? 5 : 15);
        QVERIFY(made.first().startsWith(QStringLiteral("1\tP1\tWorks\t")));
    }
};

QTEST_GUILESS_MAIN(TestReportCharts)
#include "test_report_charts.moc"
