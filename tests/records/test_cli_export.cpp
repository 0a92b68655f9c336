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
        int exitCode = -1;
        QString out;
        QString err;
    };

    Result run(const QStringList& arguments) const {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setWorkingDirectory(m_home.path());
        process.start(
            QStringLiteral(TAVREL_CLI_PATH),
            QStringList{QStringLiteral("--home"), m_home.path(), QStringLiteral("export")} +
                arguments);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString path(const QString& name) const { return QDir(m_home.path()).filePath(name); }

    static QByteArray readFile(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + path("Viz2003.db"), {});
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(test::PrepareRecordWorld(*opened.connection));
        const QDateTime first(QDate(2024, 3, 5), QTime(8, 7, 9));
        QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser, first));
        QVERIFY(test::StoreRecord(*opened.connection, test::kQuotedUser, first.addDays(1), "O"));
        QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser, first.addDays(5)));
    }

    void exports_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("file"); // empty: none is checked
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("err"); // a part of standard error

        const QStringList march{"--from", "2024-03-05", "--to", "2024-03-06"};
        QTest::newRow("defaults") << march + QStringList{"--format", "txt", "--output", "plain.txt"}
                                  << 0 << "plain.txt"
                                  << QByteArray("000123\t2024-03-05 08:07:09\t1\tI\r\n"
                                                "000007\t2024-03-06 08:07:09\t1\tO\r\n")
                                  << "exporting 2 records";
        QTest::newRow("settings")
            << march + QStringList{"--format",          "txt", "--output",      "set.txt",
                                   "--fields",          "37",  "--date-format", "yyyymmddhhmmss",
                                   "--id-width",        "0",   "--separator",   "Space",
                                   "--separator-count", "2"}
            << 0 << "set.txt" << QByteArray("123  20240305080709  I\r\n7  20240306080709  O\r\n")
            << "";
        QTest::newRow("extension made exact")
            << march + QStringList{"--format", "txt", "--output", "report.TXT", "--fields", "1"}
            << 0 << "report.txt" << QByteArray("000123\r\n000007\r\n") << "";
        QTest::newRow("csv in GBK with quoting")
            << march + QStringList{"--format", "csv", "--output", "names.csv", "--fields", "3"} << 0
            << "names.csv"
            << QByteArray("\xB1\xE0\xBA\xC5,\xD0\xD5\xC3\xFB\r\n"
                          "000123,\xD5\xC5\xC8\xFD\r\n000007,\"Li, \"\"Wei\"\"\"\r\n")
            << "";
        QTest::newRow("empty range writes no file")
            << QStringList{"--from",   "2025-01-01", "--to",     "2025-01-31",
                           "--format", "txt",        "--output", "none.txt"}
            << 1 << "none.txt" << QByteArray("<missing>") << "没有记录";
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
        QTest::newRow("mask too large")
            << march + QStringList{"--format", "txt", "--output", "x.txt", "--fields", "512"} << 2
            << "" << QByteArray() << "--fields";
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
        if (exitCode == 0)
            QVERIFY2(result.out.contains(QStringLiteral("记录已成功导出到")),
                     qPrintable(result.out));
        else
            QCOMPARE(result.out, QString());
        if (!file.isEmpty())
            QCOMPARE(readFile(path(file)), contents);
        QVERIFY(!QFile::exists(path("x.txt")));
    }

    void spreadsheet() {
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
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
