// The records tab's work area: the lazy record grid over a real SQLite program folder, the
// date fields and export settings in the real ribbon, and exports run by a real command engine
// on its own thread, with the status bar's progress bar and stop button.
#include "../app/PostgresCluster.h"
#include "../records/RecordFixture.h"
#include "DialogFixture.h"
#include "RecordingPrompter.h"
#include "app/CommandEngine.h"
#include "app/DatabaseTransaction.h"
#include "app/InfoPane.h"
#include "app/ProgramFolder.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/StatusArea.h"
#include "app/SystemSettings.h"
#include "app/TerminalListModel.h"
#include "app/WindowOperationView.h"
#include "records/ExportSettingsBar.h"
#include "records/FieldCheckList.h"
#include "records/RecordGridModel.h"
#include "records/RecordsWorkArea.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavrel;
using ui::RecordGridModel;

namespace {

constexpr int kJobTimeoutMs = 20000;
constexpr int kManyPeople = 40;
constexpr int kManyRecords = 1200; // more than two chunks of the grid
const QDate kManyFrom(2023, 1, 1);
const QDate kManyTo(2023, 1, 31);
const QDate kDay(2024, 3, 5);

QDateTime At(const QDate& day, int hour, int minute, int second) {
    return QDateTime(day, QTime(hour, minute, second));
}

// The fields' state as a test sets it; everything not named keeps the default.
struct FieldValues {
    int format = 0;
    unsigned mask = 45;
    QString datePattern = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString idWidth = QStringLiteral("6");
    int separator = 5; // Tab
    QString separatorCount = QStringLiteral("1");
};

// The window's parts the records tab works with, put together as the main window does: the
// ribbon over the work area, the status bar below, an engine reporting through the window's
// operation view.
struct Rig {
    test::RecordingPrompter prompter;
    std::unique_ptr<ui::ProgramContext> context;
    std::unique_ptr<QWidget> host;
    ui::Ribbon* ribbon = nullptr;
    ui::StatusArea* status = nullptr;
    ui::InfoPane* info = nullptr;
    ui::TerminalListModel* terminals = nullptr;
    std::unique_ptr<ui::WindowOperationView> view;
    std::unique_ptr<ui::CommandEngine> engine; // destroyed first: it waits for a running job
    ui::RecordsWorkArea* area = nullptr;
    QStringList chooserCalls; // the folder and filter the save dialog was opened with
    QString chosenName;       // what the save dialog answers; empty: cancelled

    explicit Rig(const QString& folder) {
        context = ui::StartProgram(folder, QSize(1280, 1024), prompter);
        host = std::make_unique<QWidget>();
        host->resize(1100, 560);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        ribbon = new ui::Ribbon(host.get());
        layout->addWidget(ribbon);
        info = new ui::InfoPane(host.get());
        info->hide();
        terminals = new ui::TerminalListModel(host.get());
        status = new ui::StatusArea(host.get());
        view = std::make_unique<ui::WindowOperationView>(
            host.get(),
            ui::OperationDisplay{info, status, terminals,
                                 [this](engine::Controls controls, bool enabled) {
                                     if (controls.testFlag(engine::Control::Ribbon))
                                         ribbon->setEnabled(enabled);
                                 }},
            prompter);
        engine = std::make_unique<ui::CommandEngine>(*context, *view);
        QObject::connect(status, &ui::StatusArea::stopClicked, host.get(),
                         [this] { engine->stopClicked(); });
        area = new ui::RecordsWorkArea(*context, *ribbon, *engine, prompter, host.get());
        layout->addWidget(area, 1);
        layout->addWidget(status);
        area->setSaveFileChooser(
            [this](QWidget*, const QString& startFolder, const QString& filter) {
                chooserCalls << startFolder << filter;
                return chosenName;
            });
        ribbon->tabs()->setCurrentIndex(ui::Ribbon::RecordsTab);
    }

    QToolButton* button(const char* name) const {
        return ribbon->button(QString::fromLatin1(name));
    }
    ui::ExportSettingsBar& fields() const { return area->exportSettings(); }

