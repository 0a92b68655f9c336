// tavrel-cli person export and import as a site moves its personnel list: what one program
// folder exported reads back into the same folder unchanged and into a fresh one as the same
// persons, whatever the texts hold (blanks, a "/" in a department name, tabs and line breaks a
// terminal sent) and in whichever language the file was written. On both databases.
#include "../cli/CliProcess.h"
#include "PostgresCluster.h"
#include "SheetWorkbook.h"
#include "app/DatabaseConnection.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using tavrel::app::SqlDialect;
using tavrel::test::CliResult;

namespace {

const QString kEnglish = QStringLiteral("English");
const QString kChinese = QStringLiteral("Chinese");

// The text of a CSV file the export wrote in the default code page, GBK.
QString CsvText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder gbk("GBK");
    return gbk.decode(file.readAll());
}

// A program folder on a fresh database of the dialect, in a language.
class Home {
public:
    Home(tavrel::test::TestDatabases& databases, SqlDialect dialect, const QString& language) {
        m_connection = databases.emptyConnectionString(dialect, &m_error);
        QFile settings(QDir(m_dir.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        if (m_connection.isEmpty() || !settings.open(QIODevice::WriteOnly)) {
            m_error += QStringLiteral(" (no database for the program folder)");
            return;
        }
        settings.write("[SYSCONTROL]\r\nDBConnection=" + m_connection.toUtf8() +
                       "\r\n[System]\r\nLanguage=" + language.toUtf8() + "\r\n");
        const QString languageFile = QStringLiteral(TAVREL_LANG_DIR "/%1.ini").arg(language);
        if (!QFile::copy(languageFile, file(language + QStringLiteral(".ini"))))
            m_error = QStringLiteral("%1 cannot be copied").arg(languageFile);
    }
    bool valid() const { return m_error.isEmpty() && m_dir.isValid(); }
    const QString& error() const { return m_error; }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    CliResult cli(const QStringList& arguments) const {
        return tavrel::test::RunCliIn(m_dir.path(), arguments);
    }

    // The id of the department the command printed; empty when it failed.
    QString addDepartment(const QString& name, const QString& parent) const {
        const CliResult added = cli({"dept", "add", "--name", name, "--parent", parent});
        if (added.exitCode != 0)
            qWarning() << added.err;
        return added.exitCode == 0 ? added.out.section(u'\t', 0, 0) : QString();
    }

    // Head office > "A/B" > "C\D"; the ids of the two, empty when they cannot be made.
    QStringList addDepartments() const {
        const CliResult top = cli({"dept", "list"});
        if (top.exitCode != 0 || top.lines().isEmpty())
            return {};
        const QString slash =
            addDepartment(QStringLiteral("A/B"), top.lines().front().section(u'\t', 0, 0));
        const QString backslash =
            slash.isEmpty() ? QString() : addDepartment(QStringLiteral("C\\D"), slash);
        return backslash.isEmpty() ? QStringList() : QStringList{slash, backslash};
    }

    // Sets texts of a stored person as a backup from a terminal stores them: whatever the
    // terminal held, controls included.
    bool storeAsReceived(const QString& userid, const QVariantMap& columns) const {
        auto opened = tavrel::app::OpenDatabase(m_connection, m_dir.path());
        if (!opened.ok())
            return false;
        QStringList assignments;
        for (auto column = columns.begin(); column != columns.end(); ++column)
            assignments << column.key() + QStringLiteral(" = :") + column.key().toLower();
        QSqlQuery query(opened.connection->database());
        query.prepare(QStringLiteral("UPDATE Userinfo SET %1 WHERE Userid = :userid")
                          .arg(assignments.join(QStringLiteral(", "))));
        for (auto column = columns.begin(); column != columns.end(); ++column)
            query.bindValue(u':' + column.key().toLower(), column.value());
        query.bindValue(QStringLiteral(":userid"), userid);
        if (!query.exec() || query.numRowsAffected() != 1) {
            qWarning() << query.lastError().text();
            return false;
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_error;
};

// The import's lines as "LINE action number", or the line itself when it is not of that form.
QStringList actions(const CliResult& result) {
    QStringList parsed;
    for (const QString& line : result.lines())
        parsed << line.section(u'\t', 0, 2).replace(u'\t', u' ');
    return parsed;
}

} // namespace

class TestCliPersonRoundTrip : public QObject {
    Q_OBJECT

    tavrel::test::TestDatabases m_databases;

private slots:
    void exportedListReadsBack_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("language"); // of the folder that exports
        QTest::addColumn<QString>("headings"); // how a CSV file's heading line begins
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const QString name = tavrel::test::DialectName(dialect);
            for (const char* fileName : {"persons.csv", "persons.xlsx"}) {
                QTest::addRow("%s, %s, Chinese", qPrintable(name), fileName)
                    << dialect << fileName << kChinese << "编号,姓名,卡号,部门,组号,比对方式,";
                QTest::addRow("%s, %s, English", qPrintable(name), fileName)
                    << dialect << fileName << kEnglish
                    << "No.,Name,Card No.,Department,Group No.,Verify Mode,";
            }
        }
    }
    // One folder exports; the file imports back into it as unchanged persons, and into a
    // folder of the other language as the same persons, which export as the same file again.
    void exportedListReadsBack() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QString, fileName);
        QFETCH(QString, language);
        QFETCH(QString, headings);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        Home first(m_databases, dialect, language);
        Home second(m_databases, dialect, language == kEnglish ? kChinese : kEnglish);
        QVERIFY2(first.valid(), qPrintable(first.error()));
        QVERIFY2(second.valid(), qPrintable(second.error()));
        const QStringList departments = first.addDepartments();
        QCOMPARE(departments.size(), 2);
        QCOMPARE(second.addDepartments().size(), 2);
        QCOMPARE(first
                     .cli({"person", "add", "--id", "1", "--name", " padded ", "--phone", "   ",
                           "--dept", departments[0]})
                     .exitCode,
                 0);
        QCOMPARE(first.cli({"person", "add", "--id", "2", "--dept", departments[1]}).exitCode, 0);
        QVERIFY(first.storeAsReceived("2", {{"Name", QStringLiteral("Li\tWei")},
                                            {"Address", QStringLiteral("Road 1\r\nFloor 2")},
                                            {"Duty", QStringLiteral("\x01x")},
                                            {"Nation", QStringLiteral("\tlead")}}));
        const QStringList listed{"1\t padded \t\t1\t0\t1\tA/B\t0\t0\t",
                                 "2\tLi\\tWei\t\t1\t0\t1\tC\\\\D\t0\t0\t"};
        QCOMPARE(first.cli({"person", "list"}).lines(), listed);

