// The personnel tab over 50,000 stored persons against the same window over an empty personnel
// table, in one run: the time to bring the tab to front until the persons are listed and
// painted, and the longest time the UI thread stays blocked meanwhile, while the grid is
// scrolled from top to bottom, while a search lists everybody again and while the grid is
// sorted by name, and the time until the grid lists the persons in that order.
#include "BenchTicks.h"
#include "BenchWindow.h"
#include "RecordingPrompter.h"
#include "app/DatabaseConnection.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/SchemaUpgrade.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonnelArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

using namespace tavrel;

namespace {

// Count of persons stored in the full folder; main fails the run unless the tab lists exactly this
// many, both after showing and after sorting.
constexpr int kPersons = 50000;
// The scroll stage ends after 400 page steps, or sooner if the grid reaches its bottom with
// nothing left to fetch.
constexpr int kScrollSteps = 400;
// 5 * 60 * 1000 = 300,000 ms (five minutes), passed as the limit to every MeasureTicks call.
constexpr qint64 kLimitMs = 5 * 60 * 1000;
const QSize kScreen(1280, 1024);

// Persons written straight into the table, one transaction, as a large backup would leave them.
bool StorePersons(const QString& folder, int count, QString& error) {
    // Opens the database that the folder's own system settings name. The schema is then prepared
    // so that Userinfo exists before the first insert.
    auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
    if (!opened.ok()) {
        error = opened.error;
        return false;
    }
    app::PrepareSchema(*opened.connection);
    QSqlDatabase db = opened.connection->database();
    // All inserts share one transaction and are committed together by the final commit.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Cardnum, Name, Sex, Deptid, "
                                  "Groupid, MgFlag, UserFlag, Duty, Telephone, Address) VALUES "
                                  "(?, ?, ?, ?, 1, 1, ?, 0, ?, ?, ?)"));
    // With a count of 0 the loop is skipped, so the empty folder gets only the schema. Example for
    // n = 50: Userid "50", Cardnum "1000050", Name "Person 50", the second sex value (n is even),
    // MgFlag 3 (50 % 50 == 0) and Address "Street 50".
    for (int n = 1; n <= count; ++n) {
        insert.addBindValue(QString::number(n));
        insert.addBindValue(QString::number(1000000 + n));
        insert.addBindValue(QStringLiteral("Person %1").arg(n));
        insert.addBindValue(n % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        // One person in fifty gets 3, every other person 1.
        insert.addBindValue(n % 50 ? 1 : 3);
        insert.addBindValue(QStringLiteral("Clerk"));
        insert.addBindValue(QStringLiteral("555-%1").arg(n));
        insert.addBindValue(QStringLiteral("Street %1").arg(n % 300));
        if (!insert.exec()) {
            error = insert.lastError().text();
            return false;
        }
    }
    return db.commit();
}

// Millisecond figures of one run. The *GapMs fields take a stage's longestMs and the others its
// elapsedMs. listed and sorted are the model's person counts after showing and after sorting.
struct Figures {
    double showMs = 0;
    double showGapMs = 0;
    double searchMs = 0;
    double sortGapMs = 0;
    double scrollGapMs = 0;
    double searchGapMs = 0;
    double sortMs = 0;
    int listed = 0;
    int sorted = 0;
};

