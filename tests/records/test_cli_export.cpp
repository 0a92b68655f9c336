/*
 * Runs the tavrel-cli export command as a real child process against a temporary program folder
 * whose SQLite database initTestCase fills with four records: three in March and one in April.
 * Each data-driven case passes arguments, then checks the exit code, a piece of standard error,
 * standard output and the exact bytes of the written file. Every run shares the folder, so state
 * carries over between rows: codePage writes RIRuzuz.dat before each run and removes it after. The
 * exports rows also depend on their order, since "existing file needs --yes" expects the plain.txt
 * that "defaults" wrote.
 */
#include "RecordFixture.h"
#include "app/DatabaseConnection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

// tavrel-cli export as a script runs it: a program folder whose default SQLite database holds
// a few records, each case a real process.
class TestCliExport : public QObject {
    Q_OBJECT

    struct Result {
        // Stays -1 when the process does not finish in time, so a timed-out run fails every
        // exit-code check, whose expected values are 0, 1 or 2.
        int exitCode = -1;
        QString out;
        QString err;
    };

    Result run(const QStringList& arguments) const {
        QProcess process;
        // With the null device as standard input, the process reads end of file at once instead of
        // blocking on the test's input.
        process.setStandardInputFile(QProcess::nullDevice());
        // Both the working directory and --home are the temporary folder, so a relative --output
        // such as "plain.txt" lands where path() looks, whichever of the two the program resolves
        // it against.
        process.setWorkingDirectory(m_home.path());
        process.start(
            QStringLiteral(TAVREL_CLI_PATH),
            QStringList{QStringLiteral("--home"), m_home.path(), QStringLiteral("export")} +
                arguments);
        // On timeout a default Result comes back: exit code -1 and empty streams.
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString path(const QString& name) const { return QDir(m_home.path()).filePath(name); }

    // Returns "<missing>" when the file cannot be opened, so rows can state "no file was written"
    // as expected contents.
    static QByteArray readFile(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // The database file is created inside the temporary folder, as the program's default
        // database there.
        auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + path("Viz2003.db"), {});
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(test::PrepareRecordWorld(*opened.connection));
        // Records fall on the 5th, 6th and 10th of March at 08:07:09, so the 5 to 6 March range
        // holds two records and all of March holds three.
        const QDateTime first(QDate(2024, 3, 5), QTime(8, 7, 9));
        QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser, first));
        QVERIFY(test::StoreRecord(*opened.connection, test::kQuotedUser, first.addDays(1), "O"));
        QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser, first.addDays(5)));
        // April holds one record of a person whose name GBK cannot write.
        QVERIFY(test::ExecuteAll(opened.connection->database(),
                                 {QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                                 "values('42','Nguyễn',1,'')")}));
        // A single record on 5 April, which only the april rows of codePage select.
        QVERIFY(test::StoreRecord(*opened.connection, QStringLiteral("42"), first.addMonths(1)));
        // A language whose code page holds no Chinese, for the settings file to choose.
        QFile western(path("Western.ini"));
        QVERIFY(western.open(QIODevice::WriteOnly));
        // A language file whose code page is 1252. The "whatever the language" rows select it to
        // show that it does not change the export encoding.
        western.write("[LanguageOptions]\r\nPageCode=1252\r\n");
    }

    // An empty QByteArray still creates RIRuzuz.dat, just with no settings in it.
    void writeSettings(const QByteArray& contents) const {
        QFile file(path("RIRuzuz.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The code page of text and CSV files is the user's choice (stored, or --encoding for one
    // run), never the language's; a character it cannot hold fails the export.
    void codePage_data() {
        QTest::addColumn<QByteArray>("settings"); // RIRuzuz.dat
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("contents"); // of out.txt; "<missing>" when none
        QTest::addColumn<QString>("err");         // a part of standard error

        // One day and --fields 3 select exactly one line: the plain user's id and name.
        const QStringList names{"--from", "2024-03-05", "--to", "2024-03-05", "--format",
                                "txt",    "--fields",   "3",    "--output",   "out.txt"};
        // Expected line: the six-digit id, a tab and the name. The UTF-8 form opens with the
        // byte-order mark.
        const QByteArray gbk("000123\t\xD5\xC5\xC8\xFD\r\n");
        const QByteArray utf8("\xEF\xBB\xBF"
                              "000123\t\xE5\xBC\xA0\xE4\xB8\x89\r\n");
        // Empty settings contents leave the encoding at its default.
        QTest::newRow("GBK by default") << QByteArray() << names << 0 << gbk << "";
        QTest::newRow("GBK whatever the language")
            << QByteArray("[System]\r\nLanguage=Western\r\n") << names << 0 << gbk << "";
        QTest::newRow("UTF-8 stored")
            << QByteArray("[System]\r\nLanguage=Western\r\nExportEncoding=UTF-8\r\n") << names << 0
            << utf8 << "";
        QTest::newRow("--encoding utf8 over the stored GBK")
            << QByteArray("[System]\r\nExportEncoding=GBK\r\n")
            << names + QStringList{"--encoding", "utf8"} << 0 << utf8 << "";
        QTest::newRow("--encoding gbk over the stored UTF-8")
            << QByteArray("[System]\r\nExportEncoding=UTF-8\r\n")
            << names + QStringList{"--encoding", "gbk"} << 0 << gbk << "";
        // The output is named out.txt but the format is csv, so nothing is expected at out.txt;
        // the file is checked at out.csv in codePage instead.
        QTest::newRow("csv in UTF-8 has the mark before its heading")
            << QByteArray() << QStringList{"--from",   "2024-03-05", "--to",       "2024-03-05",
                                           "--format", "csv",        "--fields",   "1",
                                           "--output", "out.txt",    "--encoding", "UTF-8"}
            << 0 << QByteArray("<missing>") << "";
        // Argument errors end with exit code 2, and the message names the option at fault.
        QTest::newRow("unknown --encoding")
            << QByteArray() << names + QStringList{"--encoding", "latin1"} << 2
            << QByteArray("<missing>") << "--encoding";
        QTest::newRow("--encoding with xlsx")
            << QByteArray()
            << QStringList{"--from", "2024-03-05", "--to",    "2024-03-05", "--format",
                           "xlsx",   "--output",   "out.txt", "--encoding", "utf8"}
            << 2 << QByteArray("<missing>") << "--encoding";
        const QStringList april{"--from", "2024-04-05", "--to", "2024-04-05", "--format",
                                "txt",    "--fields",   "3",    "--output",   "out.txt"};
        // A character GBK cannot hold fails at export time with exit code 1. Standard error then
        // names that character.
        QTest::newRow("a character GBK lacks fails the export")
            << QByteArray() << april << 1 << QByteArray("<missing>") << "ễ";
        QTest::newRow("the same in UTF-8")
            << QByteArray() << april + QStringList{"--encoding", "utf8"} << 0
            << QByteArray("\xEF\xBB\xBF"
                          "000042\tNguy\xE1\xBB\x85n\r\n")
            << "";
    }
    void codePage() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, contents);
        QFETCH(QString, err);
        // Both possible outputs are removed first, so a file left by an earlier row cannot pass as
        // this row's output.
        QFile::remove(path("out.txt"));
        QFile::remove(path("out.csv"));
        writeSettings(settings);
        const Result result = run(arguments);
        // Removed right after the run, so later tests run with no settings file at all.
        QFile::remove(path("RIRuzuz.dat"));
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QCOMPARE(readFile(path("out.txt")), contents);
        if (arguments.contains(QStringLiteral("csv"))) {
            // With --fields 1 the CSV holds the byte-order mark, one heading cell, then the single
            // id.
            QCOMPARE(readFile(path("out.csv")), QByteArray("\xEF\xBB\xBF\xE7\xBC\x96\xE5\x8F\xB7"
                                                           "\r\n000123\r\n"));
        }
    }

    void exports_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("file"); // empty: none is checked
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("err"); // a part of standard error

        // Two days, matching two stored records.
        const QStringList march{"--from", "2024-03-05", "--to", "2024-03-06"};
        // Default fields give the zero-padded id, the time, a "1" column and the check type, each
        // separated by a tab.
        QTest::newRow("defaults") << march + QStringList{"--format", "txt", "--output", "plain.txt"}
                                  << 0 << "plain.txt"
                                  << QByteArray("000123\t2024-03-05 08:07:09\t1\tI\r\n"
                                                "000007\t2024-03-06 08:07:09\t1\tO\r\n")
                                  << "exporting 2 records";
        // Mask 37 is 1+4+32. Judging by these rows, it keeps the id, time and check type. Width 0
        // drops the zero padding, and "Space" repeated twice puts two spaces between fields.
        QTest::newRow("settings")
            << march + QStringList{"--format",          "txt", "--output",      "set.txt",
                                   "--fields",          "37",  "--date-format", "yyyymmddhhmmss",
                                   "--id-width",        "0",   "--separator",   "Space",
                                   "--separator-count", "2"}
            << 0 << "set.txt" << QByteArray("123  20240305080709  I\r\n7  20240306080709  O\r\n")
            << "";
        // The extension is rewritten to exactly ".txt", so the file is read back as report.txt.
        QTest::newRow("extension made exact")
            << march + QStringList{"--format", "txt", "--output", "report.TXT", "--fields", "1"}
            << 0 << "report.txt" << QByteArray("000123\r\n000007\r\n") << "";
        // The name holding a comma and quotes is wrapped in quotes, with its inner quotes doubled.
        QTest::newRow("csv in GBK with quoting")
            << march + QStringList{"--format", "csv", "--output", "names.csv", "--fields", "3"} << 0
            << "names.csv"
            << QByteArray("\xB1\xE0\xBA\xC5,\xD0\xD5\xC3\xFB\r\n"
                          "000123,\xD5\xC5\xC8\xFD\r\n000007,\"Li, \"\"Wei\"\"\"\r\n")
            << "";
        // Exit code 1 and no file at all when the range holds no records.
        QTest::newRow("empty range writes no file")
            << QStringList{"--from",   "2025-01-01", "--to",     "2025-01-31",
                           "--format", "txt",        "--output", "none.txt"}
            << 1 << "none.txt" << QByteArray("<missing>") << "没有记录";
        // Depends on "defaults" having written plain.txt. That file must be left untouched.
        QTest::newRow("existing file needs --yes")
            << march + QStringList{"--format", "txt", "--output", "plain.txt", "--fields", "1"} << 2
            << "plain.txt"
            << QByteArray("000123\t2024-03-05 08:07:09\t1\tI\r\n"
                          "000007\t2024-03-06 08:07:09\t1\tO\r\n")
            << "--yes";
        QTest::newRow("replaced with --yes")
            << march +
                   QStringList{"--format", "txt", "--output", "plain.txt", "--fields", "1", "--yes"}
            << 0 << "plain.txt" << QByteArray("000123\r\n000007\r\n") << "";
        QTest::newRow("no field") << march + QStringList{"--format", "txt",      "--output",
                                                         "x.txt",    "--fields", "0"}
                                  << 2 << "" << QByteArray() << "请选择导出的字段！";
        // A mask of 512 is rejected as an argument error.
        QTest::newRow("mask too large")
            << march + QStringList{"--format", "txt", "--output", "x.txt", "--fields", "512"} << 2
            << "" << QByteArray() << "--fields";
        // Dates without zero-padded month and day are rejected. The message shows the expected
        // form.
        QTest::newRow("bad date") << QStringList{"--from",   "2024-3-5", "--to",     "2024-03-06",
                                                 "--format", "txt",      "--output", "x.txt"}
                                  << 2 << "" << QByteArray() << "YYYY-MM-DD";
        QTest::newRow("reversed range")
            << QStringList{"--from",   "2024-03-06", "--to",     "2024-03-05",
                           "--format", "txt",        "--output", "x.txt"}
            << 2 << "" << QByteArray() << "--from";
        QTest::newRow("unknown format")
            << march + QStringList{"--format", "xls", "--output", "x.xls"} << 2 << ""
            << QByteArray() << "--format";
        QTest::newRow("separator not offered")
            << march + QStringList{"--format", "txt", "--output", "x.txt", "--separator", "|"} << 2
            << "" << QByteArray() << "--separator";
        QTest::newRow("separator with csv")
            << march + QStringList{"--format", "csv", "--output", "x.csv", "--separator", ","} << 2
            << "" << QByteArray() << "--format txt";
        QTest::newRow("width of three digits")
            << march + QStringList{"--format", "txt", "--output", "x.txt", "--id-width", "100"} << 2
            << "" << QByteArray() << "--id-width";
        // An empty err matches any standard error; only the exit code and the absence of x.txt are
        // checked.
        QTest::newRow("folder missing")
            << march + QStringList{"--format", "txt", "--output", "no/such/folder/x.txt"} << 1 << ""
            << QByteArray() << "";
    }
    void exports() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, err);
        const Result result = run(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        // Success prints its confirmation on standard output. Every failure leaves standard output
        // empty.
        if (exitCode == 0)
            QVERIFY2(result.out.contains(QStringLiteral("记录已成功导出到")),
                     qPrintable(result.out));
        else
            QCOMPARE(result.out, QString());
        if (!file.isEmpty())
            QCOMPARE(readFile(path(file)), contents);
        // Every row that names x.txt fails before writing, so no run may leave that file behind.
        QVERIFY(!QFile::exists(path("x.txt")));
    }

    void spreadsheet() {
        // An xlsx export to a .xls name is written as book.xlsx. Its first four bytes are the zip
        // local-file signature.
        const Result result = run({"--from", "2024-03-01", "--to", "2024-03-31", "--format", "xlsx",
                                   "--output", "book.xls"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(readFile(path("book.xlsx")).startsWith("PK\x03\x04"));
        QVERIFY(!QFile::exists(path("book.xls")));
        QVERIFY(result.err.contains(QStringLiteral("exporting 3 records")));
    }

    // A range without records must not cost the user the file of an earlier export.
    void emptyRangeKeepsAnEarlierFile_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("txt") << "txt";
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    // The earlier file exists and --yes allows replacing it, yet the empty range must still leave
    // it intact.
    void emptyRangeKeepsAnEarlierFile() {
        QFETCH(QString, format);
        const QString file = path(QStringLiteral("earlier.") + format);
        {
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier export\r\n");
        }
        const Result result = run({"--from", "2025-01-01", "--to", "2025-01-31", "--format", format,
                                   "--output", file, "--yes"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("没有记录")), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(readFile(file), QByteArray("earlier export\r\n"));
    }

private:
    // Removed together with its contents when the test object is destroyed.
    QTemporaryDir m_home;
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
