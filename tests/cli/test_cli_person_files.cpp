#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestCliPersonFiles)
#include "test_cli_person_files.moc"
