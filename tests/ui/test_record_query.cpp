// The records tab's query: the lazy record grid over a real SQLite program folder (and a
// real PostgreSQL server for its order), the date fields in the real ribbon, relabelling.
#include "RecordsRig.h"

using namespace tavrel;
using namespace records_test;
using ui::RecordGridModel;

class TestRecordQueryArea : public RecordsTestCase {
    Q_OBJECT

private slots:
    // The program folder is prepared once for the whole class, and each test builds its own Rig
    // over it, so widget state never carries from one test to the next.
    void initTestCase() { prepareFolder(); }

    void exportStartsDisabled() {
        Rig rig(m_folder);
        // Search works before any query, but export needs rows, so it starts off.
        QVERIFY(rig.button("S_Search")->isEnabled());
        QVERIFY(!rig.button("S_Export")->isEnabled());
        // Both date boxes start on today's date, which gives a one-day range until the user
        // changes them.
        QCOMPARE(rig.area->fromEdit()->date(), QDate::currentDate());
        QCOMPARE(rig.area->toEdit()->date(), QDate::currentDate());
    }

    void fieldsSitInTheRibbonGroups() {
        Rig rig(m_folder);
        // The two ribbon groups are found by these object names, and the loops below check that
        // each field widget is a descendant of the right group.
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
        // The mask has one bit for each entry of descriptions(), in order: 45 = 1 + 4 + 8 + 32
        // ticks entries 0, 2, 3 and 5, which is exactly the summary checked next.
        QCOMPARE(fields.fieldList()->mask(), 45u);
        QCOMPARE(fields.fieldList()->descriptions(),
                 QStringList({"编号", "姓名", "日期/时间", "机器号", "机器名称", "状态", "状态名称",
                              "部门", "职务"}));
        QCOMPARE(fields.fieldList()->summary(), QStringLiteral("编号;日期/时间;机器号;状态"));
        // The keyboard ticks an entry too: the space bar on the highlighted one, with the
        // list staying open for the next.
        ui::FieldCheckList* list = fields.fieldList();
        list->showPopup();
        // Row 1 (姓名) has the bit value 2, so the space bar on it gives 45 + 2 = 47, and a second
        // press takes it back to 45.
        list->view()->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list->view(), Qt::Key_Space);
        QCOMPARE(list->mask(), 47u);
        // The popup has to stay open after a tick so that several entries can be toggled in one
        // visit.
        QVERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Space);
        QCOMPARE(list->mask(), 45u);
        list->hidePopup();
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
        // Letters are dropped as they are typed, so "a1x2" leaves "12"; the following "3" is
        // refused because the edit holds at most two characters.
        QTest::keyClicks(width, QStringLiteral("a1x2"));
        QCOMPARE(width->text(), QStringLiteral("12"));
        QTest::keyClicks(width, QStringLiteral("3"));
        QCOMPARE(width->text(), QStringLiteral("12"));

        // The separator and its count are for text files only.
        QVERIFY(fields.separatorList()->isEnabled());
        // Format indexes 1 and 2 both disable the separator controls; only index 0, the default,
        // uses them, and switching back must enable both again.
        fields.formatList()->setCurrentIndex(1);
        QVERIFY(!fields.separatorList()->isEnabled());
        QVERIFY(!fields.separatorCountEdit()->isEnabled());
        fields.formatList()->setCurrentIndex(2);
        QVERIFY(!fields.separatorList()->isEnabled());
        fields.formatList()->setCurrentIndex(0);
        QVERIFY(fields.separatorList()->isEnabled());
        QVERIFY(fields.separatorCountEdit()->isEnabled());
    }

    // The release of the click that opens the field list lands on its first entry; only a
    // click that starts inside the opened list ticks an entry.
    void fieldListOpeningClickTicksNothing() {
        Rig rig(m_folder);
        // The popup and the mouse events need a real exposed window, unlike the tests above, which
        // only inspect widgets.
        rig.host->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
        ui::FieldCheckList* list = rig.fields().fieldList();
        // Only the press goes to the closed list and opens it; the matching release then goes to
        // the viewport at entry 0, where a real click's release would land.
        QTest::mousePress(list, Qt::LeftButton, {}, list->rect().center());
        QTRY_VERIFY(list->view()->isVisible());
        QWidget* viewport = list->view()->viewport();
        const QPoint first = list->view()->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, first);
        // The mask is still 45, so the release that opened the list did not toggle entry 0 (bit
        // value 1).
        QCOMPARE(list->mask(), 45u);
        QVERIFY(list->view()->isVisible());
        // A whole click on an entry of the open list ticks it, and the list stays open.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
        // A full press and release inside the open list clears bit value 1: 45 - 1 = 44, and the
        // next click sets it again.
        QCOMPARE(list->mask(), 44u);
        QVERIFY(list->view()->isVisible());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, first);
        QCOMPARE(list->mask(), 45u);
        list->hidePopup();
    }

    // One click into a date box, then typing, sets the date: no double click needed.
    void dateBoxesTakeTypingAfterOneClick_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // One row types with dashes and the other with digits only; both must give the same date,
        // so the edit has to step over its own separators.
        QTest::newRow("from, with separators") << QStringLiteral("E_From") << "2024-03-05";
        QTest::newRow("to, digits only") << QStringLiteral("E_To") << "20240305";
    }
    void dateBoxesTakeTypingAfterOneClick() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        Rig rig(m_folder);
        rig.host->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
        auto* edit = rig.ribbon->findChild<QDateEdit*>(box);
        QVERIFY(edit);
        // The start date differs from the typed one, so the check below sees the result of the
        // typing and not a leftover value.
        edit->setDate(QDate(2020, 1, 1));
        auto* text = edit->findChild<QLineEdit*>();
        QVERIFY(text);
        // The text starts at the edit's left margin: "2024-03-05".
        const auto at = [text](const char* before) {
            // x is the left edge of the contents plus two pixels plus the width of the text before
            // the wanted caret, so at("20") lands inside the year and at("2024-03-0") inside the
            // day; y is the middle of the line edit.
            return QPoint(text->contentsRect().left() + 2 +
                              text->fontMetrics().horizontalAdvance(QString::fromLatin1(before)),
                          text->height() / 2);
        };
        QTest::mouseClick(text, Qt::LeftButton, {}, at("20"));
        // Keys go to the QDateEdit, which applies them to the section where the single click put
        // the caret.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->date(), QDate(2024, 3, 5));
        // Clicking into the day and typing changes the day alone.
        QTest::mouseClick(text, Qt::LeftButton, {}, at("2024-03-0"));
        // Typing "17" in the day section leaves year and month alone: 2024-03-05 becomes
        // 2024-03-17.
        QTest::keyClicks(edit, QStringLiteral("17"));
        QCOMPARE(edit->date(), QDate(2024, 3, 17));
    }

    void gridColumns() {
        Rig rig(m_folder);
        QTableView* grid = rig.area->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("cxGrid3"));
        const RecordGridModel& model = rig.area->model();
        // There are thirteen columns, and two captions both read 比对方式; ColumnName counts from one,
        // so column 12 is named ...Column13.
        QCOMPARE(model.columnCount(), 13);
        QStringList captions;
        for (int column = 0; column < model.columnCount(); ++column)
            captions << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"编号", "姓名", "日期/时间", "状态", "状态说明", "机器号",
                                        "机器序列号", "机器名称", "部门", "职务", "工作码",
                                        "比对方式", "比对方式"}));
        QCOMPARE(grid->horizontalHeader()->sectionSize(RecordGridModel::UseridColumn), 60);
        // The time column only has a lower bound, while the other two widths are exact.
        QVERIFY(grid->horizontalHeader()->sectionSize(RecordGridModel::CheckTimeColumn) >= 120);
        QCOMPARE(grid->horizontalHeader()->sectionSize(RecordGridModel::VerifyModeColumn), 110);
        // AttFlag stays in the model, and the query test reads its value, but the grid hides it.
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
        // Each cell below is read from row 0, the record of personnel number 123.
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
        // The area keeps the range of the last query it ran, apart from what the date boxes show.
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
        // Each row runs the same body against a fresh empty database of the dialect in its column.
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void gridOrderOnBothDialects() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
        QVERIFY(test::PrepareRecordWorld(*connection));
        // The records are stored out of order, both by person and by time, so only the query's
        // ordering can give the expected list.
        QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(kDay, 9, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(kDay, 18, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(kDay, 7, 0, 0)));
        // This midnight after kDay falls inside the range {kDay, kDay} and must sort after the
        // same person's records of kDay.
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(QDate(2024, 3, 6), 0, 0, 0)));
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(kDay, 8, 0, 0)));
        RecordGridModel model;
        QVERIFY2(model.open(*connection, {kDay, kDay}), qPrintable(model.error()));
        QStringList listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.index(row, RecordGridModel::UseridColumn).data().toString() +
                          QLatin1Char(' ') +
                          model.index(row, RecordGridModel::CheckTimeColumn).data().toString();
        // "123" comes before "7" because the personnel number is compared as text, where numeric
        // order would put 7 first; both dialects must agree on this.
        QCOMPARE(listed, QStringList({"123 2024-03-05 08:00:00", "123 2024-03-05 18:00:00",
                                      "123 2024-03-06 00:00:00", "7 2024-03-05 07:00:00",
                                      "7 2024-03-05 09:00:00"}));
        // Five rows are fewer than one chunk, so open() has already loaded them all.
        QVERIFY(!model.canFetchMore({}));
        model.close();
        // close() empties the model as well as ending the query.
        QCOMPARE(model.rowCount(), 0);
    }

    void largeRangeIsFetchedInChunks() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        RecordGridModel& model = rig.area->model();
        // The first load stops at exactly one chunk, although the range holds more records.
        QCOMPARE(model.rowCount(), RecordGridModel::kChunkRows);
        QVERIFY(model.rowCount() < kManyRecords);
        QVERIFY(model.canFetchMore({}));
        // The window's connection writes while the grid's query is part-way: the grid reads on
        // undisturbed, and the next query lists the new record.
        const QDateTime late = At(kManyTo, 23, 0, 0);
        // The write goes through the window's own connection while the grid still has rows left to
        // fetch.
        QVERIFY(test::StoreRecord(*rig.context->database, QStringLiteral("2001"), late));
        while (model.canFetchMore({}))
            model.fetchMore({});
        // The fetch already under way does not pick up the new row, so its count stays at
        // kManyRecords.
        QCOMPARE(model.rowCount(), kManyRecords);
        QVERIFY(rig.query(kManyFrom, kManyTo));
        while (model.canFetchMore({}))
            model.fetchMore({});
        // A fresh query sees the added record, so there is one row more.
        QCOMPARE(model.rowCount(), kManyRecords + 1);
        QSqlQuery remove(rig.context->database->database());
        // The record is removed by its time, written as the database's time text, so the checks
        // after this see the original set again.
        QVERIFY(remove.exec(QStringLiteral("Delete from Checkinout where CheckTime='%1'")
                                .arg(app::DatabaseTimeText(late))));
        QVERIFY(rig.query(kManyFrom, kManyTo));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), kManyRecords);
        // Person by person, each one's records in time order; card + fingerprint 1 as mode.
        const QStringList people = rig.gridColumn(RecordGridModel::UseridColumn);
        const QStringList times = rig.gridColumn(RecordGridModel::CheckTimeColumn);
        // Neighbouring rows must be in text order by person and, within one person, strictly in
        // time order, across every fetched chunk.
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
        // Showing the grid alone must not fetch past the first chunk.
        QCOMPARE(model.rowCount(), RecordGridModel::kChunkRows);
        rig.area->grid()->scrollToBottom();
        // Scrolling to the bottom makes the view ask for more rows; the check waits up to
        // kJobTimeoutMs for the count to grow.
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() > RecordGridModel::kChunkRows, kJobTimeoutMs);

        // Another tab in front closes the query: the grid is empty and there is nothing to
        // export until the next query.
        rig.area->tabLeft();
        // Leaving the tab empties the model; it does not only hide it.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!rig.area->isExportEnabled());
    }

    void languageRelabelsTheArea() {
        // The guard keeps the language change inside this test, so the other tests still get the
        // built-in texts.
        test::BuiltInLanguageGuard guard;
        Rig rig(m_folder);
        const app::LanguageLoad english =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        QVERIFY2(english.texts, qPrintable(english.error));
        app::SetActiveLanguage(english.texts);
        // A mask of 3 ticks the first two entries; together with the typed pattern, this is user
        // state that relabelling must keep.
        rig.fields().fieldList()->setMask(3);
        rig.fields().datePatternList()->setEditText(QStringLiteral("yy/mm/dd"));
        rig.area->applyTexts();

        // The from-date box carries this property, set to true.
        QCOMPARE(rig.area->fromEdit()->property("tavrelNoLanguageTexts").toBool(), true);
        // A control's caption is the text of the label whose buddy it is; an empty string means no
        // such label.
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
        // The grid headers come from the model, so applyTexts has to relabel the model as well as
        // the ribbon.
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
        // The wide range fills the grid; selecting row 1 needs at least two rows.
        QVERIFY(rig.query(QDate(2023, 1, 1), QDate(2024, 3, 31)));
        rig.area->grid()->selectRow(1);
        QVERIFY(test::SaveScreenshot(rig.host.get(), QStringLiteral("records-work-area")));
        QVERIFY(test::SaveScreenshot(rig.area, QStringLiteral("records-grid")));
        // The ribbon picture has to show the records tab, so its page must be visible within the
        // ribbon first.
        QWidget* page = rig.ribbon->findChild<QWidget*>(QStringLiteral("dxRibbon1Tab4Page"));
        QVERIFY(page);
        QVERIFY(page->isVisibleTo(rig.ribbon));
        QVERIFY(test::SavePicture(rig.ribbon, QStringLiteral("records-ribbon")));
    }
};

QTEST_MAIN(TestRecordQueryArea)
#include "test_record_query.moc"
