// The records tab's export: the export settings in the real ribbon and exports run by a real
// command engine on its own thread, with the status bar's progress bar and stop button.
#include "RecordsRig.h"

using namespace tavrel;
using namespace records_test;
using ui::RecordGridModel;

// Each test builds its own Rig over the shared program folder, runs a query and then exports. A
// test either clicks S_Export and reads the prompts, or calls exportAndWait, which hands back the
// arguments of the finished signal: ok, stopped and the count written.
class TestRecordExportArea : public RecordsTestCase {
    Q_OBJECT

private slots:
    // Runs once before every test, so every Rig below opens the same folder. Settings stored by
    // one test, such as the encoding choice, are still there for the next Rig.
    void initTestCase() { prepareFolder(); }

    // Each row gives the field settings, the name returned by the save dialog, the name the file
    // should end up with and the exact text it should hold. A "%1" in the expected text stands for
    // the status name and is filled in by exportsFiles.
    void exportsFiles_data() {
        QTest::addColumn<FieldValues>("values");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");
        // The CSV header for all nine fields. The mask bits follow this order: bit 0 is the
        // number, bit 1 the name, bit 2 the date/time, and 511 sets all nine.
        const QString all =
            QStringLiteral("编号,姓名,日期/时间,机器号,机器名称,状态,状态名称,部门,职务");
        FieldValues defaults;
        QTest::newRow("text, defaults")
            << defaults << QStringLiteral("plain.txt") << QStringLiteral("plain.txt")
            << QStringLiteral("000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues dashes;
        // Separator 4 with a count of "3" puts three dashes between fields, so "000123" and the
        // date are joined by "---".
        dashes.separator = 4; // "-"
        dashes.separatorCount = QStringLiteral("3");
        QTest::newRow("text, three dashes")
            << dashes << QStringLiteral("dashes.txt") << QStringLiteral("dashes.txt")
            << QStringLiteral("000123---2024-03-05 08:07:09---1---I\r\n");
        FieldValues joined;
        // An empty count leaves no separator at all, so every field runs into the next.
        joined.separatorCount = QString();
        QTest::newRow("text, no separator count")
            << joined << QStringLiteral("joined.txt") << QStringLiteral("joined.txt")
            << QStringLiteral("0001232024-03-05 08:07:091I\r\n");
        FieldValues unpadded;
        // Width 0 turns padding off and leaves the number as "123".
        unpadded.idWidth = QStringLiteral("0");
        QTest::newRow("text, width 0")
            << unpadded << QStringLiteral("unpadded.txt") << QStringLiteral("unpadded.txt")
            << QStringLiteral("123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues wide;
        // A width of 20 is still expected to give twelve digits, not twenty.
        wide.idWidth = QStringLiteral("20");
        QTest::newRow("text, width 20")
            << wide << QStringLiteral("wide.txt") << QStringLiteral("wide.txt")
            << QStringLiteral("000000000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues dateOnly;
        // Mask 4 keeps only the date/time field. The typed pattern gives 20240305080709 for
        // 2024-03-05 08:07:09.
        dateOnly.mask = 4;
        dateOnly.datePattern = QStringLiteral("yyyymmddhhmmss");
        QTest::newRow("text, date only, typed pattern")
            << dateOnly << QStringLiteral("date.txt") << QStringLiteral("date.txt")
            << QStringLiteral("20240305080709\r\n");
        FieldValues shortDate;
        shortDate.mask = 4;
        // Single "m" and "d" drop the leading zeros, so March 5 comes out as 3-5.
        shortDate.datePattern = QStringLiteral("yyyy-m-d hh:mm:ss");
        QTest::newRow("text, short date")
            << shortDate << QStringLiteral("short.txt") << QStringLiteral("short.txt")
            << QStringLiteral("2024-3-5 08:07:09\r\n");
        // The chosen ".TXT" is replaced with the format's lower-case extension. The check after
        // the export confirms that no file under the chosen name exists.
        QTest::newRow("text, upper-case extension replaced")
            << defaults << QStringLiteral("report.TXT") << QStringLiteral("report.txt")
            << QStringLiteral("000123\t2024-03-05 08:07:09\t1\tI\r\n");
        FieldValues csv;
        // Format 1 writes a header line first. A chosen name with no extension gets ".csv" added.
        csv.format = 1;
        QTest::newRow("csv, defaults")
            << csv << QStringLiteral("records") << QStringLiteral("records.csv")
            << QStringLiteral("编号,日期/时间,机器号,状态\r\n000123,2024-03-05 08:07:09,1,I\r\n");
        FieldValues csvAll;
        csvAll.format = 1;
        csvAll.mask = 511;
        csvAll.separator = 0; // not used by CSV
        // A chosen ".txt" is turned into ".csv" because the format decides the extension, not the
        // dialog.
        QTest::newRow("csv, all fields")
            << csvAll << QStringLiteral("all.txt") << QStringLiteral("all.csv")
            << all + QStringLiteral("\r\n000123,张三,2024-03-05 08:07:09,1,Front door,I,%1,Sales,"
                                    "Clerk\r\n");
    }
    // The query covers one day that holds exactly one record, so the count and the progress are
    // both 1.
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
        // Each dialog call records two entries, the starting folder and then the filter, so
        // value(1) is the filter of the first call.
        QCOMPARE(rig.chooserCalls.value(1), values.format == 1
                                                ? QStringLiteral("CSV文件 (*.csv)")
                                                : QStringLiteral("文本文件 (*.txt)"));
        const QString path = outPath(saved);
        QCOMPARE(
            ReadFile(path),
            Encoded(expected.contains(QLatin1String("%1")) ? expected.arg(m_statusI) : expected));
        // Only meaningful when the extension was changed: the file must not also exist under the
        // name the dialog returned.
        if (chosen != saved)
            QVERIFY(!QDir(m_out.path()).entryList(QDir::Files).contains(chosen));
        // Exactly one prompt is expected, the success notice with the full saved path. No
        // overwrite question appears because each row's file is removed at the end.
        QCOMPARE(rig.prompter.asked,
                 QStringList({QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path)}));
        // The progress bar ran from 0 to the one row; the stop button is off again.
        QCOMPARE(rig.status->progressBar()->maximum(), 1);
        QCOMPARE(rig.status->progressBar()->value(), 1);
        QVERIFY(!rig.status->stopButton()->isEnabled());
        QVERIFY(rig.ribbon->isEnabled());
        // A file left behind would make the next row or test meet the replace question.
        QFile::remove(path);
    }

    void exportsASpreadsheet() {
        Rig rig(m_folder);
        // A range of several days. Only the format and the package signature are checked here, not
        // the rows.
        QVERIFY(rig.query(kDay, QDate(2024, 3, 7)));
        // Asks for the spreadsheet format, as the Excel filter checked below shows. The ".xls"
        // name is saved as ".xlsx".
        rig.setFields(FieldValues{2});
        rig.chosenName = outPath(QStringLiteral("sheet.xls"));
        QVERIFY(rig.exportAndWait());
        const QString path = outPath(QStringLiteral("sheet.xlsx"));
        QVERIFY(ReadFile(path).startsWith("PK")); // a zip package
        QCOMPARE(rig.chooserCalls.value(1), QStringLiteral("Excel文件 (*.xlsx)"));
        QCOMPARE(rig.prompter.asked,
                 QStringList({QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path)}));
    }

