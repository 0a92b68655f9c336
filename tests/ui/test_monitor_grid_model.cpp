// The real-time grid's model: batches of rows go where their times put them, announced as
// insertions only, so that a grid of many rows is never reset.
#include "monitoring/MonitorGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace tavrel;
using ui::MonitorGridModel;

namespace {

// All row times are offsets in seconds from this instant.
const QDateTime kBase(QDate(2026, 3, 5), QTime(8, 0));

// "name@seconds" rows: the name is the personnel number, the seconds are after kBase.
std::vector<monitoring::MonitorRow> Rows(const QStringList& specs) {
    // "c@5" becomes a row with userid c at kBase plus 5 seconds; every other field keeps its
    // default.
    std::vector<monitoring::MonitorRow> rows;
    for (const QString& spec : specs) {
        monitoring::MonitorRow row;
        row.userid = spec.section(u'@', 0, 0);
        row.time = kBase.addSecs(spec.section(u'@', 1, 1).toInt());
        rows.push_back(row);
    }
    return rows;
}

// UcodeColumn shows the userid, as columns() expects "1001" in the first column.
QStringList Names(const MonitorGridModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, MonitorGridModel::UcodeColumn).data().toString();
    return names;
}

} // namespace

class TestMonitorGridModel : public QObject {
    Q_OBJECT

private slots:
    void batchesGoInByTime_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("insertions");
        // Where the batch went, "first+count", in the model as it is afterwards.
        QTest::addColumn<QStringList>("placed");
        QTest::newRow("after the last row")
            << QStringList{"a@0", "b@1"} << QStringList{"c@2", "d@3", "e@4"}
            << QStringList{"a", "b", "c", "d", "e"} << 1 << QStringList{"2+3"};
        QTest::newRow("unsorted batch into an empty grid")
            << QStringList{} << QStringList{"c@5", "a@3", "b@4"} << QStringList{"a", "b", "c"} << 1
            << QStringList{"0+3"};
        QTest::newRow("among listed rows")
            << QStringList{"a@0", "c@2", "e@4"} << QStringList{"f@5", "b@1", "d@3"}
            << QStringList{"a", "b", "c", "d", "e", "f"} << 3 << QStringList{"1+1", "3+1", "5+1"};
        // b, c and d fall together between a and e, so they are one insertion, 1+3; f follows e at
        // 5.
        QTest::newRow("a run between two rows and one after them")
            << QStringList{"a@0", "e@10"} << QStringList{"b@1", "c@2", "d@3", "f@11"}
            << QStringList{"a", "b", "c", "d", "e", "f"} << 2 << QStringList{"1+3", "5+1"};
        // c@1 goes first. b@2 and d@2 follow a@2, which was already listed, and keep their batch
        // order, giving 0+1 and 2+2.
        QTest::newRow("equal times keep the order they came in")
            << QStringList{"a@2"} << QStringList{"b@2", "c@1", "d@2"}
            << QStringList{"c", "a", "b", "d"} << 2 << QStringList{"0+1", "2+2"};
    }
    void batchesGoInByTime() {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, batch);
        QFETCH(QStringList, order);
        QFETCH(int, insertions);
        QFETCH(QStringList, placed);
        MonitorGridModel model;
        // The tester checks the model's consistency on every signal it sends.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The listed rows go in before the spies exist, so only the batch's signals are counted.
        model.addRows(Rows(listed));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        const auto ranges = model.addRows(Rows(batch));
        QCOMPARE(Names(model), order);
        QCOMPARE(inserted.size(), insertions);
        // Neither a reset nor a layout change may be used to place the batch.
        QCOMPARE(reset.size() + layout.size(), 0);
        QStringList said;
        QStringList there;
        for (const auto& [first, count] : ranges) {
            said << QStringLiteral("%1+%2").arg(first).arg(count);
            there << Names(model).mid(first, count);
        }
        QCOMPARE(said, placed);
        QStringList batchNames;
        for (const QString& spec : batch)
            batchNames << spec.section(u'@', 0, 0);
        // Both lists are sorted, so only which names each range holds is compared, not their
        // order.
        there.sort();
        batchNames.sort();
        QCOMPARE(there, batchNames);
    }

    // What the grid shows of a row, column by column.
    void columns() {
        monitoring::MonitorRow row;
        row.userid = QStringLiteral("1001");
        row.name = QStringLiteral("Alice");
        row.department = QStringLiteral("Sales");
        row.duty = QStringLiteral("Clerk");
        row.time = kBase.addSecs(7);
        row.statusText = QStringLiteral("上班");
        row.terminalNo = 3;
        // The largest 32-bit unsigned value must be shown unchanged.
        row.serialNo = 4294967295LL;
        row.terminalName = QStringLiteral("Gate");
        row.workType = 12;
        row.attFlag = 5;
        MonitorGridModel model;
        model.addRows({row});
        QStringList shown;
        for (int column = 0; column < MonitorGridModel::ColumnCount; ++column)
            shown << model.index(0, column).data().toString();
        // The last column is not set from any text field of the row; its expected text comes from
        // the model.
        QCOMPARE(shown,
                 (QStringList{"1001", "Alice", "2026-03-05 08:00:07", "上班", "3", "4294967295",
                              "Gate", "Sales", "Clerk", "12", "5", "密码+指纹1"}));
        QCOMPARE(model.headerData(MonitorGridModel::UdateColumn, Qt::Horizontal).toString(),
                 QStringLiteral("日期/时间"));
        // Column numbers are zero-based here, so column 11 has the name ending in Column12.
        QCOMPARE(MonitorGridModel::ColumnName(11), QStringLiteral("cxGrid1DBTableView1Column12"));
    }
};

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestMonitorGridModel)
#include "test_monitor_grid_model.moc"
