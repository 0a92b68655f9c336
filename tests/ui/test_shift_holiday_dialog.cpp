// The shift and holiday dialog over a real database on SQLite and on PostgreSQL, driven through
// its fields and buttons: what it adds, changes and deletes is what the store then holds, a
// refusal is said in the dialog and changes nothing, and both pages are pictured in both
// languages within the smallest screen the program is made for.
#include "../app/PostgresCluster.h"
#include "DialogFixture.h"
#include "RecordingPrompter.h"
#include "app/LanguageTexts.h"
#include "app/SchemaUpgrade.h"
#include "audit/AuditTrail.h"
#include "personnel/DepartmentTree.h"
#include "timecard/HolidayPage.h"
#include "timecard/HolidayStore.h"
#include "timecard/ShiftHolidayDialog.h"
#include "timecard/ShiftPage.h"
#include "timecard/ShiftStore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

using namespace tavrel;
using timecard::Shift;

namespace {

// Drives the shift and holiday dialog through its fields and buttons and checks the store
// afterwards. ShownDialog prepares the schema and shows the dialog, and a RecordingPrompter
// answers its questions. Each test sets fields through named controls and FillShift, picks rows
// with PickRow and clicks buttons. It then compares the dialog's lists and problem labels with
// LoadShifts, LoadHolidays and LoadAudit, each flattened to strings by Listed. A refusal must show
// its text, leave the store as it was and write no audit row.
const QSize kSmallestScreen(1024, 768);

// A shift as the store gives it back, without its id: name, start, end, graces, days.
QString Described(const Shift& shift) {
    // For example, Day from 08:30 to 17:30 with graces 0 and 15 on days 1, 2, 4 and 6 reads "Day
    // 08:30-17:30 0/15 1246".
    return QStringLiteral("%1 %2-%3 %4/%5 %6")
        .arg(shift.name, timecard::ClockText(shift.start), timecard::ClockText(shift.end))
        .arg(shift.lateGrace)
        .arg(shift.earlyGrace)
        .arg(timecard::WorkDaysText(shift.workDays));
}

// Each of what the store read described, or "not read".
template <typename Rows, typename Describe>
QStringList Listed(const std::optional<Rows>& rows, Describe describe) {
    // A failed read becomes one "not read" line, so the compare fails showing it rather than
    // stopping on an empty optional.
    if (!rows)
        return {QStringLiteral("not read")};
    QStringList described;
    for (const auto& row : *rows)
        described << describe(row);
    return described;
}

QStringList StoredShifts(const app::DatabaseConnection& db) {
    return Listed(timecard::LoadShifts(db), Described);
}

QStringList StoredHolidays(const app::DatabaseConnection& db) {
    return Listed(timecard::LoadHolidays(db), [](const timecard::Holiday& holiday) {
        return holiday.date.toString(Qt::ISODate) + u' ' + holiday.name;
    });
}

QStringList AuditOperations(const app::DatabaseConnection& db) {
    return Listed(audit::LoadAudit(db), [](const audit::AuditEntry& entry) {
        return entry.operation + u' ' + entry.result;
    });
}

// The texts of a list's column, top to bottom.
QStringList Column(QTableWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << (list->item(row, column) ? list->item(row, column)->text() : QString());
    return texts;
}

// Clicks the middle of the row's first cell as a user would, so the dialog's own reaction to the
// current row fills the fields.
void PickRow(QTableWidget* list, int row) {
    QVERIFY(row < list->rowCount());
    const QRect at = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QCOMPARE(list->currentRow(), row);
}

// Fills the shift page's fields: hours as "HH:MM", days as the ISO digits to check.
void FillShift(QWidget* dialog, const QString& name, const QString& start, const QString& end,
               int late, int early, const QString& days) {
    test::SetText(dialog, "E_Name", name);
    test::Control<QTimeEdit>(dialog, "T_Start")->setTime(QTime::fromString(start, u"HH:mm"));
    test::Control<QTimeEdit>(dialog, "T_End")->setTime(QTime::fromString(end, u"HH:mm"));
    test::Control<QSpinBox>(dialog, "E_LateGrace")->setValue(late);
    test::Control<QSpinBox>(dialog, "E_EarlyGrace")->setValue(early);
    // The digits 1 to 7 name the boxes CB1 to CB7; "12345" checks CB1 to CB5 and clears CB6 and
    // CB7.
    for (int day = 1; day <= 7; ++day) {
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("CB%1").arg(day));
        QVERIFY(box);
        // Clicked, as a user does, where it is not as wanted.
        if (box->isChecked() != days.contains(QChar(u'0' + day)))
            QTest::mouseClick(box, Qt::LeftButton, {},
                              QPoint(box->height() / 2, box->height() / 2));
        QCOMPARE(box->isChecked(), days.contains(QChar(u'0' + day)));
    }
}

