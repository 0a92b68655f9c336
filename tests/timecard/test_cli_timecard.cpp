// Time cards through tavrel-cli as a real process, once on an SQLite file and once on a
// PostgreSQL database: shifts on departments and persons, holidays and punches stored as
// records, into the time card's lines and the month's counts; refusals that change nothing;
// the report written to files of each format.
#include "../cli/CliProcess.h"
#include "PostgresCluster.h"
#include "WorkbookParts.h"
#include "app/DatabaseConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;

namespace {

// Two minutes is the limit for each tavrel-cli process.
constexpr int kProcessTimeoutMs = 120000;

// Departments made in order below the top-level one (1): Works (2), then Hall (3) and
// Yard (4) below Works.
struct Placed {
    // Person number as text, passed straight to --id.
    const char* id;
    const char* name;
    // Department number to move the person into, or nullptr to leave them in the top-level
    // department.
    const char* dept;
};
// Person 10 sorts after 9 only when numbers are compared by value, so the report order shows how
// they are compared.
constexpr Placed kPersons[] = {
    {"5", "Eve", nullptr}, // stays in the top-level department: no shift
    {"7", "Gil", "3"},     // Hall, with a shift of his own
    {"8", "Hal", "3"},     // Hall: Works' shift, inherited
    {"9", "Ida", "4"},     // Yard: the night shift of its own
    {"10", "Jo", nullptr}, // after 9 by value, before it as text
};

// Pairs of person number and punch time. storePunches writes them as stored rows rather than
// through the program.
constexpr const char* kPunches[][2] = {
    {"8", "2024-03-04 08:05:00"}, {"8", "2024-03-04 16:50:00"}, // the graces exactly
    {"8", "2024-03-05 08:06:00"}, {"8", "2024-03-05 16:49:00"}, // a minute past each
    {"8", "2024-03-06 08:00:00"},                               // one punch
    {"7", "2024-03-04 10:00:00"}, {"7", "2024-03-04 19:00:00"},
    {"9", "2024-03-04 15:59:00"}, // the day before's, under the night shift
    {"9", "2024-03-04 22:10:00"}, {"9", "2024-03-05 05:30:00"},
    {"9", "2024-03-09 22:00:00"}, {"9", "2024-03-10 06:00:00"}, // a Saturday night
    {"5", "2024-03-04 11:00:00"}, {"5", "2024-03-04 13:30:00"},
};

// Returns the first worksheet's XML, where the cells carry their values and styles.
QString xlsxSheet(const QString& workbook) {
    return QString::fromUtf8(test::WorkbookPart(workbook, "xl/worksheets/sheet1.xml"));
}

} // namespace

// main runs this class once for each SQL dialect. The slots share one database and run in
// declaration order, so change, which alters shifts and holidays, comes last.
class TestCliTimecard : public QObject {
    Q_OBJECT

public:
    explicit TestCliTimecard(app::SqlDialect dialect) : m_dialect(dialect) {}

private:
    app::SqlDialect m_dialect;
    // Supplies the empty database of the chosen dialect in initTestCase.
    test::TestDatabases m_databases;
    // The program's working directory. It holds the settings file that names the database, and the
    // report files written by output.
    QTemporaryDir m_home;
    // Connection string to the empty database, written into the settings file.
    QString m_connection;
    QStringList m_timecard; // the lines of the whole week, heading first

    // Each call starts a new tavrel-cli process in m_home, so every command reads the settings
    // file written in initTestCase.
    test::CliResult cli(const QStringList& arguments) {
        return test::RunCliIn(m_home.path(), arguments, kProcessTimeoutMs);
    }

    // Fails the current test on a nonzero exit code, printing the command and its error output.
    void ok(const QStringList& arguments) {
        const test::CliResult result = cli(arguments);
        QVERIFY2(result.exitCode == 0,
                 qPrintable(arguments.join(u' ') + QStringLiteral(": ") + result.err));
    }

    // What a refused command must leave as it was.
    QString state() {
        // Joins the standard output of four reading commands: shifts, holidays, the audit rows and
        // March's summary. refused compares this text before and after each refused command.
        QString text;
        for (const QStringList& command :
             {QStringList{"shift", "list"}, QStringList{"holiday", "list"}, QStringList{"audit"},
              QStringList{"report", "summary", "--month", "2024-03"}})
            text += cli(command).out;
        return text;
    }

