#include "../personnel/SheetWorkbook.h"
#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace {

// What tavrel-cli may take of the address space while it reads a hostile workbook: far more
// than a personnel list needs, far less than padding a million rows to a thousand cells.
constexpr rlim_t kCliAddressSpace = rlim_t(2) * 1024 * 1024 * 1024;
// The rows of the hostile sheet, below the heading row.
constexpr int kHostileRows = 1048000;

// tavrel-cli in a program folder with its address space limited; exitCode -1 also when it
// crashed or did not end in time.
tavrel::test::CliResult RunCliLimited(const QString& home, const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        const rlimit limit{kCliAddressSpace, kCliAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(TAVREL_CLI_PATH), QStringList{"--home", home} + arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QString::fromUtf8(process.readAllStandardError())};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The text of a CSV file as the export wrote it: UTF-8 after its mark, GBK otherwise.
QString CsvText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

} // namespace

// tavrel-cli person import and export as a script runs them against a program folder: the
// lines it prints parsed into their fields, the exit status a script branches on, and what
// a later process finds stored.
class TestCliPersonFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    tavrel::test::CliResult run(const QStringList& arguments) const {
        return tavrel::test::RunCliIn(m_home.path(), arguments);
    }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = QDir(m_home.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Standard output's lines as "LINE action number reason-present".
    static QStringList rows(const tavrel::test::CliResult& result) {
        QStringList parsed;
        for (const QString& line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() < 4)
                return {QStringLiteral("<malformed> ") + line};
            const bool refused = fields[1] == QLatin1String("refused");
            // A refused row carries its reason; the others carry none.
            if (fields.size() != (refused ? 5 : 4) || (refused && fields[4].isEmpty()))
                return {QStringLiteral("<malformed> ") + line};
            parsed << QStringList{fields[0], fields[1], fields[2], fields[3]}.join(u' ');
        }
        return parsed;
    }

    QStringList listed() const {
        QStringList numbers;
        for (const QString& line : run({"person", "list"}).lines())
            numbers << line.section(u'\t', 0, 0);
        return numbers;
    }