    // With no field checked, the export stops before the save dialog: there is one notice, no
    // dialog call, no job and no file.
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
        // An empty chosen name stands for a cancelled dialog.
        rig.chosenName.clear();
        rig.button("S_Export")->click();
        // Two entries means the dialog was opened once. After that nothing was asked or started.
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
        // Declining the replace question must leave the old bytes untouched and start no job.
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
        // The second run asks the replace question again, now answered yes, and then shows the
        // success notice.
        QCOMPARE(rig.prompter.asked.size(), 2);
        QVERIFY(rig.prompter.asked[1].startsWith(QStringLiteral("notice:记录已成功导出到")));
        QFile::remove(path);
    }

    void failureShowsTheSystemMessage() {
        Rig rig(m_folder);
        QVERIFY(rig.query(kDay, kDay));
        // The folder does not exist, so opening the file fails. That failure is reported through
        // ok = false and one notice without the success text.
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
        // The observer runs on the engine thread after each written line. At the third line it
        // signals the test and then blocks on `stopped`, so the file holds exactly three lines
        // while the stop is clicked. Its timeout keeps the engine thread from hanging if the test
        // fails first.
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
        QTRY_VERIFY_WITH_TIMEOUT(rig.status->stopButton()->isEnabled(), kJobTimeoutMs);
        QVERIFY(!rig.ribbon->isEnabled());
        // The stop asks a question first, which is the confirm prompt counted below. Only after
        // that is the blocked observer released, so the export sees the stop before writing a
        // fourth line.
        rig.status->stopButton()->click();
        stopped.release();
        QVERIFY(finished.wait(kJobTimeoutMs));
        // Waiting for the engine and then processing events lets the queued status-bar and ribbon
        // updates land before they are checked.
        QVERIFY(rig.engine->waitIdle(kJobTimeoutMs));
        QCoreApplication::processEvents();

        QCOMPARE(finished.first().value(0).toBool(), true);
        QCOMPARE(finished.first().value(1).toBool(), true);
        QCOMPARE(finished.first().value(2).toLongLong(), kStopAfter);
        const QStringList lines = Lines(ReadFile(path));
        QCOMPARE(lines.size(), int(kStopAfter));
        // The first line is the earliest record of the range, so stopping keeps the beginning of
        // the file.
        QCOMPARE(lines.first(), QStringLiteral("002001\t2023-01-01 00:00:00\t1\tI"));
        // The stop question, then the same notice as a finished export.
        QCOMPARE(rig.prompter.asked.size(), 2);
        QVERIFY(rig.prompter.asked[0].startsWith(QStringLiteral("confirm:ok:")));
        QCOMPARE(rig.prompter.asked[1], QStringLiteral("notice:记录已成功导出到“ %1 ”").arg(path));
        QVERIFY(!rig.status->stopButton()->isEnabled());
        QVERIFY(rig.ribbon->isEnabled());
        // The maximum still covers the whole query while the value stays at the three lines
        // written.
        QCOMPARE(rig.status->progressBar()->maximum(), kManyRecords);
        QCOMPARE(rig.status->progressBar()->value(), int(kStopAfter));
    }

    // The code page of text and CSV files is chosen on the tab, kept in the settings file for
    // the next start, and used by the export; the language has no say in it.
    void encodingIsChosenOnTheTab() {
        // The combo is found by its object name on the rig's host.
        const auto encoding = [](const Rig& rig) {
            return rig.host->findChild<QComboBox*>(QStringLiteral("E_Encoding"));
        };
        {
            Rig rig(m_folder);
            QComboBox* list = encoding(rig);
            QVERIFY(list);
            // A folder that has never stored a choice starts on GBK.
            QCOMPARE(list->currentText(), QStringLiteral("GBK"));
            QVERIFY(list->isEnabled());
            list->setCurrentIndex(list->findText(QStringLiteral("UTF-8")));
            QVERIFY(rig.query(kDay, kDay));
            FieldValues names;
            // Mask 3 selects the number and the name, so the name's bytes show the encoding.
            names.mask = 3;
            rig.setFields(names);
            rig.chosenName = outPath(QStringLiteral("utf8.txt"));
            QVERIFY(rig.exportAndWait());
            // UTF-8 output starts with the byte-order mark EF BB BF before the first line.
            QCOMPARE(ReadFile(rig.chosenName), QByteArray("\xEF\xBB\xBF"
                                                          "000123\t\xE5\xBC\xA0\xE4\xB8\x89\r\n"));
            // Spreadsheets are always Unicode: there is nothing to choose.
            rig.fields().formatList()->setCurrentIndex(2);
            // Format 2 is the spreadsheet, so the encoding list is turned off.
            QVERIFY(!list->isEnabled());
        }
        // A new Rig reads the choice stored by the first one. Setting GBK back and checking a
        // third Rig shows the change is stored right away, and it returns the folder to its
        // default.
        Rig again(m_folder);
        QComboBox* list = encoding(again);
        QCOMPARE(list->currentText(), QStringLiteral("UTF-8"));
        list->setCurrentIndex(list->findText(QStringLiteral("GBK")));
        Rig third(m_folder);
        QCOMPARE(encoding(third)->currentText(), QStringLiteral("GBK"));
    }
};

// Creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestRecordExportArea)
#include "test_record_export.moc"