// Starts the program over the folder and shows the main window. It then runs the stages in a fixed
// order (show the tab, scroll, search, sort), and each stage begins in the state the previous one
// left. It returns false only when the program starts without a database or the window is not
// exposed.
bool Measure(const QString& folder, Figures& figures, QTextStream& out) {
    test::RecordingPrompter prompter;
    auto context = ui::StartProgram(folder, kScreen, prompter);
    if (!context->database) {
        out << "the program started without its database\n";
        return false;
    }
    ui::TFrmMain window(*context, prompter);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        out << "the main window was not shown\n";
        return false;
    }
    ui::PersonnelArea& area = window.personnelArea();
    QTableView* grid = area.grid();

    // From the click on the tab until the persons are listed and painted.
    bool shown = false;
    // The shown flag keeps the done-condition false until the tab switch has actually been issued.
    const bench::Gaps showing = bench::MeasureTicks(
        [&] {
            window.ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
            shown = true;
        },
        [&] {
            if (!shown || area.listing())
                return false;
            // repaint() paints the viewport at once rather than scheduling a paint, so the
            // painting falls inside the measured time.
            grid->viewport()->repaint();
            return true;
        },
        kLimitMs);
    figures.showMs = showing.elapsedMs;
    figures.showGapMs = showing.longestMs;
    // Read after listing has ended. In the full run, main requires this to equal kPersons.
    figures.listed = area.model().personCount();

    // Down the grid a page at a time, the pages fetched as the bottom comes near.
    QScrollBar* bar = grid->verticalScrollBar();
    int steps = 0;
    // Scrolling is driven by a 2 ms timer instead of a loop, so the event loop runs between steps
    // and the UI thread's gaps can be observed.
    QTimer scroller;
    scroller.setInterval(2);
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + bar->pageStep());
        ++steps;
    });
    const bench::Gaps scrolling =
        bench::MeasureTicks([&] { scroller.start(); },
                            [&] {
                                // Reaching the maximum alone is not enough, since fetching more
                                // rows raises it. The stage also requires that the model has
                                // nothing more to fetch for the root index.
                                return steps >= kScrollSteps || (bar->value() == bar->maximum() &&
                                                                 !area.model().canFetchMore({}));
                            },
                            kLimitMs);
    // Stopped here so the scroll does not keep moving during the search stage.
    scroller.stop();
    figures.scrollGapMs = scrolling.longestMs;

    // The search is started through the ribbon button named S_SearchU.
    QToolButton* search = window.ribbon().button(QStringLiteral("S_SearchU"));
    bool searched = false;
    const bench::Gaps searching = bench::MeasureTicks(
        [&] {
            search->click();
            searched = true;
        },
        [&] { return searched && !area.listing(); }, kLimitMs);
    figures.searchMs = searching.elapsedMs;
    figures.searchGapMs = searching.longestMs;
    // The done-condition holds at once, so this stage times the sortByColumn call itself. The
    // listing in the new order is timed by the next stage, and sortMs adds the two.
    const bench::Gaps sorting = bench::MeasureTicks(
        [&] { grid->sortByColumn(ui::PersonGridModel::NameColumn, Qt::DescendingOrder); },
        [] { return true; }, kLimitMs);
    figures.sortGapMs = sorting.longestMs;
    const bench::Gaps ordering =
        bench::MeasureTicks([] {}, [&] { return !area.listing(); }, kLimitMs);
    figures.sortMs = sorting.elapsedMs + ordering.elapsedMs;
    figures.sorted = area.model().personCount();
    prompter.answer = true;
    window.close();
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::PrepareWindowBench();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    // Each run gets its own program folder under a separate temporary directory.
    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    const QString emptyFolder = app::ResolveProgramFolder(emptyHome.path());
    const QString fullFolder = app::ResolveProgramFolder(fullHome.path());
    QString error;
    // The empty folder is stored first. If it fails, the full one is never filled, and error holds
    // the failing call's message.
    if (!StorePersons(emptyFolder, 0, error) || !StorePersons(fullFolder, kPersons, error)) {
        out << "cannot store the persons: " << error << "\n";
        return 1;
    }
    Figures empty;
    Figures full;
    // Both runs happen in the same process, the empty one first.
    if (!Measure(emptyFolder, empty, out) || !Measure(fullFolder, full, out))
        return 1;
    // Only the full run is checked, since the empty folder lists nobody.
    if (full.listed != kPersons || full.sorted != kPersons) {
        out << "the tab listed " << full.listed << " persons, " << full.sorted << " once sorted\n";
        return 1;
    }
    const auto line = [&](const char* what, double emptyMs, double fullMs) {
        out << what << ": empty " << QString::number(emptyMs, 'f', 1) << " ms, " << kPersons
            << " persons " << QString::number(fullMs, 'f', 1) << " ms, ratio "
            << QString::number(fullMs / std::max(emptyMs, 0.001), 'f', 2) << "\n";
    };
    line("show the tab, listed   ", empty.showMs, full.showMs);
    line("longest gap, showing   ", empty.showGapMs, full.showGapMs);
    line("search, listed         ", empty.searchMs, full.searchMs);
    line("longest gap, scrolling ", empty.scrollGapMs, full.scrollGapMs);
    line("longest gap, search    ", empty.searchGapMs, full.searchGapMs);
    line("longest gap, sort      ", empty.sortGapMs, full.sortGapMs);
    line("sort, listed           ", empty.sortMs, full.sortMs);
    return 0;
}
