// The attendance reports' tab of the real window, driven through its ribbon buttons, on a
// program folder that tavrel-cli processes filled with departments, persons, shifts and a
// holiday, once on SQLite and once on PostgreSQL: the grid shows the lines tavrel-cli
// reports, a long report stops while the window keeps answering, the export writes what
// tavrel-cli writes, and the charts count the day's first punches and the share present.
// Pictures of the tab and both charts in both languages at 1024x768.
#include "../cli/CliProcess.h"
#include "DialectFolder.h"
#include "WindowSession.h"
#include "WorkbookParts.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "timecard/ReportCharts.h"
#include "timecard/ShiftHolidayDialog.h"
#include "timecard/TimecardArea.h"
#include "timecard/TimecardFields.h"
#include "timecard/TimecardGridModel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace tavrel;

namespace {

// The window size for every session and screenshot. Each ribbon group must fit within its width.
const QSize kSmallScreen(1024, 768);
// The limit for each tavrel-cli process, then for each report or export to signal its end.
constexpr int kCliTimeoutMs = 120000;
constexpr int kReportTimeoutMs = 60000;
// Used only by the stop case. The report there covers these persons plus the three of kPersons,
// hence a progress maximum of 1003.
constexpr int kManyPersons = 1000; // five batches
constexpr int kDialogPollMs = 20;
// Monday 4 to Saturday 9 March. It holds the holiday on Friday the 8th and Hal's punchless
// Thursday the 7th.
const QDate kWeekFrom(2024, 3, 4); // a Monday
const QDate kWeekTo(2024, 3, 9);

// Departments below the top-level one (1): Works (2), and Yard (3) below it, with the night
// shift of its own.
constexpr const char* kPersons[][3] = {
    {"5", "Eve", nullptr}, // no shift
    {"8", "Hal", "2"},     // the day shift, 08:00-17:00, graces 5 and 10
    {"9", "Ida", "3"},     // the night shift, 22:00-06:00
};
// Each row is a person number and a punch time, inserted as check type 'I'. Ida's 05:30 on the 5th
// closes the Monday's night shift, and Eve's two punches fall on a day when she has no shift.
constexpr const char* kPunches[][2] = {
    {"8", "2024-03-04 08:05:00"}, {"8", "2024-03-04 16:50:00"}, // the graces exactly
    {"8", "2024-03-05 08:06:00"}, {"8", "2024-03-05 16:49:00"}, // late and early
    {"8", "2024-03-06 08:00:00"},                               // one punch; then absent
    {"9", "2024-03-04 22:10:00"}, {"9", "2024-03-05 05:30:00"}, // the Monday's night, late
    {"5", "2024-03-04 11:00:00"}, {"5", "2024-03-04 13:30:00"},
};

// Only the first worksheet's XML is compared for spreadsheets, not the whole workbook file.
QString xlsxSheet(const QString& workbook) {
    return QString::fromUtf8(test::WorkbookPart(workbook, "xl/worksheets/sheet1.xml"));
}

// Yields an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets a report go on when the test is done with it, whatever the test's outcome.
struct Release {
    QSemaphore& semaphore;
    // Releases one permit on scope exit, so a report held in the batch observer is freed even when
    // a failed check returns early.
    ~Release() { semaphore.release(); }
};

} // namespace

// One object per SQL dialect. main runs every slot once for each.
class TestTimecardTab : public QObject {
    Q_OBJECT

public:
    explicit TestTimecardTab(app::SqlDialect dialect) : m_dialect(dialect) {}

private:
    app::SqlDialect m_dialect;
    test::TestDatabases m_databases;
    QTemporaryDir m_home;
    QString m_folder;

    test::CliResult cli(const QStringList& arguments) const {
        return test::RunCliIn(m_folder, arguments, kCliTimeoutMs);
    }
    void ok(const QStringList& arguments) const {
        const test::CliResult result = cli(arguments);
        QVERIFY2(result.exitCode == 0,
                 qPrintable(arguments.join(u' ') + QStringLiteral(": ") + result.err));
    }
    // Opens the database named by the folder's settings and runs the prepared statement once per
    // row, binding that row's values in order. All rows share one transaction. The first failing
    // exec logs the driver error and returns false without committing.
    bool store(const QString& statement, const QList<QStringList>& rows) const {
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        if (!opened.ok())
            return false;
        QSqlDatabase db = opened.connection->database();
        QSqlQuery query(db);
        if (!db.transaction() || !query.prepare(statement))
            return false;
        for (const QStringList& values : rows) {
            for (const QString& value : values)
                query.addBindValue(value);
            if (!query.exec()) {
                qWarning() << query.lastError().text();
                return false;
            }
        }
        return db.commit();
    }