    bool query(const QDate& from, const QDate& to) {
        area->fromEdit()->setDate(from);
        area->toEdit()->setDate(to);
        QSignalSpy queried(area, &ui::RecordsWorkArea::queried);
        button("S_Search")->click();
        return queried.size() == 1 && queried.first().first().toBool();
    }

    void setFields(const FieldValues& values) const {
        fields().formatList()->setCurrentIndex(values.format);
        fields().fieldList()->setMask(values.mask);
        fields().datePatternList()->setEditText(values.datePattern);
        fields().idWidthEdit()->setText(values.idWidth);
        fields().separatorList()->setCurrentIndex(values.separator);
        fields().separatorCountEdit()->setText(values.separatorCount);
    }

    // Clicks S_Export and waits until the engine is done and the notice has been shown;
    // false when nothing started or the job did not end in time.
    bool exportAndWait(QList<QVariant>* finished = nullptr) {
        QSignalSpy spy(area, &ui::RecordsWorkArea::exportFinished);
        button("S_Export")->click();
        if (!spy.wait(kJobTimeoutMs))
            return false;
        if (!engine->waitIdle(kJobTimeoutMs))
            return false;
        QCoreApplication::processEvents(); // the engine's last reports to the window
        if (finished)
            *finished = spy.first();
        return true;
    }

    QStringList gridColumn(int column) const {
        QStringList values;
        const RecordGridModel& model = area->model();
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, column).data().toString();
        return values;
    }
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const QString& text) {
    QStringEncoder encoder(app::ActiveLanguage()->encoding().constData());
    return encoder.encode(text);
}

bool InsertPeople(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                      "values(?,?,1,'Operator')")))
        return false;
    for (int person = 0; person < kManyPeople; ++person) {
        query.addBindValue(QString::number(2001 + person));
        query.addBindValue(QStringLiteral("Person %1").arg(person));
        if (!query.exec())
            return false;
    }
    return true;
}

// kManyRecords records in January 2023, one every half hour, the people taking turns.
bool StoreManyRecords(const app::DatabaseConnection& connection) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!InsertPeople(db))
        return false;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("Insert into Checkinout(Userid,CheckTime,CheckType,"
                                      "Sensorid,WorkType,AttFlag) values(?,?,'I','1',0,9)")))
        return false;
    const QDateTime first = At(kManyFrom, 0, 0, 0);
    for (int i = 0; i < kManyRecords; ++i) {
        query.addBindValue(QString::number(2001 + i % kManyPeople));
        query.addBindValue(app::DatabaseTimeText(first.addSecs(qint64(i) * 30 * 60)));
        if (!query.exec())
            return false;
    }
    return transaction.commit();
}

QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(FieldValues)

