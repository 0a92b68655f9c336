// Updates that arrive while the window monitors touch only what they change: the real-time
// grid's columns widen for the rows that arrived, rows paint only where they change what is
// shown, and a terminal reported as it was is not announced to the list again.
#include "app/TerminalListModel.h"
#include "monitoring/GridWidening.h"
#include "monitoring/MonitorGridModel.h"
#include "monitoring/MonitorGridView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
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

QStringList Names(int count) {
    QStringList names;
    for (int at = 0; at < count; ++at)
        names << QStringLiteral("Person %1").arg(at);
    return names;
}

// Keeps the region of every paint a widget gets.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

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

    // Rows that arrive paint what they change, and the window then shows what a whole repaint
    // would: rows after all the others and below those shown paint nothing until the grid
    // scrolls to them, and then only what scrolls in.
    void arrivingRowsPaintWhatTheyChange_data() {
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("atEnd");      // the grid follows its last row
        QTest::addColumn<int>("insertAt");    // the new rows' time, in seconds; -1 after all
        QTest::addColumn<int>("rowsPainted"); // at most; -1 where the rows shown move
        QTest::newRow("after all, followed") << 200 << true << -1 << 2;
        QTest::newRow("after all, scrolled away") << 200 << false << -1 << 0;
        QTest::newRow("among those shown") << 200 << true << 195 << -1;
        QTest::newRow("room left in the grid") << 3 << true << -1 << -1;
    }
    void arrivingRowsPaintWhatTheyChange() {
        QFETCH(int, listed);
        QFETCH(bool, atEnd);
        QFETCH(int, insertAt);
        QFETCH(int, rowsPainted);
        MonitorGridModel model;
        ui::MonitorGridView grid;
        grid.setModel(&model);
        grid.resize(600, 300);
        model.addRows(Batch(Names(listed), 0));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.scrollToBottom();
        if (!atEnd)
            grid.scrollToTop();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        PaintSpy spy(grid.viewport());
        const int scrollRange = grid.verticalScrollBar()->maximum();

        model.addRows(Batch({QStringLiteral("Ann"), QStringLiteral("Bob")},
                            insertAt < 0 ? listed : insertAt));
        if (atEnd)
            grid.scrollToBottom();
        else
            QTRY_VERIFY(grid.verticalScrollBar()->maximum() > scrollRange);
        QCoreApplication::sendPostedEvents();
        const QRegion painted = spy.painted;

        const QRect area(grid.viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->size());
        const QImage shown =
            grid.screen()
                ->grabWindow(grid.winId(), area.x(), area.y(), area.width(), area.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage whole =
            grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), whole.size());
        QVERIFY(shown == whole);
        if (rowsPainted >= 0) {
            // A row partly shown at the edge may be painted with them.
            const int allowed = rowsPainted == 0 ? 0 : (rowsPainted + 1) * grid.rowHeight(0);
            QVERIFY2(painted.boundingRect().height() <= allowed,
                     qPrintable(QStringLiteral("%1 pixels high painted, %2 allowed")
                                    .arg(painted.boundingRect().height())
                                    .arg(allowed)));
        }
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