    // Chinese is taken as the window's starting language, so only other names are switched to. The
    // posted layout requests are flushed after selecting the timecard tab, so that geometry checks
    // see settled sizes.
    std::unique_ptr<test::Session> start(const QString& language = QStringLiteral("Chinese")) {
        auto session = std::make_unique<test::Session>(m_folder, kSmallScreen);
        if (language != QLatin1String("Chinese"))
            session->window->changeLanguage(language);
        session->window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::TimecardTab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return session;
    }
    static ui::TimecardArea& area(const test::Session& session) {
        return session.window->timecardArea();
    }
    // Sets the fields and clicks T_Report; the outcome once the report has ended, -1 when it
    // did not end in time.
    static int report(const test::Session& session, const QDate& from, const QDate& to,
                      std::optional<int> dept = std::nullopt, int kind = 0) {
        // No department selects index 0, the whole company. Otherwise the entry is found by its
        // department id; an id not in the list gives index -1 and clears the choice.
        ui::TimecardFields& fields = area(session).fields();
        fields.fromEdit()->setDate(from);
        fields.toEdit()->setDate(to);
        QComboBox* departments = fields.departmentList();
        departments->setCurrentIndex(dept ? departments->findData(*dept) : 0);
        fields.kindList()->setCurrentIndex(kind);
        // The spy exists before the click, so a report that ends at once is still caught.
        QSignalSpy finished(&area(session), &ui::TimecardArea::reportFinished);
        session.button("T_Report")->click();
        if (!finished.wait(kReportTimeoutMs))
            return -1;
        // The first argument of the first reportFinished, a ReportEnd value.
        return finished.first().first().toInt();
    }
    // Reads each cell's UserRole value, the report's own word, rather than the display text, which
    // follows the window's language. The tab-joined lines are then comparable with tavrel-cli's
    // output.
    static QStringList gridLines(const test::Session& session) {
        const ui::TimecardGridModel& model = area(session).model();
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < model.columnCount(); ++column)
                fields << model.index(row, column).data(Qt::UserRole).toString();
            lines << fields.join(u'\t');
        }
        return lines;
    }

