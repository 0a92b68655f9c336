// Updates that arrive while the window monitors touch only what they change: the real-time
// grid's columns widen for the rows that arrived, and a terminal reported as it was is not
// announced to the list again.
#include "app/TerminalListModel.h"
#include "monitoring/GridWidening.h"
#include "monitoring/MonitorGridModel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using ui::MonitorGridModel;

namespace {

const QDateTime kBase(QDate(2026, 3, 5), QTime(8, 0));

// A batch of rows of the given names, a second apart, after `from` seconds.
std::vector<monitoring::MonitorRow> Batch(const QStringList& names, int from) {
    std::vector<monitoring::MonitorRow> rows;
    for (const QString& name : names) {
        monitoring::MonitorRow row;
        row.userid = QString::number(1000 + from);
        row.name = name;
        row.terminalName = QStringLiteral("Gate");
        row.time = kBase.addSecs(from++);
        rows.push_back(row);
    }
    return rows;
}

app::TerminalItem Terminal() {
    app::TerminalRecord record;
    record.clientNumber = QStringLiteral("1");
    record.clientid = QStringLiteral("201");
    record.clientName = QStringLiteral("Gate");
    return app::TerminalItemFromRecord(record, true);
}

} // namespace

class TestQuietUpdates : public QObject {
    Q_OBJECT

private slots:
    // Batch after batch, every shown column holds every row whole, no column narrows, and one
    // the user widened stays as wide.
    void gridColumnsHoldTheRowsThatArrive_data() {
        QTest::addColumn<QStringList>("batches"); // names of a batch, '|' between them
        QTest::newRow("a longer name in a later batch")
            << QStringList{"Al|Bo", "Bartholomew Montgomery-Featherstonehaugh"};
        QTest::newRow("the longest first, shorter ones after")
            << QStringList{"Bartholomew Montgomery-Featherstonehaugh|Al", "Bo|Cy"};
        QTest::newRow("wide characters") << QStringList{"Al", "欧阳诸葛司马上官慕容东方"};
        QTest::newRow("one batch") << QStringList{"Al|Zhang Wei-Ling Sorensen-Abernathy|Bo"};
    }
    void gridColumnsHoldTheRowsThatArrive() {
        QFETCH(QStringList, batches);
        MonitorGridModel model;
        QTableView grid;
        grid.setModel(&model);
        grid.setColumnHidden(MonitorGridModel::AttFlagColumn, true);
        grid.resize(800, 400);
        grid.show();
        QHeaderView* header = grid.horizontalHeader();
        // The user widened the department column; nothing arriving is that wide.
        const int chosen = 3 * header->sectionSize(MonitorGridModel::UdeptColumn);
        header->resizeSection(MonitorGridModel::UdeptColumn, chosen);
        ui::GridWidening widening(grid);
        int from = 0;
        for (const QString& batch : batches) {
            std::vector<int> before;
            for (int column = 0; column < MonitorGridModel::ColumnCount; ++column)
                before.push_back(header->sectionSize(column));
            const QStringList names = batch.split(u'|');
            for (const auto& [first, count] : model.addRows(Batch(names, from)))
                widening.widenFor(first, count);
            from += int(names.size());
            for (int column = 0; column < MonitorGridModel::ColumnCount; ++column) {
                QVERIFY2(header->sectionSize(column) >= before[std::size_t(column)],
                         qPrintable(QStringLiteral("column %1 narrowed").arg(column)));
                if (header->isSectionHidden(column))
                    continue;
                for (int row = 0; row < model.rowCount(); ++row) {
                    const int needed = grid.sizeHintForIndex(model.index(row, column)).width() + 1;
                    QVERIFY2(header->sectionSize(column) >= needed,
                             qPrintable(QStringLiteral("column %1 is %2 wide, row %3 needs %4")
                                            .arg(column)
                                            .arg(header->sectionSize(column))
                                            .arg(row)
                                            .arg(needed)));
                }
            }
        }
        QCOMPARE(header->sectionSize(MonitorGridModel::UdeptColumn), chosen);
    }

    // A terminal reported as the list holds it changes nothing on screen; any change is
    // announced for its row.
    void terminalReportedAsItWasIsNotAnnounced_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("announced");
        QTest::newRow("as it was") << "" << false;
        QTest::newRow("no longer reached") << "reached" << true;
        QTest::newRow("unchecked") << "checked" << true;
        QTest::newRow("firmware read") << "firmware" << true;
        QTest::newRow("renamed") << "name" << true;
    }
    void terminalReportedAsItWasIsNotAnnounced() {
        QFETCH(QString, change);
        QFETCH(bool, announced);
        ui::TerminalListModel model;
        model.setItems({Terminal(), Terminal()});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        app::TerminalItem item = Terminal();
        if (change == QLatin1String("reached"))
            item.reached = false;
        else if (change == QLatin1String("checked"))
            item.checked = false;
        else if (change == QLatin1String("firmware"))
            item.firmware = QStringLiteral("Ver 6.60");
        else if (change == QLatin1String("name"))
            item.record.clientName = QStringLiteral("Back gate");
        model.updateItem(1, item);
        QCOMPARE(changed.size(), announced ? 1 : 0);
        if (announced)
            QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QVERIFY(model.items()[1] == item);
    }
};

QTEST_MAIN(TestQuietUpdates)
#include "test_quiet_updates.moc"