class TestRecordsWorkArea : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;
    QTemporaryDir m_out;
    QString m_statusI; // the status text of status "I"
    test::TestDatabases m_databases;

    QString outPath(const QString& name) const { return QDir(m_out.path()).filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid() && m_out.isValid());
        m_folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        const app::DatabaseConnection& db = *opened.connection;
        QVERIFY(test::PrepareRecordWorld(db));
        // Range 2024-03-05 .. 2024-03-07 and its edges.
        QVERIFY(test::StoreRecord(db, test::kPlainUser, At(QDate(2024, 3, 4), 23, 59, 59)));
        QVERIFY(test::StoreRecord(db, test::kPlainUser, At(kDay, 8, 7, 9)));
        QVERIFY(test::StoreRecord(db, test::kQuotedUser, At(QDate(2024, 3, 6), 17, 0, 0),
                                  QStringLiteral("O")));
        QVERIFY(test::StoreRecord(db, test::kQuotedUser, At(QDate(2024, 3, 8), 0, 0, 0)));
        QVERIFY(test::StoreRecord(db, test::kPlainUser, At(QDate(2024, 3, 8), 0, 0, 1)));
        QVERIFY(StoreManyRecords(db));
        QSqlQuery status(db.database());
        QVERIFY(status.exec(QStringLiteral("Select StatusText from Status where StatusChar='I'")));
        QVERIFY(status.next());
        m_statusI = status.value(0).toString();
    }

    void exportStartsDisabled() {
        Rig rig(m_folder);
        QVERIFY(rig.button("S_Search")->isEnabled());
        QVERIFY(!rig.button("S_Export")->isEnabled());
        QCOMPARE(rig.area->fromEdit()->date(), QDate::currentDate());
        QCOMPARE(rig.area->toEdit()->date(), QDate::currentDate());
    }

    void fieldsSitInTheRibbonGroups() {
        Rig rig(m_folder);
        QGroupBox* query = rig.ribbon->group(QStringLiteral("dxBarManager1Bar8"));
        QGroupBox* exporting = rig.ribbon->group(QStringLiteral("dxBarManager1Bar9"));
        for (const char* name : {"E_From", "E_To"})
            QVERIFY2(query->findChild<QWidget*>(QString::fromLatin1(name)), name);
        for (const char* name :
             {"E_Format", "E_Field", "E_DTFormat", "E_ULength", "E_Space", "E_SLength"})
            QVERIFY2(exporting->findChild<QWidget*>(QString::fromLatin1(name)), name);
        QVERIFY(query->findChild<QToolButton*>(QStringLiteral("S_Search")));
        QVERIFY(exporting->findChild<QToolButton*>(QStringLiteral("S_Export")));

        // The defaults of the records tab.
        ui::ExportSettingsBar& fields = rig.fields();
        QCOMPARE(fields.formatList()->count(), 3);
        QCOMPARE(fields.formatList()->currentIndex(), 0);
        QCOMPARE(fields.fieldList()->mask(), 45u);
        QCOMPARE(fields.fieldList()->descriptions(),
                 QStringList({"编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称",
                              "部门", "职务"}));
        QCOMPARE(fields.fieldList()->summary(), QStringLiteral("编号;日期/时间;机器号;状态"));
        QCOMPARE(fields.datePatternList()->currentText(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        QVERIFY(fields.datePatternList()->isEditable());
        QCOMPARE(fields.idWidthEdit()->text(), QStringLiteral("6"));
        QCOMPARE(fields.idWidthEdit()->maxLength(), 2);
        QCOMPARE(fields.separatorList()->currentText(), QStringLiteral("Tab"));
        QCOMPARE(fields.separatorCountEdit()->text(), QStringLiteral("1"));
        QCOMPARE(fields.separatorCountEdit()->maxLength(), 1);

        // Digits only.
        QLineEdit* width = fields.idWidthEdit();
        width->clear();
        QTest::keyClicks(width, QStringLiteral("a1x2"));
        QCOMPARE(width->text(), QStringLiteral("12"));
        QTest::keyClicks(width, QStringLiteral("3"));
        QCOMPARE(width->text(), QStringLiteral("12"));

        // The separator and its count are for text files only.
        QVERIFY(fields.separatorList()->isEnabled());
        fields.formatList()->setCurrentIndex(1);
        QVERIFY(!fields.separatorList()->isEnabled());
        QVERIFY(!fields.separatorCountEdit()->isEnabled());
        fields.formatList()->setCurrentIndex(2);
        QVERIFY(!fields.separatorList()->isEnabled());
        fields.formatList()->setCurrentIndex(0);
        QVERIFY(fields.separatorList()->isEnabled());
        QVERIFY(fields.separatorCountEdit()->isEnabled());
    }

    void gridColumns() {
        Rig rig(m_folder);
        QTableView* grid = rig.area->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("cxGrid3"));
        const RecordGridModel& model = rig.area->model();
        QCOMPARE(model.columnCount(), 13);
        QStringList captions;
        for (int column = 0; column < model.columnCount(); ++column)
            captions << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"编号", "姓名", "日期/时间", "状态", "状态说明", "机器号",
                                        "机器序列号", "机器名称", "部门", "职务", "工作码",
                                        "比对方式", "比对方式"}));
        QCOMPARE(grid->horizontalHeader()->sectionSize(RecordGridModel::UseridColumn), 60);
        QVERIFY(grid->horizontalHeader()->sectionSize(RecordGridModel::CheckTimeColumn) >= 120);
        QCOMPARE(grid->horizontalHeader()->sectionSize(RecordGridModel::VerifyModeColumn), 110);
        QVERIFY(grid->isColumnHidden(RecordGridModel::AttFlagColumn));
        QVERIFY(!grid->isColumnHidden(RecordGridModel::VerifyModeColumn));
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(RecordGridModel::ColumnName(12), QStringLiteral("cxGrid3DBTableView1Column13"));
    }

    void queryCoversWholeDaysAndTheMidnightAfter() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, QDate(2024, 3, 7)));
        // Sorted by personnel number (as text: "123" before "7"), then by time; 23:59:59 the
        // day before and one second after the midnight that ends the range stay out.
        QCOMPARE(rig.gridColumn(RecordGridModel::UseridColumn), QStringList({"123", "7", "7"}));
        QCOMPARE(
            rig.gridColumn(RecordGridModel::CheckTimeColumn),
            QStringList({"2024-03-05 08:07:09", "2024-03-06 17:00:00", "2024-03-08 00:00:00"}));
        const RecordGridModel& model = rig.area->model();
        const auto cell = [&](int column) { return model.index(0, column).data().toString(); };
        QCOMPARE(cell(RecordGridModel::NameColumn), QStringLiteral("张三"));
        QCOMPARE(cell(RecordGridModel::CheckTypeColumn), QStringLiteral("I"));
        QCOMPARE(cell(RecordGridModel::StatusTextColumn), m_statusI);
        QCOMPARE(cell(RecordGridModel::SensoridColumn), QStringLiteral("1"));
        QCOMPARE(cell(RecordGridModel::ClientidColumn), QStringLiteral("1001"));
        QCOMPARE(cell(RecordGridModel::ClientNameColumn), QStringLiteral("Front door"));
        QCOMPARE(cell(RecordGridModel::DeptNameColumn), QStringLiteral("Sales"));
        QCOMPARE(cell(RecordGridModel::DutyColumn), QStringLiteral("Clerk"));
        QCOMPARE(cell(RecordGridModel::WorkTypeColumn), QStringLiteral("0"));
        QCOMPARE(cell(RecordGridModel::AttFlagColumn), QStringLiteral("1"));
        QCOMPARE(cell(RecordGridModel::VerifyModeColumn), QStringLiteral("指纹1"));
        QVERIFY(rig.button("S_Export")->isEnabled());
        QCOMPARE(rig.area->queriedRange().to, QDate(2024, 3, 7));

        // A range without records leaves S_Export disabled, and the grid empty.
        QVERIFY(rig.query(QDate(2020, 1, 1), QDate(2020, 1, 2)));
        QCOMPARE(rig.area->model().rowCount(), 0);
        QVERIFY(!rig.button("S_Export")->isEnabled());
        // An end date before the start lists nothing either.
        QVERIFY(rig.query(QDate(2024, 3, 7), kDay));
        QCOMPARE(rig.area->model().rowCount(), 0);
        QVERIFY(!rig.button("S_Export")->isEnabled());
    }

    // The grid's order (personnel number as text, then time) on both database kinds, with
    // records stored out of order; the grid's model straight on the connection.
    void gridOrderOnBothDialects_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void gridOrderOnBothDialects() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
        QVERIFY(test::PrepareRecordWorld(*connection));
        QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(kDay, 9, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(kDay, 18, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(kDay, 7, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(QDate(2024, 3, 6), 0, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(kDay, 8, 0, 0)));
        RecordGridModel model;
        QVERIFY2(model.open(*connection, {kDay, kDay}), qPrintable(model.error()));
        QStringList listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.index(row, RecordGridModel::UseridColumn).data().toString() +
                          QLatin1Char(' ') +
                          model.index(row, RecordGridModel::CheckTimeColumn).data().toString();
        QCOMPARE(listed, QStringList({"123 2024-03-05 08:00:00", "123 2024-03-05 18:00:00",
                                      "123 2024-03-06 00:00:00", "7 2024-03-05 07:00:00",
                                      "7 2024-03-05 09:00:00"}));
        QVERIFY(!model.canFetchMore({}));
        model.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void largeRangeIsFetchedInChunks() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        RecordGridModel& model = rig.area->model();
        QCOMPARE(model.rowCount(), RecordGridModel::kChunkRows);
        QVERIFY(model.rowCount() < kManyRecords);
        QVERIFY(model.canFetchMore({}));
        // The window's connection writes while the grid's query is part-way: the grid reads on
        // undisturbed, and the next query lists the new record.
        const QDateTime late = At(kManyTo, 23, 0, 0);
        QVERIFY(test::StoreRecord(*rig.context->database, QStringLiteral("2001"), late));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), kManyRecords);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), kManyRecords + 1);
        QSqlQuery remove(rig.context->database->database());
        QVERIFY(remove.exec(QStringLiteral("Delete from Checkinout where CheckTime='%1'")
                                .arg(app::DatabaseTimeText(late))));
        QVERIFY(rig.query(kManyFrom, kManyTo));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), kManyRecords);
        // Person by person, each one's records in time order; card + fingerprint 1 as mode.
        const QStringList people = rig.gridColumn(RecordGridModel::UseridColumn);
        const QStringList times = rig.gridColumn(RecordGridModel::CheckTimeColumn);
        for (int row = 1; row < people.size(); ++row) {
            QVERIFY(people[row - 1] <= people[row]);
            if (people[row - 1] == people[row])
                QVERIFY(times[row - 1] < times[row]);
        }
        QCOMPARE(people.first(), QStringLiteral("2001"));
        QCOMPARE(people.last(), QStringLiteral("2040"));
        QCOMPARE(model.index(0, RecordGridModel::VerifyModeColumn).data().toString(),
                 QStringLiteral("卡+指纹1"));

        // The grid shown asks for more as it is scrolled to the bottom, not before.
        QVERIFY(rig.query(kManyFrom, kManyTo));
        rig.host->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
        QCOMPARE(model.rowCount(), RecordGridModel::kChunkRows);
        rig.area->grid()->scrollToBottom();
        QTRY_VERIFY(model.rowCount() > RecordGridModel::kChunkRows);

        // Another tab in front closes the query: the grid is empty and there is nothing to
        // export until the next query.
        rig.area->tabLeft();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!rig.area->isExportEnabled());
    }

    void exportsFiles_data() {
        QTest::addColumn<FieldValues>("values");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");
        const QString all =
            QStringLiteral("编号,姓名,日期/时间,机器号,机器名称,状态,状态名称,部门,职务");
        FieldValues defaults;
        QTest::newRow("text, defaults")
            << defaults << QStringLiteral("plain.txt") << QStringLiteral("plain.txt")
            << QStringLiteral("000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues dashes;
        dashes.separator = 4; // "-"
        dashes.separatorCount = QStringLiteral("3");
        QTest::newRow("text, three dashes")
            << dashes << QStringLiteral("dashes.txt") << QStringLiteral("dashes.txt")
            << QStringLiteral("000123---2024-03-05 08:07:09---1---I\r\n");
        FieldValues joined;
        joined.separatorCount = QString();
        QTest::newRow("text, no separator count")
            << joined << QStringLiteral("joined.txt") << QStringLiteral("joined.txt")
            << QStringLiteral("0001232024-03-05 08:07:091I\r\n");
        FieldValues unpadded;
        unpadded.idWidth = QStringLiteral("0");
        QTest::newRow("text, width 0")
            << unpadded << QStringLiteral("unpadded.txt") << QStringLiteral("unpadded.txt")
            << QStringLiteral("123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues wide;
        wide.idWidth = QStringLiteral("20");
        QTest::newRow("text, width 20")
            << wide << QStringLiteral("wide.txt") << QStringLiteral("wide.txt")
            << QStringLiteral("000000000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues dateOnly;
        dateOnly.mask = 4;
        dateOnly.datePattern = QStringLiteral("yyyymmddhhmmss");
        QTest::newRow("text, date only, typed pattern")
            << dateOnly << QStringLiteral("date.txt") << QStringLiteral("date.txt")
            << QStringLiteral("20240305080709\r\n");
        FieldValues shortDate;
        shortDate.mask = 4;
        shortDate.datePattern = QStringLiteral("yyyy-m-d hh:mm:ss");
        QTest::newRow("text, short date")
            << shortDate << QStringLiteral("short.txt") << QStringLiteral("short.txt")
            << QStringLiteral("2024-3-5 08:07:09\r\n");
        QTest::newRow("text, upper-case extension replaced")
            << defaults << QStringLiteral("report.TXT") << QStringLiteral("report.txt")
            << QStringLiteral("000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues csv;
        csv.format = 1;
        QTest::newRow("csv, defaults")
            << csv << QStringLiteral("records") << QStringLiteral("records.csv")
            << QStringLiteral("编号,日期/时间,机器号,状态\r\n000123,2024-03-05 08:07:09,1,I\r\n");
        FieldValues csvAll;
        csvAll.format = 1;
        csvAll.mask = 511;
        csvAll.separator = 0; // not used by CSV
        QTest::newRow("csv, all fields")
            << csvAll << QStringLiteral("all.txt") << QStringLiteral("all.csv")
            << all + QStringLiteral("\r\n000123,张三,2024-03-05 08:07:09,1,Front door,I,%1,Sales,"
                                    "Clerk\r\n");
    }
    void exportsFiles() {
        QFETCH(FieldValues, values);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        QCOMPARE(rig.area->model().rowCount(), 1);
        rig.setFields(values);
        rig.chosenName = outPath(chosen);
        QList<QVariant> finished;
        QVERIFY(rig.exportAndWait(&finished));
        QCOMPARE(finished.value(0).toBool(), true);  // ok
        QCOMPARE(finished.value(1).toBool(), false); // not stopped
        QCOMPARE(finished.value(2).toLongLong(), 1);

        // The save dialog started in the program folder with the format's filter.
        QCOMPARE(rig.chooserCalls.value(0), m_folder);
        QCOMPARE(rig.chooserCalls.value(1), values.format == 1
                                                ? QStringLiteral("CSV文件 (*.csv)")
                                                : QStringLiteral("文本文件 (*.txt)"));
        const QString path = outPath(saved);
        QCOMPARE(
            ReadFile(path),
            Encoded(expected.contains(QLatin1String("%1")) ? expected.arg(m_statusI) : expected));
        if (chosen != saved)
            QVERIFY(!QDir(m_out.path()).entryList(QDir::Files).contains(chosen));
        QCOMPARE(rig.prompter.asked,
                 QStringList({QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path)}));
        // The progress bar ran from 0 to the one row; the stop button is off again.
        QCOMPARE(rig.status->progressBar()->maximum(), 1);
        QCOMPARE(rig.status->progressBar()->value(), 1);
        QVERIFY(!rig.status->stopButton()->isEnabled());
        QVERIFY(rig.ribbon->isEnabled());
        QFile::remove(path);
    }

    void exportsASpreadsheet() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, QDate(2024, 3, 7)));
        rig.setFields(FieldValues{2});
        rig.chosenName = outPath(QStringLiteral("sheet.xls"));
        QVERIFY(rig.exportAndWait());
        const QString path = outPath(QStringLiteral("sheet.xlsx"));
        QVERIFY(ReadFile(path).startsWith("PK")); // a zip package
        QCOMPARE(rig.chooserCalls.value(1), QStringLiteral("Excel文件 (*.xlsx)"));
        QCOMPARE(rig.prompter.asked,
                 QStringList({QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path)}));
    }

    void noFieldCheckedGivesMsg82() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        FieldValues none;
        none.mask = 0;
        rig.setFields(none);
        rig.chosenName = outPath(QStringLiteral("nothing.txt"));
        rig.button("S_Export")->click();
        QCOMPARE(rig.prompter.asked, QStringList({QStringLiteral("notice:请选择导出的字段！")}));
        QVERIFY(rig.chooserCalls.isEmpty());
        QVERIFY(!rig.engine->busy());
        QVERIFY(!QFile::exists(rig.chosenName));
    }

    void cancelledDialogWritesNothing() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        rig.chosenName.clear();
        rig.button("S_Export")->click();
        QCOMPARE(rig.chooserCalls.size(), 2);
        QVERIFY(rig.prompter.asked.isEmpty());
        QVERIFY(!rig.engine->busy());
        QVERIFY(!rig.status->stopButton()->isEnabled());
    }

    void existingFileIsReplacedOnlyWhenConfirmed() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        const QString path = outPath(QStringLiteral("existing.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        rig.chosenName = path;
        rig.prompter.answer = false;
        rig.button("S_Export")->click();
        QCOMPARE(rig.prompter.asked,
                 QStringList({QStringLiteral("confirm:ok:此文件夹中已包含一个名为\" existing.txt "
                                             "\"的文件,\r\n是否替换现有文件?")}));
        QVERIFY(!rig.engine->busy());
        QCOMPARE(ReadFile(path), QByteArray("old"));

        rig.prompter.asked.clear();
        rig.prompter.answer = true;
        QVERIFY(rig.exportAndWait());
        QCOMPARE(ReadFile(path), Encoded(QStringLiteral("000123\t2024-03-05 08:07:09\t1\tI\r\n")));
        QCOMPARE(rig.prompter.asked.size(), 2);
        QVERIFY(rig.prompter.asked[1].startsWith(QStringLiteral("notice:记录已成功导出到")));
        QFile::remove(path);
    }

    void failureShowsTheSystemMessage() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        rig.chosenName = outPath(QStringLiteral("no/such/folder/out.txt"));
        QList<QVariant> finished;
        QVERIFY(rig.exportAndWait(&finished));
        QCOMPARE(finished.value(0).toBool(), false);
        QCOMPARE(rig.prompter.asked.size(), 1);
        QVERIFY(rig.prompter.asked[0].startsWith(QStringLiteral("notice:")));
        QVERIFY(!rig.prompter.asked[0].contains(QStringLiteral("记录已成功导出到")));
        QVERIFY(!rig.status->stopButton()->isEnabled());
        QVERIFY(rig.ribbon->isEnabled());
    }

    void progressCoversTheWholeQuery() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        // Only the first chunk is in the grid; the export writes every record of the range.
        QCOMPARE(rig.area->model().rowCount(), RecordGridModel::kChunkRows);
        rig.chosenName = outPath(QStringLiteral("many.txt"));
        QList<QVariant> finished;
        QVERIFY(rig.exportAndWait(&finished));
        QCOMPARE(finished.value(2).toLongLong(), kManyRecords);
        QCOMPARE(Lines(ReadFile(outPath(QStringLiteral("many.txt")))).size(), kManyRecords);
        QCOMPARE(rig.status->progressBar()->maximum(), kManyRecords);
        QCOMPARE(rig.status->progressBar()->value(), kManyRecords);
    }

    void stopKeepsTheLinesWritten() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        constexpr qint64 kStopAfter = 3;
        QSemaphore reached;
        QSemaphore stopped;
        rig.area->setExportObserver([&](qint64 written) {
            if (written == kStopAfter) {
                reached.release();
                stopped.tryAcquire(1, kJobTimeoutMs);
            }
        });
        const QString path = outPath(QStringLiteral("stopped.txt"));
        rig.chosenName = path;
        QSignalSpy finished(rig.area, &ui::RecordsWorkArea::exportFinished);
        rig.button("S_Export")->click();
        QVERIFY(reached.tryAcquire(1, kJobTimeoutMs));
        // The export runs on the engine thread: the ribbon is off, the stop button on.
        QTRY_VERIFY(rig.status->stopButton()->isEnabled());
        QVERIFY(!rig.ribbon->isEnabled());
        rig.status->stopButton()->click();
        stopped.release();
        QVERIFY(finished.wait(kJobTimeoutMs));
        QVERIFY(rig.engine->waitIdle(kJobTimeoutMs));
        QCoreApplication::processEvents();

        QCOMPARE(finished.first().value(0).toBool(), true);
        QCOMPARE(finished.first().value(1).toBool(), true);
        QCOMPARE(finished.first().value(2).toLongLong(), kStopAfter);
        const QStringList lines = Lines(ReadFile(path));
        QCOMPARE(lines.size(), int(kStopAfter));
        QCOMPARE(lines.first(), QStringLiteral("002001\t2023-01-01 00:00:00\t1\tI"));
        // The stop question, then the same notice as a finished export.
        QCOMPARE(rig.prompter.asked.size(), 2);
        QVERIFY(rig.prompter.asked[0].startsWith(QStringLiteral("confirm:ok:")));
        QCOMPARE(rig.prompter.asked[1], QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path));
        QVERIFY(!rig.status->stopButton()->isEnabled());
        QVERIFY(rig.ribbon->isEnabled());
        QCOMPARE(rig.status->progressBar()->maximum(), kManyRecords);
        QCOMPARE(rig.status->progressBar()->value(), int(kStopAfter));
    }

    void languageRelabelsTheArea() {
        test::BuiltInLanguageGuard guard;
        Rig rig(m_folder);
        const app::LanguageLoad english =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        QVERIFY2(english.texts, qPrintable(english.error));
        app::SetActiveLanguage(english.texts);
        rig.fields().fieldList()->setMask(3);
        rig.fields().datePatternList()->setEditText(QStringLiteral("yy/mm/dd"));
        rig.area->applyTexts();

        QCOMPARE(rig.area->fromEdit()->property("tavrelNoLanguageTexts").toBool(), true);
        const auto captionOf = [&](QWidget* control) {
            for (QLabel* label : rig.ribbon->findChildren<QLabel*>())
                if (label->buddy() == control)
                    return label->text();
            return QString();
        };
        QCOMPARE(captionOf(rig.area->fromEdit()), QStringLiteral("Start Date"));
        QCOMPARE(captionOf(rig.area->toEdit()), QStringLiteral("End Date"));
        QCOMPARE(captionOf(rig.fields().formatList()), QStringLiteral("Export Format"));
        QCOMPARE(rig.fields().formatList()->toolTip(), QStringLiteral("Export format"));
        QCOMPARE(rig.fields().formatList()->itemText(2), QStringLiteral("Excel file (*.xlsx)"));
        QCOMPARE(rig.fields().fieldList()->descriptions().first(), QStringLiteral("Personnel No."));
        // Checks and the typed pattern stay.
        QCOMPARE(rig.fields().fieldList()->mask(), 3u);
        QCOMPARE(rig.fields().datePatternList()->currentText(), QStringLiteral("yy/mm/dd"));
        QCOMPARE(rig.area->model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("No."));
        QCOMPARE(rig.area->model().headerData(12, Qt::Horizontal).toString(),
                 QStringLiteral("Verify Mode"));

        // Back to the built-in texts.
        app::SetActiveLanguage(std::make_shared<app::LanguageTexts>());
        rig.area->applyTexts();
        QCOMPARE(captionOf(rig.area->fromEdit()), QStringLiteral("开始日期"));
        QCOMPARE(rig.area->model().headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("编号"));
        QCOMPARE(rig.fields().fieldList()->descriptions().first(), QStringLiteral("编号"));
    }

    void screenshots() {
        Rig rig(m_folder);
        QVERIFY(rig.query(QDate(2023, 1, 1), QDate(2024, 3, 31)));
        rig.area->grid()->selectRow(1);
        QVERIFY(test::SaveScreenshot(rig.host.get(), QStringLiteral("records-work-area")));
        QVERIFY(test::SaveScreenshot(rig.area, QStringLiteral("records-grid")));
        QWidget* page = rig.ribbon->findChild<QWidget*>(QStringLiteral("dxRibbon1Tab4Page"));
        QVERIFY(page);
        const QString folder = QStringLiteral(TAVREL_SCREENSHOT_DIR);
        QVERIFY(rig.ribbon->grab().save(folder + QStringLiteral("/records-ribbon.png")));
    }
};

QTEST_MAIN(TestRecordsWorkArea)
#include "test_record_query.moc"