// Lets ShownDialog prepare the schema in its initializer list, before the dialog is constructed
// over the database.
const app::DatabaseConnection& Prepared(const app::DatabaseConnection& db) {
    app::PrepareSchema(db);
    return db;
}

// The dialog shown over a database with the program's tables, its questions answered by a
// recorder.
struct ShownDialog {
    // Declared before the dialog, so it is constructed first and destroyed after the dialog that
    // asks it questions.
    test::RecordingPrompter prompter;
    ui::ShiftHolidayDialog dialog;
    explicit ShownDialog(const app::DatabaseConnection& db) : dialog(Prepared(db), prompter) {
        dialog.show();
    }
};

// Empty while no refusal is shown.
QString Problem(QWidget* dialog, const char* label) {
    return test::Control<QLabel>(dialog, label)->text();
}

} // namespace

class TestShiftHolidayDialog : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void shiftsThroughTheDialog_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    // Add, change and delete as the store then holds them; a duplicate name, an empty name and
    // a shift without work days are refused in the dialog with nothing changed.
    void shiftsThroughTheDialog() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        ShownDialog shown(*db);
        ui::ShiftHolidayDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = test::Control<QTableWidget>(&dialog, "G_Shifts");
        auto* change = test::Control<QPushButton>(&dialog, "S_ChangeShift");
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(!change->isEnabled());

        FillShift(&dialog, QStringLiteral("Night"), QStringLiteral("22:00"),
                  QStringLiteral("06:00"), 5, 10, QStringLiteral("12345"));
        test::Click(&dialog, "S_AddShift");
        FillShift(&dialog, QStringLiteral("Day"), QStringLiteral("08:30"), QStringLiteral("17:30"),
                  0, 15, QStringLiteral("1246"));
        test::Click(&dialog, "S_AddShift");
        // Night was added first but is stored and listed after Day, and the days column shows
        // weekday names rather than digits.
        const QStringList added{QStringLiteral("Day 08:30-17:30 0/15 1246"),
                                QStringLiteral("Night 22:00-06:00 5/10 12345")};
        QCOMPARE(StoredShifts(*db), added);
        QCOMPARE(Column(list, ui::ShiftPage::NameColumn), (QStringList{"Day", "Night"}));
        QCOMPARE(Column(list, ui::ShiftPage::DaysColumn),
                 (QStringList{"一 二 四 六", "一 二 三 四 五"}));
        QCOMPARE(Problem(&dialog, "L_ShiftProblem"), QString());

        // Picking a row shows it in the fields; a change is stored under the same id.
        const int dayId = timecard::LoadShifts(*db)->front().id;
        PickRow(list, 1);
        QCOMPARE(test::Control<QLineEdit>(&dialog, "E_Name")->text(), QStringLiteral("Night"));
        QCOMPARE(test::Control<QSpinBox>(&dialog, "E_EarlyGrace")->value(), 10);
        // CB6 is off because Night works 12345.
        QVERIFY(!test::Control<QCheckBox>(&dialog, "CB6")->isChecked());
        PickRow(list, 0);
        FillShift(&dialog, QStringLiteral("Early"), QStringLiteral("07:00"),
                  QStringLiteral("15:00"), 3, 0, QStringLiteral("67"));
        test::Click(&dialog, "S_ChangeShift");
        const QStringList changed{QStringLiteral("Early 07:00-15:00 3/0 67"), added[1]};
        QCOMPARE(StoredShifts(*db), changed);
        QCOMPARE(timecard::LoadShifts(*db)->front().id, dayId);

        // Refusals: the store's for a name taken, the dialog's for values it cannot store.
        struct Refusal {
            QString name;
            QString days;
            const char* button;
            QString said;
        };
        // Each refusal starts from the row of Early. "Night" is taken, both as a change and as an
        // addition. A name of spaces only is refused like an empty one, and no day checked is
        // refused.
        const Refusal refusals[] = {
            {QStringLiteral("Night"), QStringLiteral("1"), "S_ChangeShift",
             QStringLiteral("已有名为“Night”的班次！")},
            {QStringLiteral("Night"), QStringLiteral("1"), "S_AddShift",
             QStringLiteral("已有名为“Night”的班次！")},
            {QStringLiteral("   "), QStringLiteral("1"), "S_AddShift",
             QStringLiteral("班次名称须为1到50个字符，不含制表符或换行！")},
            {QStringLiteral("No days"), QString(), "S_AddShift",
             QStringLiteral("请至少选择一个工作日！")},
        };
        // Counted before, so the check after the loop proves that refusals wrote no audit rows.
        const qsizetype auditBefore = AuditOperations(*db).size();
        for (const Refusal& refusal : refusals) {
            PickRow(list, 0);
            FillShift(&dialog, refusal.name, QStringLiteral("09:00"), QStringLiteral("18:00"), 0, 0,
                      refusal.days);
            test::Click(&dialog, refusal.button);
            QCOMPARE(Problem(&dialog, "L_ShiftProblem"), refusal.said);
            QCOMPARE(StoredShifts(*db), changed);
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(AuditOperations(*db).size(), auditBefore);

        // Deleting takes the shift and whoever was given it, after asking.
        const auto tree = personnel::LoadDepartmentTree(*db);
        QVERIFY(tree && tree->defaultDepartment());
        // Early is given to the top department, so the delete can be seen to take that assignment
        // too.
        QVERIFY(timecard::AssignShift(*db, QStringLiteral("Early"), tree->defaultDepartment(), {})
                    .ok());
        PickRow(list, 0);
        test::Click(&dialog, "S_DelShift");
        // The prompter's answer at this point lets the delete go ahead.
        QCOMPARE(shown.prompter.asked,
                 QStringList{QStringLiteral("confirm:ok:确定要删除班次“Early”吗？分配了它的部门和"
                                            "人员将不再有这个班次。")});
        QCOMPARE(StoredShifts(*db), QStringList{added[1]});
        QVERIFY(timecard::LoadAssignments(*db)->departments.isEmpty());
        QCOMPARE(Column(list, ui::ShiftPage::NameColumn), QStringList{"Night"});
        QCOMPARE(Problem(&dialog, "L_ShiftProblem"), QString());
        // Answered no: nothing is deleted.
        shown.prompter.answer = false;
        PickRow(list, 0);
        test::Click(&dialog, "S_DelShift");
        QCOMPARE(StoredShifts(*db), QStringList{added[1]});

        // Each change that landed left its row in the audit trail.
        const QStringList trail = AuditOperations(*db);
        // Each audit row reads as operation and result joined by a space.
        for (const char* operation : {"shift add Night done", "shift add Day done",
                                      "shift change Early done", "shift delete Early done"})
            QVERIFY2(trail.contains(QString::fromLatin1(operation)), qPrintable(trail.join(u'\n')));
    }

    void holidaysThroughTheDialog_data() { shiftsThroughTheDialog_data(); }
    // Holidays in date order as stored; a date that is a holiday already is refused with the
    // stored name kept; the one picked is deleted.
    void holidaysThroughTheDialog() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        ShownDialog shown(*db);
        ui::ShiftHolidayDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.pages().setCurrentWidget(&dialog.holidayPage());
        auto* list = test::Control<QTableWidget>(&dialog, "G_Holidays");
        auto* date = test::Control<QDateEdit>(&dialog, "D_Date");
        QVERIFY(!test::Control<QPushButton>(&dialog, "S_DelHoliday")->isEnabled());

        const auto add = [&](const QDate& day, const QString& name) {
            date->setDate(day);
            test::SetText(&dialog, "E_HolidayName", name);
            test::Click(&dialog, "S_AddHoliday");
        };
        // New Year is added before Christmas; both the store and the list are in date order.
        add(QDate(2025, 1, 1), QStringLiteral("New Year"));
        add(QDate(2024, 12, 25), QStringLiteral("Christmas"));
        const QStringList stored{QStringLiteral("2024-12-25 Christmas"),
                                 QStringLiteral("2025-01-01 New Year")};
        QCOMPARE(StoredHolidays(*db), stored);
        QCOMPARE(Column(list, ui::HolidayPage::DateColumn),
                 (QStringList{"2024-12-25", "2025-01-01"}));

        // A date that is already a holiday is refused, and the stored "New Year" is kept.
        add(QDate(2025, 1, 1), QStringLiteral("Again"));
        QCOMPARE(Problem(&dialog, "L_HolidayProblem"), QStringLiteral("2025-01-01 已是假日！"));
        QCOMPARE(StoredHolidays(*db), stored);

        // Picking the row fills the date and the name, and the delete takes the row picked.
        PickRow(list, 1);
        QCOMPARE(date->date(), QDate(2025, 1, 1));
        QCOMPARE(test::Control<QLineEdit>(&dialog, "E_HolidayName")->text(),
                 QStringLiteral("New Year"));
        test::Click(&dialog, "S_DelHoliday");
        QCOMPARE(StoredHolidays(*db), QStringList{stored[0]});
        QCOMPARE(Column(list, ui::HolidayPage::NameColumn), QStringList{"Christmas"});
        QCOMPARE(Problem(&dialog, "L_HolidayProblem"), QString());
        const QStringList trail = AuditOperations(*db);
        QVERIFY2(trail.contains(QStringLiteral("holiday delete 2025-01-01 done")),
                 qPrintable(trail.join(u'\n')));
    }

    void bothPagesInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("days");
        QTest::newRow("Chinese") << QStringLiteral("Chinese") << QStringLiteral("班次与假日")
                                 << QStringList{"班次", "假日"}
                                 << QStringLiteral("已有名为“Day”的班次！")
                                 << QStringLiteral("一 二 三 四 五");
        QTest::newRow("English") << QStringLiteral("English")
                                 << QStringLiteral("Shifts and Holidays")
                                 << QStringList{"Shifts", "Holidays"}
                                 << QStringLiteral("A shift named \"Day\" exists already!")
                                 << QStringLiteral("Mon Tue Wed Thu Fri");
    }
    // Each page pictured with a shift or holiday listed and a refusal shown: the captions of
    // the language, nothing cut, and the dialog within 1024x768.
    void bothPagesInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QStringList, tabs);
        QFETCH(QString, refusal);
        QFETCH(QString, days);
        // The Chinese row uses the built-in texts; only the English row loads the ini. The guard
        // restores the built-in texts afterwards.
        const test::BuiltInLanguageGuard restore;
        if (language == QLatin1String("English")) {
            const auto loaded =
                app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
            QVERIFY2(loaded.texts, qPrintable(loaded.error));
            app::SetActiveLanguage(loaded.texts);
        }
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        // A Monday-to-Friday shift, so its days column reads as the row's "days" text.
        QVERIFY(timecard::AddShift(*folder.db(), {0, QStringLiteral("Day"), 8 * 60, 17 * 60, 5, 5,
                                                  timecard::kMondayToFriday})
                    .ok());
        QVERIFY(
            timecard::AddHoliday(*folder.db(), {QDate(2025, 5, 1), QStringLiteral("Labour")}).ok());
        ShownDialog shown(*folder.db());
        ui::ShiftHolidayDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE((QStringList{dialog.pages().tabText(0), dialog.pages().tabText(1)}), tabs);
        // The dialog must fit 1024x768.
        QVERIFY(dialog.width() <= kSmallestScreen.width() &&
                dialog.height() <= kSmallestScreen.height());

        auto* shifts = test::Control<QTableWidget>(&dialog, "G_Shifts");
        QCOMPARE(Column(shifts, ui::ShiftPage::DaysColumn), QStringList{days});
        // Adding the picked Day again raises the duplicate refusal, which the picture then shows.
        // Change stays on because a row is picked.
        PickRow(shifts, 0);
        test::Click(&dialog, "S_AddShift");
        QCOMPARE(Problem(&dialog, "L_ShiftProblem"), refusal);
        QVERIFY(test::Control<QPushButton>(&dialog, "S_ChangeShift")->isEnabled());
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("dialog-shifts-") + language));

        dialog.pages().setCurrentIndex(1);
        auto* holidays = test::Control<QTableWidget>(&dialog, "G_Holidays");
        QVERIFY(holidays->isVisible());
        QCOMPARE(Column(holidays, ui::HolidayPage::NameColumn), QStringList{"Labour"});
        PickRow(holidays, 0);
        QVERIFY(test::Control<QPushButton>(&dialog, "S_DelHoliday")->isEnabled());
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("dialog-holidays-") + language));
    }
};

QTEST_MAIN(TestShiftHolidayDialog)
#include "test_shift_holiday_dialog.moc"