    void storePunches() {
        // Opens the database named by the settings in m_home, the same one the program uses.
        auto opened = app::OpenDatabase(m_connection, m_home.path());
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QSqlQuery query(opened.connection->database());
        for (const auto& punch : kPunches) {
            // Each punch goes into Checkinout as a row with CheckType 'I', with the person number
            // and the time bound as text.
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, "
                                                 "CheckType) VALUES (?, ?, 'I')")));
            query.addBindValue(QString::fromLatin1(punch[0]));
            query.addBindValue(QString::fromLatin1(punch[1]));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }

private slots:
    // Builds the fixture that every later slot reads: departments, five persons, three shifts, one
    // holiday and the punches. It then takes the week's time card once.
    void initTestCase() {
        TAVREL_REQUIRE_DIALECT(m_databases, m_dialect);
        QString error;
        m_connection = m_databases.emptyConnectionString(m_dialect, &error);
        QVERIFY2(!m_connection.isEmpty(), qPrintable(error));
        // Writes the settings file in m_home in INI form with CRLF line ends. Its DBConnection
        // entry points tavrel-cli at the empty database.
        QFile settings(QDir(m_home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[SYSCONTROL]\r\nDBConnection=" + m_connection.toUtf8() + "\r\n");
        settings.close();
        // Departments get numbers 2 to 4 in order of creation, which the --parent and --dept
        // arguments below rely on.
        ok({"dept", "add", "--name", "Works"});
        ok({"dept", "add", "--name", "Hall", "--parent", "2"});
        ok({"dept", "add", "--name", "Yard", "--parent", "2"});
        for (const Placed& person : kPersons) {
            ok({"person", "add", "--id", person.id, "--name", person.name});
            if (person.dept)
                ok({"dept", "move", "--id", person.id, "--dept", person.dept});
        }
        // Day gives five minutes' grace to come late and ten to leave early. Night runs over
        // midnight, and Late is limited to weekdays 1 to 5.
        ok({"shift", "add", "--name", "Day", "--start", "08:00", "--end", "17:00", "--late-grace",
            "5", "--early-grace", "10"});
        ok({"shift", "add", "--name", "Night", "--start", "22:00", "--end", "06:00"});
        ok({"shift", "add", "--name", "Late", "--start", "10:00", "--end", "19:00", "--days",
            "1,2,3,4,5"});
        // Day goes on Works (2) and so reaches Hall below it. Night on Yard (4) overrides Day
        // there, and Late applies to person 7 alone.
        ok({"shift", "assign", "--name", "Day", "--dept", "2"});
        ok({"shift", "assign", "--name", "Night", "--dept", "4"});
        ok({"shift", "assign", "--name", "Late", "--id", "7"});
        // Friday 2024-03-08 becomes a holiday within the reported week.
        ok({"holiday", "add", "--date", "2024-03-08", "--name", "Works outing"});
        storePunches();
        // Covers Monday 2024-03-04 to Saturday 2024-03-09, six days per person.
        const test::CliResult week =
            cli({"report", "timecard", "--from", "2024-03-04", "--to", "2024-03-09"});
        QVERIFY2(week.exitCode == 0, qPrintable(week.err));
        m_timecard = week.out.split(u'\n', Qt::SkipEmptyParts);
    }

    // The week's lines: the heading, then each person's six days, persons by number value.
    void timecardOrder() {
        // The heading has eleven tab-separated columns.
        QCOMPARE(m_timecard.value(0), QStringLiteral("number\tname\tdepartment\tdate\tshift\t"
                                                     "first\tlast\tworked\tlate\tearly\tstate"));
        // Expects 31 lines: the heading plus five persons × six days.
        QCOMPARE(m_timecard.size(), 1 + 5 * 6);
        QStringList numbers;
        for (const QString& line : m_timecard.mid(1)) {
            const QString number = line.section(u'\t', 0, 0);
            // Adds a number only when it differs from the last one kept. value() returns an empty
            // string on the empty list, so the first line's number is always kept.
            if (numbers.value(numbers.size() - 1) != number)
                numbers << number;
        }
        // 10 comes last only when sorting by value; as text it would come before 5.
        QCOMPARE(numbers, QStringList({"5", "7", "8", "9", "10"}));
    }

    // Worked examples on Day (08:00 to 17:00). Arriving at 08:05 or leaving at 16:50 sits exactly
    // on the grace and counts 0. At 08:06 and 16:49 the counts are 6 and 11 minutes, measured from
    // the shift's start and end, not from the grace. Worked time is last less first: 16:50 − 08:05
    // = 8:45.
    void timecardLine_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("the graces exactly")
            << "8\tHal\tHall\t2024-03-04\tDay\t08:05:00\t16:50:00\t8:45\t0\t0\tpresent";
        QTest::newRow("a minute past each grace")
            << "8\tHal\tHall\t2024-03-05\tDay\t08:06:00\t16:49:00\t8:43\t6\t11\tlate,early";
        QTest::newRow("one punch")
            << "8\tHal\tHall\t2024-03-06\tDay\t08:00:00\t08:00:00\t0:00\t0\t0\tincomplete";
        QTest::newRow("no punch") << "8\tHal\tHall\t2024-03-07\tDay\t\t\t\t\t\tabsent";
        QTest::newRow("holiday") << "8\tHal\tHall\t2024-03-08\tDay\t\t\t\t\t\toff";
        QTest::newRow("weekend") << "8\tHal\tHall\t2024-03-09\tDay\t\t\t\t\t\toff";
        QTest::newRow("own shift over the department's")
            << "7\tGil\tHall\t2024-03-04\tLate\t10:00:00\t19:00:00\t9:00\t0\t0\tpresent";
        // Night runs 22:00 to 06:00. Arriving at 22:10 is 10 minutes late and leaving at 05:30 is
        // 30 minutes early, so worked time is 7:20 across midnight. Ida's 15:59 punch on the same
        // date is not taken as the first.
        QTest::newRow("night shift over midnight")
            << "9\tIda\tYard\t2024-03-04\tNight\t22:10:00\t05:30:00\t7:20\t10\t30\tlate,early";
        // The Saturday's line takes Sunday's 06:00 punch as its last.
        QTest::newRow("night shift, the next day's morning read")
            << "9\tIda\tYard\t2024-03-09\tNight\t22:00:00\t06:00:00\t8:00\t0\t0\tpresent";
        // Persons left in the top-level department show its name and an empty shift. A day with
        // punches still reads present; one without reads off.
        QTest::newRow("without a shift")
            << "5\tEve\t总公司\t2024-03-04\t\t11:00:00\t13:30:00\t2:30\t0\t0\tpresent";
        QTest::newRow("without a shift, no punch") << "10\tJo\t总公司\t2024-03-05\t\t\t\t\t\t\toff";
    }

    // Each row's line must appear exactly in the week's output; on failure the whole card is
    // printed.
    void timecardLine() {
        QFETCH(QString, line);
        QVERIFY2(m_timecard.contains(line), qPrintable(m_timecard.join(u'\n')));
    }

    // The month's counts of the department with its sub-departments, persons by number.
    void summary() {
        // Department 2 takes in Hall and Yard below it, so persons 7, 8 and 9 appear while 5 and
        // 10 do not.
        const test::CliResult result =
            cli({"report", "summary", "--month", "2024-03", "--dept", "2"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The 20 workdays are March 2024's 21 weekdays less the holiday. Hal's 17 absences are 20
        // less two present days and one incomplete day. His worked 17:28 is 8:45 + 8:43, and Ida's
        // 15:20 is 7:20 + 8:00.
        QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts),
                 QStringList({"number\tname\tdepartment\tworkdays\tpresent\tabsent\tlate\t"
                              "late_minutes\tearly\tearly_minutes\tincomplete\tworked",
                              "7\tGil\tHall\t20\t1\t19\t0\t0\t0\t0\t0\t9:00",
                              "8\tHal\tHall\t20\t2\t17\t1\t6\t1\t11\t1\t17:28",
                              "9\tIda\tYard\t20\t2\t19\t1\t10\t1\t30\t1\t15:20"}));
        // Ids given as 10 then 5 still come out in number order.
        const test::CliResult one =
            cli({"report", "summary", "--month", "2024-03", "--id", "10", "--id", "5"});
        QVERIFY2(one.exitCode == 0, qPrintable(one.err));
        // Without a shift there are no workdays, so Eve's one present day and Jo's empty month add
        // no absences.
        QCOMPARE(one.lines().mid(1), QStringList({"5\tEve\t总公司\t0\t1\t0\t0\t0\t0\t0\t0\t2:30",
                                                  "10\tJo\t总公司\t0\t0\t0\t0\t0\t0\t0\t0\t0:00"}));
    }

    // Each row pairs a command with text its error output must contain. Several rows mix a known
    // id with an unknown one, so the whole command must be refused rather than its known part
    // carried out.
    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("25:00") << QStringList{"shift",   "add",   "--name", "X",
                                              "--start", "25:00", "--end",  "06:00"}
                               << "--start 25:00 is not a time";
        // 24:00 is refused as an end time, just as 25:00 is refused as a start.
        QTest::newRow("change to 24:00")
            << QStringList{"shift", "change", "--name", "Day", "--end", "24:00"}
            << "--end 24:00 is not a time";
        QTest::newRow("weekday 8")
            << QStringList{"shift", "change", "--name", "Day", "--days", "1-8"} << "--days 1-8";
        QTest::newRow("name taken")
            << QStringList{"shift", "add", "--name", "Day", "--start", "07:00", "--end", "15:00"}
            << "shift Day exists already";
        QTest::newRow("unknown shift")
            << QStringList{"shift", "assign", "--name", "Nope", "--dept", "2"}
            << "unknown shift: Nope";
        QTest::newRow("unknown department")
            << QStringList{"shift", "assign", "--name", "Day", "--dept", "99"}
            << "unknown department: 99";
        QTest::newRow("unknown person")
            << QStringList{"shift", "assign", "--name", "Day", "--id", "8", "--id", "404"}
            << "unknown person: 404";
        QTest::newRow("February 30") << QStringList{"holiday", "add", "--date", "2024-02-30"}
                                     << "--date 2024-02-30 is not a date";
        QTest::newRow("holiday not there")
            << QStringList{"holiday", "delete", "--date", "2024-03-07"}
            << "unknown holiday: 2024-03-07";
        QTest::newRow("from after to")
            << QStringList{"report", "timecard", "--from", "2024-03-09", "--to", "2024-03-04"}
            << "--from is after --to";
        QTest::newRow("month 13") << QStringList{"report", "summary", "--month", "2024-13"}
                                  << "--month 2024-13 is not a month";
        QTest::newRow("report of an unknown department")
            << QStringList{"report", "summary", "--month", "2024-03", "--dept", "99"}
            << "unknown department: 99";
        QTest::newRow("report of an unknown person in a department")
            << QStringList{"report", "summary", "--month", "2024-03", "--dept",
                           "2",      "--id",    "8",       "--id",    "405"}
            << "unknown person: 405";
        QTest::newRow("report of an unknown person")
            << QStringList{"report", "timecard",   "--from", "2024-03-04",
                           "--to",   "2024-03-04", "--id",   "404"}
            << "unknown person: 404";
    }

    // A refusal means exit code 2 and nothing on standard output, and state() must read the same
    // before and after, so no part of the change may be written.
    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // Taken before the command, so any change, even a new audit row, shows in the comparison.
        const QString before = state();
        const test::CliResult result = cli(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(state(), before);
    }

    // One file per format, each named week.<format> in m_home.
    void output_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("txt") << "txt";
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }

    // The week of person 8 into a file; an existing file is replaced only with --yes.
    void output() {
        QFETCH(QString, format);
        const QString file = QDir(m_home.path()).filePath(QStringLiteral("week.") + format);
        const QStringList arguments{"report",   "timecard",   "--from",   "2024-03-04",
                                    "--to",     "2024-03-09", "--id",     "8",
                                    "--format", format,       "--output", file};
        // The first run writes a new file, so it needs no --yes.
        const test::CliResult written = cli(arguments);
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        QFile made(file);
        QVERIFY(made.open(QIODevice::ReadOnly));
        const QByteArray content = made.readAll();
        made.close();
        QString sheet;
        if (format == QLatin1String("xlsx")) {
            // D2 is the date of the first data row, 2024-03-04, stored as serial day 45355 with a
            // style. I3 holds the 6 late minutes of 2024-03-05. H3 holds 8:43 as a fraction of a
            // day: 523 / 1440 = 0.3631944….
            sheet = xlsxSheet(file);
            // The date, the late minutes and the worked time are numbers, not text.
            const QRegularExpression date(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>45355</v>"));
            QVERIFY2(date.match(sheet).hasMatch(), qPrintable(sheet.left(2000)));
            QVERIFY2(sheet.contains(QStringLiteral("<c r=\"I3\"><v>6</v>")),
                     qPrintable(sheet.left(3000)));
            const QRegularExpression worked(
                QStringLiteral("<c r=\"H3\" s=\"\\d+\"><v>0\\.36319444"));
            QVERIFY2(worked.match(sheet).hasMatch(), qPrintable(sheet.left(3000)));
            QVERIFY(sheet.contains(QStringLiteral("late,early")));
        } else {
            // Text output splits on tabs and CSV on commas.
            const QString separator =
                format == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral("\t");
            const QStringList lines = QString::fromUtf8(content).split(u'\n', Qt::SkipEmptyParts);
            // Seven lines: the heading and person 8's six days.
            QCOMPARE(lines.size(), 7);
            QCOMPARE(lines[0].split(separator).size(), 11);
            // lines[2] is 2024-03-05. In CSV the state field "late,early" contains the separator
            // and is therefore quoted.
            QCOMPARE(lines[2],
                     QStringList({"8", "Hal", "Hall", "2024-03-05", "Day", "08:06:00", "16:49:00",
                                  "8:43", "6", "11", "late,early"})
                         .join(separator)
                         .replace(QStringLiteral("late,early"),
                                  format == QLatin1String("csv") ? QStringLiteral("\"late,early\"")
                                                                 : QStringLiteral("late,early")));
        }
        // Asked, and without a terminal to answer nothing is replaced.
        QVERIFY(QFile::resize(file, 3));
        // Shrunk to 3 bytes, the file shows whether the refused run touched it: the exit code must
        // be 2 and the size still 3.
        QCOMPARE(cli(arguments).exitCode, 2);
        QCOMPARE(QFileInfo(file).size(), 3);
        // With --yes the file is replaced without asking.
        const test::CliResult replaced = cli(arguments + QStringList{"--yes"});
        QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
        // A spreadsheet carries the time it was made, so its bytes differ; its sheet does not.
        if (format == QLatin1String("xlsx")) {
            QCOMPARE(xlsxSheet(file), sheet);
        } else {
            // Reopened after close, the file must hold exactly the first run's bytes.
            QVERIFY(made.open(QIODevice::ReadOnly));
            QCOMPARE(made.readAll(), content);
        }
    }

    // Each change leaves its audit row and shows in the next report. The rows run in order,
    // each on what the ones before left.
    void change_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        // Deleting Late puts Gil back on Hall's inherited Day. Arriving at 10:00 is 120 minutes
        // late, leaving at 19:00 is not early, and worked time stays 9:00.
        QTest::newRow("own shift deleted: the department's holds")
            << QStringList{"shift", "delete", "--name", "Late"} << "shift delete Late"
            << "7\tGil\tHall\t2024-03-04\tDay\t10:00:00\t19:00:00\t9:00\t120\t0\tlate";
        // With Yard's Night removed, Ida falls under Works' Day, and her day runs 15:59 to 22:10:
        // 479 minutes late and 6:11 worked.
        QTest::newRow("sub-department's own taken away: the one above holds")
            << QStringList{"shift", "unassign", "--dept", "4"} << "shift unassign dept 4"
            << "9\tIda\tYard\t2024-03-04\tDay\t15:59:00\t22:10:00\t6:11\t479\t0\tlate";
        // A late grace of 480 covers those 479 minutes, so the line turns present.
        QTest::newRow("grace changed")
            << QStringList{"shift", "change", "--name", "Day", "--late-grace", "480"}
            << "shift change Day"
            << "9\tIda\tYard\t2024-03-04\tDay\t15:59:00\t22:10:00\t6:11\t0\t0\tpresent";
        // Making 2024-03-07 a holiday turns Hal's absent day off.
        QTest::newRow("holiday added")
            << QStringList{"holiday", "add", "--date", "2024-03-07"} << "holiday add 2024-03-07"
            << "8\tHal\tHall\t2024-03-07\tDay\t\t\t\t\t\toff";
        // Removing the 2024-03-08 holiday turns that off day absent.
        QTest::newRow("holiday deleted") << QStringList{"holiday", "delete", "--date", "2024-03-08"}
                                         << "holiday delete 2024-03-08"
                                         << "8\tHal\tHall\t2024-03-08\tDay\t\t\t\t\t\tabsent";
    }

    // The rows alter the shared database, and each expected line builds on the rows before it.
    // That is why this slot is declared last and its rows must keep their order.
    void change() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, operation);
        QFETCH(QString, line);
        ok(arguments);
        // The audit's last row must end with the operation, an empty field and done.
        const QStringList audit = cli({"audit"}).lines();
        QVERIFY2(
            audit.value(audit.size() - 1).endsWith(u'\t' + operation + QStringLiteral("\t\tdone")),
            qPrintable(audit.join(u'\n')));
        const test::CliResult week =
            cli({"report", "timecard", "--from", "2024-03-04", "--to", "2024-03-09"});
        QVERIFY2(week.lines().contains(line), qPrintable(week.out));
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    // SQLite runs first, then PostgreSQL, each with a fresh TestCliTimecard and its own temporary
    // home directory. The summed failure count becomes the exit code, so a failure in either
    // dialect fails the run.
    for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
        TestCliTimecard test(dialect);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "test_cli_timecard.moc"