private slots:
    void importThenExport() {
        QVERIFY(m_home.isValid());
        QCOMPARE(run({"dept", "add", "--name", "Sales"}).exitCode, 0);
        const QString file =
            write("staff.csv", QByteArray("\xEF\xBB\xBFNumber,Name,Card,Department path,Phone\r\n"
                                          "1001,Ann,555,Sales,123\r\n"
                                          "0102,Bob,,,\r\n"
                                          "12a,Cid,,,\r\n"
                                          "1003,Dan,555,,\r\n"
                                          "1004,Eve,,Nowhere,\r\n"
                                          "1005,Fay,,,\r\n"));
        QVERIFY(!file.isEmpty());
        const QStringList expected{"2 add 1001 Ann",     "3 refused 0102 Bob", "4 refused 12a Cid",
                                   "5 refused 1003 Dan", "6 refused 1004 Eve", "7 add 1005 Fay"};

        const auto dryRun = run({"person", "import", file, "--dry-run"});
        QCOMPARE(dryRun.exitCode, 1); // rows were refused
        QCOMPARE(rows(dryRun), expected);
        QVERIFY2(dryRun.err.contains("2 added, 0 changed, 0 unchanged, 4 refused; dry run"),
                 qPrintable(dryRun.err));
        QCOMPARE(listed(), QStringList());

        const auto imported = run({"person", "import", file});
        QCOMPARE(imported.exitCode, 1);
        QCOMPARE(rows(imported), expected);
        QCOMPARE(listed(), (QStringList{"1001", "1005"}));

        // What was exported comes back as the same persons, unchanged and refused by nothing.
        for (const QString name : {"out.csv", "out.xlsx"}) {
            const QString path = QDir(m_home.path()).filePath(name);
            const auto exported = run({"person", "export", path});
            QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
            QCOMPARE(exported.out, "2 persons written to " + path + "\n");
            const auto again = run({"person", "import", path});
            QVERIFY2(again.exitCode == 0, qPrintable(again.err));
            QCOMPARE(rows(again), (QStringList{"2 same 1001 Ann", "3 same 1005 Fay"}));
        }
        const auto sales = run({"person", "list", "--id", "1001"}).lines();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.front().section(u'\t', 6, 6), QStringLiteral("Sales"));

        // A file that cannot be read stores nothing and says why.
        const QString broken = write("broken.xlsx", "not a workbook");
        const auto refused = run({"person", "import", broken});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.contains(broken), qPrintable(refused.err));
    }

    void exportedFilesReadBack_data() {
        QTest::addColumn<QString>("encoding"); // the export code page setting
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("value"); // name and phone of the person
        QTest::addColumn<QString>("cell");  // how a CSV line holds it; empty for a workbook

        struct Value {
            const char* tag;
            QString value;
            QString cell;
        };
        const Value values[] = {
            // GBK D6 B0 D4 B1, which are valid UTF-8 too.
            {"GBK bytes that read as UTF-8", QStringLiteral("职员"), QStringLiteral("职员")},
            // UTF-8 E7 8E 8B E4 BC 9F, which are valid GBK too.
            {"UTF-8 bytes that read as GBK", QStringLiteral("王伟"), QStringLiteral("王伟")},
            {"plain", QStringLiteral("Ann Lee"), QStringLiteral("Ann Lee")},
            {"apostrophe inside", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
            {"formula", QStringLiteral("=HYPERLINK(\"http://example.com\",\"x\")"),
             QStringLiteral("\"'=HYPERLINK(\"\"http://example.com\"\",\"\"x\"\")\"")},
            {"plus", QStringLiteral("+1+1"), QStringLiteral("'+1+1")},
            {"minus", QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
            {"at", QStringLiteral("@SUM(1)"), QStringLiteral("'@SUM(1)")},
            {"leading apostrophe", QStringLiteral("'quoted"), QStringLiteral("''quoted")},
        };
        for (const Value& value : values) {
            for (const char* encoding : {"GBK", "UTF-8"})
                QTest::addRow("%s, csv, %s", encoding, value.tag)
                    << encoding << "out.csv" << value.value << value.cell;
            QTest::addRow("xlsx, %s", value.tag) << "GBK"
                                                 << "out.xlsx" << value.value << QString();
        }
    }
    // Whatever the export code page, a file the program wrote reads back as the persons it
    // was written from; a CSV cell a spreadsheet would run is written as text.
    void exportedFilesReadBack() {
        QFETCH(QString, encoding);
        QFETCH(QString, file);
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile settings(QDir(home.path()).filePath("RIRuzuz.dat"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[System]\r\nExportEncoding=" + encoding.toLatin1() + "\r\n");
        settings.close();
        // The value is the only text of the file beyond ASCII, as in a company whose
        // departments have Latin names.
        const auto top = tavrel::test::RunCliIn(home.path(), {"dept", "list"});
        QVERIFY2(top.exitCode == 0, qPrintable(top.err));
        const QString topId = top.out.section(u'\t', 0, 0);
        QCOMPARE(tavrel::test::RunCliIn(home.path(),
                                        {"dept", "rename", "--id", topId, "--name", "Head office"})
                     .exitCode,
                 0);
        const auto added = tavrel::test::RunCliIn(
            home.path(), {"person", "add", "--id", "1", "--name", value, "--phone", value});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        const QString path = QDir(home.path()).filePath(file);
        const auto exported = tavrel::test::RunCliIn(home.path(), {"person", "export", path});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
        if (!cell.isEmpty()) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), encoding == QLatin1String("UTF-8"));
            const QString text = CsvText(bytes);
            QVERIFY2(text.contains("\r\n1," + cell + ","), qPrintable(text));
            QCOMPARE(text.count(cell), 2); // the name and the phone
        }
        const auto imported = tavrel::test::RunCliIn(home.path(), {"person", "import", path});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        QCOMPARE(rows(imported), QStringList{"2 same 1 " + value});
    }

    void hostileWorkbook_data() {
        // Every row below the headings: one cell in column 1,000. The same text each time, so
        // that a million of them pack into a few tens of kilobytes.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // a part of standard error

        QTest::newRow("empty cells far right") << QByteArray("<row><c r=\"ALL2\"/></row>") << 0
                                               << "0 added, 0 changed, 0 unchanged, 0 refused";
        QTest::newRow("values far right")
            << QByteArray("<row><c r=\"ALL2\" t=\"inlineStr\"><is><t>x</t></is></c></row>") << 1
            << "more than 4194304 cells";
    }
    // A small workbook whose sheet claims a million rows reaching to column 1,000 is read
    // within a bounded memory, or refused with a message; never a crash.
    void hostileWorkbook() {
        QFETCH(QByteArray, row);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const QString path = QDir(m_home.path()).filePath("hostile.xlsx");
        QVERIFY(tavrel::test::WriteSheetWorkbook(path, kHostileRows + 1, [&](int number) {
            if (number > 1)
                return row;
            return "<row r=\"1\">" + tavrel::test::TextCell("A1", "number") +
                   tavrel::test::TextCell("B1", "name") + "</row>";
        }));
        QVERIFY(QFileInfo(path).size() < 256 * 1024);
        const auto imported = RunCliLimited(m_home.path(), {"person", "import", path});
        QVERIFY2(imported.exitCode == exitCode, qPrintable(imported.err));
        QVERIFY2(imported.err.contains(err), qPrintable(imported.err));
        QVERIFY(imported.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliPersonFiles)
#include "test_cli_person_files.moc"