private slots:
    // Departments are made in order, so Works gets id 2 and Yard id 3 beneath it, as the later
    // --parent, --dept and assign arguments rely on. English.ini is copied into the folder for
    // changeLanguage. Eve stays in the top-level department with no shift.
    void initTestCase() {
        TAVREL_REQUIRE_DIALECT(m_databases, m_dialect);
        m_folder = app::ResolveProgramFolder(m_home.path());
        QString error;
        QVERIFY2(!test::ConnectFolder(m_databases, m_dialect, m_folder, &error).isEmpty(),
                 qPrintable(error));
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                            m_folder + QStringLiteral("English.ini")));
        ok({"dept", "add", "--name", "Works"});
        ok({"dept", "add", "--name", "Yard", "--parent", "2"});
        for (const auto& person : kPersons) {
            ok({"person", "add", "--id", person[0], "--name", person[1]});
            if (person[2])
                ok({"dept", "move", "--id", person[0], "--dept", person[2]});
        }
        ok({"shift", "add", "--name", "Day", "--start", "08:00", "--end", "17:00", "--late-grace",
            "5", "--early-grace", "10"});
        ok({"shift", "add", "--name", "Night", "--start", "22:00", "--end", "06:00"});
        ok({"shift", "assign", "--name", "Day", "--dept", "2"});
        ok({"shift", "assign", "--name", "Night", "--dept", "3"});
        ok({"holiday", "add", "--date", "2024-03-08"});
        QList<QStringList> punches;
        for (const auto& punch : kPunches)
            punches << QStringList{QString::fromLatin1(punch[0]), QString::fromLatin1(punch[1])};
        // Punches go straight into Checkinout through store, all in one transaction.
        QVERIFY(store(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType) "
                                     "VALUES (?, ?, 'I')"),
                      punches));
    }

    // The grid's lines are tavrel-cli's for the same range, department and kind.
    void reportMatchesCli_data() {
        // Hal on the 5th, 08:06 to 16:49: 8:43 worked, 6 minutes late and 11 early, both past the
        // graces of 5 and 10. On the 4th, 08:05 to 16:50 gives 0 and 0, so a gap equal to the
        // grace counts as none. The summary's 17:28 is 8:45 plus 8:43.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("dept"); // 0: the whole company
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("lines"); // some lines the grid must hold
        const QStringList week{"report", "timecard", "--from", "2024-03-04", "--to", "2024-03-09"};
        QTest::newRow("time card, whole company")
            << kWeekFrom << kWeekTo << 0 << 0 << week
            << QStringList{"8\tHal\tWorks\t2024-03-05\tDay\t08:06:00\t16:49:00\t8:43\t6\t11\t"
                           "late,early",
                           "8\tHal\tWorks\t2024-03-07\tDay\t\t\t\t\t\tabsent",
                           "9\tIda\tYard\t2024-03-04\tNight\t22:10:00\t05:30:00\t7:20\t10\t30\t"
                           "late,early",
                           "9\tIda\tYard\t2024-03-08\tNight\t\t\t\t\t\toff"};
        QTest::newRow("time card, Works and below")
            << kWeekFrom << kWeekTo << 2 << 0 << week + QStringList{"--dept", "2"}
            << QStringList{"8\tHal\tWorks\t2024-03-04\tDay\t08:05:00\t16:50:00\t8:45\t0\t0\t"
                           "present"};
        QTest::newRow("summary, March")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 0 << 1
            << QStringList{"report", "summary", "--month", "2024-03"}
            << QStringList{"8\tHal\tWorks\t20\t2\t17\t1\t6\t1\t11\t1\t17:28"};
    }
    void reportMatchesCli() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, dept);
        QFETCH(int, kind);
        QFETCH(QStringList, command);
        QFETCH(QStringList, lines);
        // The expected lines come from tavrel-cli on the same folder; it must succeed before the
        // window is tried.
        const test::CliResult expected = cli(command);
        QVERIFY2(expected.exitCode == 0, qPrintable(expected.err));
        const auto session = start();
        QCOMPARE(report(*session, from, to, dept ? std::optional<int>(dept) : std::nullopt, kind),
                 int(ui::ReportEnd::Done));
        const QStringList shown = gridLines(*session);
        // The grid must equal every cli line but the first.
        QCOMPARE(shown, expected.lines().mid(1));
        for (const QString& line : lines)
            QVERIFY2(shown.contains(line), qPrintable(line));
        // Eve, in the top-level department, may appear only in whole-company reports.
        QVERIFY(!shown.join(u'\n').contains(QStringLiteral("\tEve\t")) || dept == 0);
        // A report that ran to its end can be exported.
        QVERIFY(session->button("T_Export")->isEnabled());
    }

    // The export writes the file tavrel-cli writes, and replaces one only when allowed.
    void exportWritesFile_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("text") << QStringLiteral("txt");
        QTest::newRow("CSV") << QStringLiteral("csv");
        QTest::newRow("spreadsheet") << QStringLiteral("xlsx");
    }
    void exportWritesFile() {
        QFETCH(QString, format);
        // tavrel-cli writes the reference file, with --yes so a file from the other dialect's run
        // is replaced.
        const QString expectedFile = m_folder + QStringLiteral("cli.") + format;
        ok({"report", "timecard", "--from", "2024-03-04", "--to", "2024-03-09", "--format", format,
            "--output", expectedFile, "--yes"});
        const auto session = start();
        QCOMPARE(report(*session, kWeekFrom, kWeekTo), int(ui::ReportEnd::Done));
        // The chooser returns a name only when the offered filter lists this format, and an empty
        // string, like a cancel, otherwise. The file is expected in the program folder, so the
        // relative name is resolved there.
        area(*session).setSaveFileChooser([&](QWidget*, const QString&, const QString& filter) {
            return filter.contains(QStringLiteral("*.") + format)
                       ? QStringLiteral("window.") + format
                       : QString();
        });
        const QString written = m_folder + QStringLiteral("window.") + format;
        // Removed first so the first export is not asked about replacing.
        QFile::remove(written);
        const auto exportNow = [&] {
            QSignalSpy finished(&area(*session), &ui::TimecardArea::exportFinished);
            session->button("T_Export")->click();
            // exportFinished's argument tells whether the file was written.
            return finished.wait(kReportTimeoutMs) && finished.first().first().toBool();
        };
        QVERIFY(exportNow());
        if (format == QLatin1String("xlsx")) {
            const QString sheet = xlsxSheet(written);
            QVERIFY(sheet.contains(QStringLiteral("late,early")));
            QCOMPARE(sheet, xlsxSheet(expectedFile));
        } else {
            QCOMPARE(fileBytes(written), fileBytes(expectedFile));
        }
        // Asked before replacing: refused, the file stays as it was.
        QFile old(written);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Refusing the replace question: exactly one question, a "confirm:" one, no export left
        // running, and the file still reads "old". Accepting then replaces it.
        session->prompter.answer = false;
        session->prompter.asked.clear();
        session->button("T_Export")->click();
        QCOMPARE(session->prompter.asked.size(), 1);
        QVERIFY(session->prompter.asked.first().startsWith(QStringLiteral("confirm:")));
        QVERIFY(!area(*session).busy());
        QCOMPARE(fileBytes(written), QByteArray("old"));
        session->prompter.answer = true;
        QVERIFY(exportNow());
        QVERIFY(fileBytes(written) != QByteArray("old"));
    }

    // Both charts read back from their series, the tab and the charts pictured in both
    // languages, and the shift button there to be connected.
    void chartsAndLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shifts");
        QTest::addColumn<QString>("tab");
        QTest::newRow("Chinese") << QStringLiteral("Chinese") << QString::fromUtf8("班次与假日")
                                 << QString::fromUtf8("报表");
        QTest::newRow("English") << QStringLiteral("English")
                                 << QStringLiteral("Shifts and holidays")
                                 << QStringLiteral("Reports");
    }
    void chartsAndLanguages() {
        QFETCH(QString, language);
        QFETCH(QString, shifts);
        QFETCH(QString, tab);
        const auto session = start(language);
        ui::TFrmMain& window = *session->window;
        ui::TimecardArea& reports = area(*session);
        QCOMPARE(window.ribbon().tabs()->tabText(ui::Ribbon::TimecardTab), tab);
        QVERIFY(reports.isVisible());
        QCOMPARE(report(*session, kWeekFrom, kWeekTo), int(ui::ReportEnd::Done));
        const QString suffix =
            language == QLatin1String("Chinese") ? QStringLiteral("zh") : QStringLiteral("en");
        // Pictures are taken on the SQLite pass only.
        const bool pictures = m_dialect == app::SqlDialect::Sqlite;
        // Every group of the tab within the window's width, its commands whole.
        for (const char* name : {"TimecardQueryGroup", "TimecardExportGroup", "TimecardChartGroup",
                                 "TimecardShiftGroup"}) {
            QGroupBox* group = window.ribbon().group(QString::fromLatin1(name));
            QVERIFY2(group && group->isVisible(), name);
            // Each group's right edge, mapped into window coordinates, must not pass the window's
            // 1024-pixel width.
            QVERIFY2(group->mapTo(&window, QPoint(group->width(), 0)).x() <= window.width(), name);
        }
        QVERIFY(reports.grid()->isVisible());
        QCOMPARE(reports.grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 language == QLatin1String("Chinese") ? QString::fromUtf8("编号")
                                                      : QStringLiteral("Number"));
        // The day's state in the window's language; the files keep the report's word.
        const QStringList states{"late,early", "absent", "present"};
        const QStringList said = language == QLatin1String("Chinese")
                                     ? QStringList{"迟到、早退", "缺勤", "正常"}
                                     : QStringList{"Late, early", "Absent", "Present"};
        const ui::TimecardGridModel& model = reports.model();
        // For each state, some row must hold both the report's word as its UserRole value and the
        // localized text as its display value.
        for (qsizetype i = 0; i < states.size(); ++i) {
            bool shown = false;
            for (int row = 0; row < model.rowCount() && !shown; ++row) {
                const QModelIndex state = model.index(row, ui::TimecardGridModel::kStateColumn);
                shown = state.data(Qt::UserRole).toString() == states[i] &&
                        state.data().toString() == said[i];
            }
            QVERIFY2(shown, qPrintable(said[i]));
        }
        if (pictures)
            QVERIFY(session->screenshot(QStringLiteral("timecard-grid-") + suffix));

        // Arrivals on the Monday: the first punches at 08:05, 11:00 and the night's 22:10.
        reports.fields().dayEdit()->setDate(kWeekFrom);
        session->button("T_Arrivals")->click();
        QVERIFY(reports.arrivalsView()->isVisible());
        QChart* arrivals = reports.arrivalsView()->chart();
        QVERIFY(arrivals->title().contains(QStringLiteral("2024-03-04")));
        const auto* bars = qobject_cast<QBarSeries*>(arrivals->series().value(0));
        QVERIFY(bars && bars->barSets().size() == 1);
        const QBarSet* quarters = bars->barSets().first();
        // One bar set of kArrivalSlots bars. Slot i starts i * kArrivalSlotMinutes after midnight.
        // Only the day's first punch counts, so 08:05 and 22:10 must land in the slots starting
        // 08:00 and 22:00, and Eve's 13:30 adds nothing.
        QCOMPARE(quarters->count(), timecard::kArrivalSlots);
        auto* hours = qobject_cast<QCategoryAxis*>(arrivals->axes(Qt::Horizontal).value(0));
        QVERIFY(hours);
        QCOMPARE(hours->categoriesLabels().first(), QStringLiteral("00:00"));
        QCOMPARE(hours->categoriesLabels().last(), QStringLiteral("22:00"));
        QMap<QString, int> counted;
        for (int i = 0; i < quarters->count(); ++i)
            if (quarters->at(i) > 0)
                counted.insert(QTime(0, 0)
                                   .addSecs(i * timecard::kArrivalSlotMinutes * 60)
                                   .toString(QStringLiteral("HH:mm")),
                               int(quarters->at(i)));
        const QMap<QString, int> expectedArrivals{{QStringLiteral("08:00"), 1},
                                                  {QStringLiteral("11:00"), 1},
                                                  {QStringLiteral("22:00"), 1}};
        QCOMPARE(counted, expectedArrivals);
        if (pictures)
            QVERIFY(session->screenshot(QStringLiteral("timecard-arrivals-") + suffix));

        // The share present of the two expected (Hal and Ida) on the working days; the holiday
        // and the Saturday have nobody expected and no point.
        session->button("T_Presence")->click();
        QVERIFY(reports.presenceView()->isVisible());
        const auto* line =
            qobject_cast<QLineSeries*>(reports.presenceView()->chart()->series().value(0));
        QVERIFY(line);
        QList<QPair<QDate, double>> shares;
        for (const QPointF& point : line->points())
            shares.append({QDateTime::fromMSecsSinceEpoch(qint64(point.x())).date(), point.y()});
        const QList<QPair<QDate, double>> expectedShares{{QDate(2024, 3, 4), 100.0},
                                                         {QDate(2024, 3, 5), 50.0},
                                                         {QDate(2024, 3, 6), 0.0},
                                                         {QDate(2024, 3, 7), 0.0}};
        QCOMPARE(shares, expectedShares);
        if (pictures)
            QVERIFY(session->screenshot(QStringLiteral("timecard-presence-") + suffix));

        // The shift button is enabled, captioned whole, and asks for the shift dialog.
        QToolButton* shiftButton = session->button("T_Shifts");
        QVERIFY(shiftButton && shiftButton->isEnabled() && shiftButton->isVisible());
        // The caption may be split over lines, so newlines become spaces before comparing.
        QCOMPARE(shiftButton->text().replace(u'\n', u' '), shifts);
        QSignalSpy asked(&reports, &ui::TimecardArea::shiftsRequested);
        QString openedOn; // the dialog's page when it came up, closed at once
        // The click opens a modal dialog and does not return while it is open. This timer keeps
        // firing inside that modal loop, records the active dialog's current page and rejects it,
        // so the click returns.
        QTimer closer;
        closer.setInterval(kDialogPollMs);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* dialog =
                    qobject_cast<ui::ShiftHolidayDialog*>(QApplication::activeModalWidget())) {
                openedOn = dialog->pages().tabText(dialog->pages().currentIndex());
                dialog->reject();
            }
        });
        closer.start();
        shiftButton->click();
        closer.stop();
        QCOMPARE(asked.size(), 1);
        // The page title may carry a mnemonic ampersand, removed before comparing.
        QCOMPARE(openedOn.remove(u'&'), language == QLatin1String("Chinese")
                                            ? QString::fromUtf8("班次")
                                            : QStringLiteral("Shifts"));
    }

    // A report of many persons, held after its first batch: the grid lists the first chunk and
    // more when scrolled, the window answers the stop button and a page change meanwhile, and
    // the stopped report keeps what came.
    void stopLeavesWindowResponsive() {
        // Runs last of the slots, so these 1000 persons, ids 1000 to 1999 in department 1, enter
        // no earlier report.
        QList<QStringList> persons;
        for (int i = 0; i < kManyPersons; ++i)
            persons << QStringList{QString::number(1000 + i), QStringLiteral("P%1").arg(i)};
        QVERIFY(
            store(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES (?, ?, 1)"),
                  persons));
        const auto session = start();
        ui::TimecardArea& reports = area(*session);
        QSemaphore held;
        // Declared after the semaphore, so it is destroyed first and releases while the semaphore
        // still exists.
        const Release release{held};
        // When the handed count equals one batch, the report waits here for a permit, up to the
        // report timeout, while the test keeps driving the window.
        reports.setBatchObserver([&held](qsizetype handed) {
            if (handed == ui::kReportBatchPersons)
                held.tryAcquire(1, kReportTimeoutMs);
        });
        ui::TimecardFields& fields = reports.fields();
        fields.fromEdit()->setDate(QDate(2024, 3, 1));
        fields.toEdit()->setDate(QDate(2024, 3, 31));
        fields.departmentList()->setCurrentIndex(0);
        QSignalSpy finished(&reports, &ui::TimecardArea::reportFinished);
        session->button("T_Report")->click();
        // The first batch is in while the report waits: a chunk listed, the rest on demand.
        QTRY_VERIFY_WITH_TIMEOUT(reports.model().rowCount() > 0, kReportTimeoutMs);
        // Only one chunk is listed though a whole batch came, and more can be fetched. Progress
        // stands at one batch of 1003, and T_Report stays disabled while busy.
        QCOMPARE(reports.model().rowCount(), ui::TimecardGridModel::kChunkRows);
        QVERIFY(reports.busy());
        QVERIFY(reports.model().canFetchMore());
        QCOMPARE(reports.progressBar()->maximum(), kManyPersons + 3);
        QCOMPARE(reports.progressBar()->value(), ui::kReportBatchPersons);
        QVERIFY(!session->button("T_Report")->isEnabled());
        // Scrolling to the bottom lets the view fetch one more chunk.
        reports.grid()->scrollToBottom();
        QTRY_COMPARE_WITH_TIMEOUT(reports.model().rowCount(), 2 * ui::TimecardGridModel::kChunkRows,
                                  kReportTimeoutMs);
        QVERIFY(reports.stopButton()->isEnabled());
        // Stopping disables the stop button at once, but reportFinished only comes after the held
        // report is released.
        QTest::mouseClick(reports.stopButton(), Qt::LeftButton);
        QVERIFY(!reports.stopButton()->isEnabled());
        session->button("T_Presence")->click();
        QCOMPARE(reports.pages()->currentWidget(), reports.presenceView());
        QVERIFY(finished.isEmpty());
        // Released, the report notices the stop and ends as Stopped.
        held.release();
        QVERIFY(finished.wait(kReportTimeoutMs));
        QCOMPARE(finished.first().first().toInt(), int(ui::ReportEnd::Stopped));
        const auto table = reports.model().table();
        // It kept at least the first batch and fewer than all 1003 persons, and the count label
        // shows that number.
        QVERIFY(table->personCount() >= ui::kReportBatchPersons);
        QVERIFY(table->personCount() < kManyPersons + 3);
        QVERIFY(reports.countLabel()->text().contains(QString::number(table->personCount())));
        QVERIFY(session->button("T_Report")->isEnabled());
        // What a stopped report kept is not written out as the report of the month.
        QVERIFY(!session->button("T_Export")->isEnabled());
    }
};

// Runs the whole class twice on one application, SQLite first, then PostgreSQL. initTestCase's
// TAVREL_REQUIRE_DIALECT check governs the second pass, and the exit code is the sum of both runs'
// failures.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int failures = 0;
    for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
        TestTimecardTab test(dialect);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "test_timecard_tab.moc"