        const QString exported = first.file(fileName);
        const CliResult written = first.cli({"person", "export", exported});
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        if (fileName.endsWith(QLatin1String(".csv"))) {
            const QString text = CsvText(exported);
            QVERIFY2(text.startsWith(headings), qPrintable(text));
            QVERIFY2(text.contains("/A\\/B,"), qPrintable(text));
        }

        const CliResult again = first.cli({"person", "import", exported});
        QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
        QCOMPARE(actions(again), (QStringList{"2 same 1", "3 same 2"}));

        const CliResult moved = second.cli({"person", "import", exported});
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.out + moved.err));
        QCOMPARE(actions(moved), (QStringList{"2 add 1", "3 add 2"}));
        QCOMPARE(second.cli({"person", "list"}).lines(), listed);
        // Every column came across: the second folder's file changes nothing in the first.
        const QString back = second.file(fileName);
        QCOMPARE(second.cli({"person", "export", back}).exitCode, 0);
        const CliResult returned = first.cli({"person", "import", back});
        QVERIFY2(returned.exitCode == 0, qPrintable(returned.out + returned.err));
        QCOMPARE(actions(returned), (QStringList{"2 same 1", "3 same 2"}));
    }

    void headingsAndDates_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // CSV bytes; for a workbook its rows' XML
        QTest::addColumn<QString>("listed");     // person list's line of the person
        QTest::addColumn<QString>("dates");      // birthday and employment date exported
        using tavrel::test::TextCell;
        const QString ann = "5\tAnn\t77\t3\t2\t3\t总公司\t0\t0\t";
        const struct {
            const char* tag;
            const char* fileName;
            QByteArray content;
            QString listed;
        } cases[] = {
            {"grid captions", "grid.csv",
             QStringLiteral("编号,姓名,卡号,出生日期,聘用日期,组号,比对方式,验证方式\r\n"
                            "5,Ann,77,2020-01-02 08:30,2021-03-04T09:15:00,3,2,3\r\n")
                 .toUtf8()
                 .prepend("\xEF\xBB\xBF"),
             ann},
            {"editor labels", "editor.csv",
             QStringLiteral("编号:,姓名：,卡号:,出生日期:,聘用日期:,组号:,比对方式:,用户类型:\r\n"
                            "5,Ann,77,2020/1/2 8:30:15,2021-03-04,3,2,3\r\n")
                 .toUtf8()
                 .prepend("\xEF\xBB\xBF"),
             ann},
            {"English captions", "english.csv",
             "No.,Name,Card No.,Date of Birth,Hire Date,Group No.,Verify Mode,User Type\r\n"
             "5,Ann,77,2020-01-02 08:30,2021-03-04 00:00:00,3,2,3\r\n",
             ann},
            {"workbook, date-time numbers", "numbers.xlsx",
             "<row r=\"1\">" + TextCell("A1", "No.") + TextCell("B1", "Name") +
                 TextCell("C1", "Card No.") + TextCell("D1", "Date of Birth") +
                 TextCell("E1", "Hire Date") + "</row><row r=\"2\">" + TextCell("A2", "5") +
                 TextCell("B2", "Ann") + TextCell("C2", "77") +
                 "<c r=\"D2\"><v>43832.354166666664</v></c><c r=\"E2\"><v>44259.385416666664</v>"
                 "</c></row>",
             "5\tAnn\t77\t1\t0\t1\t总公司\t0\t0\t"},
        };
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            for (const auto& each : cases)
                QTest::addRow("%s, %s", qPrintable(tavrel::test::DialectName(dialect)), each.tag)
                    << dialect << each.fileName << each.content << each.listed
                    << "2020-01-02,2021-03-04";
        }
    }
    // The program's own captions, in any of its languages, name the columns; a date-time
    // cell gives its date.
    void headingsAndDates() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, listed);
        QFETCH(QString, dates);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        Home home(m_databases, dialect, kChinese);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        const QString path = home.file(fileName);
        if (fileName.endsWith(QLatin1String(".xlsx"))) {
            QVERIFY(tavrel::test::WriteSheetWorkbook(path, 1, [&](int) { return content; }));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const CliResult imported = home.cli({"person", "import", path});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.out + imported.err));
        QVERIFY2(!imported.err.contains("ignored"), qPrintable(imported.err));
        QCOMPARE(actions(imported), QStringList{"2 add 5"});
        QCOMPARE(home.cli({"person", "list"}).lines(), QStringList{listed});
        const QString exported = home.file(QStringLiteral("out.csv"));
        QCOMPARE(home.cli({"person", "export", exported}).exitCode, 0);
        const QString row = CsvText(exported).section(QStringLiteral("\r\n"), 1, 1);
        QVERIFY2(row.contains(u',' + dates + u','), qPrintable(row));
    }

    void exportAsksBeforeReplacing_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("exitCode");
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const QString name = tavrel::test::DialectName(dialect);
            QTest::addRow("%s, new file", qPrintable(name)) << dialect << false << false << 0;
            QTest::addRow("%s, existing file", qPrintable(name)) << dialect << true << false << 2;
            QTest::addRow("%s, existing file, --yes", qPrintable(name))
                << dialect << true << true << 0;
        }
    }
    // As the records export: a file that exists is replaced only with --yes (standard input
    // is no terminal to ask on), and is left as it was otherwise.
    void exportAsksBeforeReplacing() {
        QFETCH(SqlDialect, dialect);
        QFETCH(bool, exists);
        QFETCH(bool, yes);
        QFETCH(int, exitCode);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        Home home(m_databases, dialect, kChinese);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        QCOMPARE(home.cli({"person", "add", "--id", "5", "--name", "Ann"}).exitCode, 0);
        const QString path = home.file(QStringLiteral("persons.csv"));
        const QByteArray earlier("earlier file\r\n");
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QStringList arguments{"person", "export", path};
        if (yes)
            arguments << "--yes";
        const CliResult result = home.cli(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        const QString text = CsvText(path);
        if (exitCode == 0) {
            QCOMPARE(result.out, "1 persons written to " + path + "\n");
            QVERIFY2(text.contains("\r\n5,Ann,"), qPrintable(text));
        } else {
            QCOMPARE(text, QString::fromLatin1(earlier));
            QVERIFY2(result.err.contains("persons.csv") && result.err.contains("--yes"),
                     qPrintable(result.err));
            QVERIFY(result.out.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCliPersonRoundTrip)
#include "test_cli_person_round_trip.moc"
