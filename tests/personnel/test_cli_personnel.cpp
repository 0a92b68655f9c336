/*
 * Drives the tavrel-cli personnel and department commands as separate processes and checks each
 * one's exit code, standard output and a part of standard error. personnelSession is one ordered
 * script per dialect: every row runs in the same program folder, kept in m_homes, so each row's
 * expectation depends on what the rows before it stored. freshFolder instead gives every row a new
 * folder and replays its setup commands first. The last three tests build their own folders to
 * check template files, a list that fails part-way and the folder lock. m_databases supplies each
 * empty PostgreSQL database that a settings file names.
 */
#include "../cli/CliProcess.h"
#include "PostgresCluster.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/ProgramLock.h"
#include "app/SystemSettings.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

using tavrel::app::SqlDialect;

// tavrel-cli person and dept as an administrator scripts them: one program folder per
// database (its default SQLite file, or a PostgreSQL database its settings name), each step a
// real process seeing what the steps before it stored.
class TestCliPersonnel : public QObject {
    Q_OBJECT

    tavrel::test::TestDatabases m_databases;
    // One temporary folder per dialect, made on that dialect's first personnelSession row and kept
    // for the object's life so later rows find the data of earlier ones; the unique_ptr owns the
    // directory, which goes away with it.
    std::map<SqlDialect, std::unique_ptr<QTemporaryDir>> m_homes;

    // Makes the folder's settings name a new database of the dialect (SQLite: the folder's
    // default file); its path, or empty when that cannot be done.
    QString prepareHome(const QTemporaryDir& home, SqlDialect dialect) {
        // SQLite writes no settings file: the CLI uses its default file in the folder.
        if (dialect == SqlDialect::PostgreSql) {
            QString error;
            const QString connection = m_databases.emptyConnectionString(dialect, &error);
            QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
            // Either failure returns an empty path, which callers check with QVERIFY; error stays
            // as emptyConnectionString left it when only the file open failed.
            if (connection.isEmpty() || !settings.open(QIODevice::WriteOnly)) {
                qWarning() << error;
                return {};
            }
            // A CRLF-terminated SYSCONTROL section holding the connection string as UTF-8; nothing
            // else is written.
            settings.write("[SYSCONTROL]\r\nDBConnection=" + connection.toUtf8() + "\r\n");
        }
        return home.path();
    }

    // The program folder of the dialect's session; empty when it cannot be made.
    QString sessionHome(SqlDialect dialect) {
        // operator[] inserts a null pointer the first time a dialect is looked up, which the check
        // below treats as not yet made.
        auto& home = m_homes[dialect];
        if (home)
            return home->path();
        // Stored in the map before it is prepared, so every later row of the dialect reuses this
        // same folder.
        home = std::make_unique<QTemporaryDir>();
        return prepareHome(*home, dialect);
    }

    // exitCode stays -1 until a run fills it in.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Copies the three fields of the process result; it keeps no state, so every test can call it
    // with its own folder.
    static Result run(const QString& home, const QStringList& arguments) {
        const tavrel::test::CliResult result = tavrel::test::RunCliIn(home, arguments);
        return {result.exitCode, result.out, result.err};
    }

private slots:
    // The rows run in this order and share one database per dialect, so moving, removing or
    // inserting a row changes what later rows must expect.
    void personnelSession_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // a part of standard error

        // Expected list lines, tab-separated: number, name, card, then further columns, the
        // department's name, and last the paired terminals in the order given ("003" is printed as
        // 3). The password given on add is not among the printed columns.
        const QString obrien = "1024\tO'Brien 100%\t1234567\t3\t1\t3\tLab\t0\t0\t10,3\n";
        const QString zhang = "7\t张三\t555\t1\t2\t1\t总公司\t0\t0\t\n";
        // Every step on SQLite, then every step again on PostgreSQL.
        SqlDialect dialect = SqlDialect::Sqlite;
        // Captures dialect by reference, so each row is tagged with the value the loop has set at
        // the moment of the call.
        const auto step = [&dialect](const char* name, const QStringList& arguments, int exitCode,
                                     const QString& out, const QString& err) {
            // Row names such as "<dialect>: add a department" keep the two runs of the script
            // apart.
            QTest::addRow("%s: %s", qPrintable(tavrel::test::DialectName(dialect)), name)
                << dialect << arguments << exitCode << out << err;
        };
        // All SQLite rows come first, then all PostgreSQL rows; each dialect starts on its own new
        // database.
        for (const SqlDialect each : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            dialect = each;
            // Terminals 3 and 10 are registered first, so the later --terminal options of add,
            // pair and list can name them.
            step(
                "terminal 3",
                {"terminal", "add", "--number", "3", "--serial", "1003", "--name", "Door", "--usb"},
                0, "3[Door]\t1003\tusb\t-\t1\t0\n", "");
            step("terminal 10",
                 {"terminal", "add", "--number", "10", "--serial", "1010", "--name", "Gate",
                  "--usb"},
                 0, "10[Gate]\t1010\tusb\t-\t1\t0\n", "");
            // The first use of the departments gives an empty table its head office.
            step("departments of a new database", {"dept", "list"}, 0, "1\t总公司\t0\n", "");
            // The new department gets id 2 because the head office already holds id 1.
            step("add a department", {"dept", "add", "--name", "Sales", "--parent", "1"}, 0,
                 "2\tSales\t1\n", "");
            // Expected exit codes: 0 for success, 1 for each clash with stored data checked here,
            // 2 for each refused input value.
            step("add a taken department name", {"dept", "add", "--name", "Sales"}, 1, "",
                 "输入的部门名称与已有部门重复！");
            step("add a blank department name", {"dept", "add", "--name", "  "}, 2, "", "blank");
            step("add a sub-department", {"dept", "add", "--name", "Lab", "--parent", "2"}, 0,
                 "3\tLab\t2\n", "");
            // The --terminal values 10 and "003" are stored in that order and listed as "10,3".
            step("add a person paired with two terminals",
                 {"person",  "add",    "--id", "1024",       "--name", "O'Brien 100%", "--card",
                  "1234567", "--pwd",  "0012", "--group",    "3",      "--mode",       "1",
                  "--admin", "--dept", "3",    "--terminal", "10",     "--terminal",   "003"},
                 0, obrien, "");
            // Without --dept the person is listed under department 1's name.
            step("add a person in the chosen department",
                 {"person", "add", "--id", "7", "--name", "张三"}, 0,
                 "7\t张三\t\t1\t0\t1\t总公司\t0\t0\t\n", "");
            step("number with a leading zero", {"person", "add", "--id", "0123"}, 2, "",
                 "人员编号首位不能是0，请重新输入！");
            // 4294967296 is 2^32, one more than the largest 32-bit value.
            step("number beyond 32 bits", {"person", "add", "--id", "4294967296"}, 2, "",
                 "人员编号不能超过8位！");
            step("number taken", {"person", "add", "--id", "1024"}, 1, "",
                 "输入的人员编号已经存在，请重新输入！");
            step("card of another person", {"person", "add", "--id", "8", "--card", "1234567"}, 1,
                 "", "输入的卡号已经存在，请重新输入！");
            // 1048576 is 2^20; the refusal quotes the value given.
            step("password a terminal cannot hold",
                 {"person", "add", "--id", "8", "--pwd", "1048576"}, 2, "", "1048576");
            step("group 17", {"person", "add", "--id", "8", "--group", "17"}, 2, "", "组号");
            step("terminal not registered", {"person", "add", "--id", "8", "--terminal", "5"}, 2,
                 "", "机器5未登记！");
            step("department not there", {"person", "add", "--id", "8", "--dept", "99"}, 2, "",
                 "部门99不存在！");
            // Only card, admin flag and mode are given; name, department and terminals stay as the
            // add stored them, which the zhang line shows.
            step("change keeps what is not given",
                 {"person", "change", "--id", "7", "--card", "555", "--no-admin", "--mode", "2"}, 0,
                 zhang, "");
            step("change nobody", {"person", "change", "--id", "9", "--name", "X"}, 1, "",
                 "输入的人员编号不存在，请检查！");
            // Both persons, listed 1024 first and then 7.
            step("list everybody", {"person", "list"}, 0, obrien + zhang, "");
            // A quote and a percent sign in the name match only that exact name; the next row
            // shows that % does not act as a wildcard.
            step("list by a name with a quote and a percent sign",
                 {"person", "list", "--name", "O'Brien 100%"}, 0, obrien, "");
            step("a name is no pattern", {"person", "list", "--name", "O'Brien%"}, 0, "", "");
            // Only 1024 is paired with terminal 3 at this point; 7 gets it in the pair row below.
            step("list by terminal", {"person", "list", "--terminal", "3"}, 0, obrien, "");
            // Department 2 has Lab (3) below it, where 1024 is.
            step("list a department and those below it", {"person", "list", "--dept", "2"}, 0,
                 obrien, "");
            step("list a top-level department: everybody", {"person", "list", "--dept", "1"}, 0,
                 obrien + zhang, "");
            // Filters combine: 7 is not yet paired with terminal 3, so nothing is printed and the
            // exit code is still 0.
            step("list by number and terminal", {"person", "list", "--id", "7", "--terminal", "3"},
                 0, "", "");
            // 7 had no terminals; after pairing, terminal 3 is its only one.
            step("pair replaces the pairings", {"person", "pair", "--id", "7", "--terminal", "3"},
                 0, "7\t张三\t555\t1\t2\t1\t总公司\t0\t0\t3\n", "");
            step("pair with an unregistered terminal",
                 {"person", "pair", "--id", "7", "--terminal", "5"}, 2, "", "机器5未登记！");
            // Without --yes nothing is copied: exit 2 and a message naming --yes.
            step("copy needs confirmation", {"person", "copy-power", "--from", "1024", "--to", "7"},
                 2, "", "--yes");
            // Person 7 takes 1024's group (3), mode (1) and terminals (10,3) but keeps its name,
            // card and department; 1024 as its own target prints no line, and unknown 9 makes the
            // exit code 1 while 7 is still printed.
            step("copy permissions",
                 {"person", "copy-power", "--from", "1024", "--to", "7", "--to", "1024", "--to",
                  "9", "--yes"},
                 1, "7\t张三\t555\t3\t1\t1\t总公司\t0\t0\t10,3\n", "9: 输入的人员编号不存在");
            step("copy from nobody", {"person", "copy-power", "--from", "99", "--to", "7", "--yes"},
                 1, "", "不存在");
            // Prints the moved person with the new department's name.
            step("move a person", {"dept", "move", "--id", "7", "--dept", "2"}, 0,
                 "7\t张三\t555\t3\t1\t1\tSales\t0\t0\t10,3\n", "");
            // One unknown person among the ids gives exit 1, an error naming 99 and no output.
            step("move somebody who is not there",
                 {"dept", "move", "--id", "7", "--id", "99", "--dept", "3"}, 1, "", "99");
            // Department 2 still has Lab (3) below it.
            step("delete a department with sub-departments",
                 {"dept", "delete", "--id", "2", "--yes"}, 1, "", "下级部门");
            step("delete a top-level department", {"dept", "delete", "--id", "1", "--yes"}, 1, "",
                 "顶级部门");
            step("rename a department", {"dept", "rename", "--id", "3", "--name", "Quality"}, 0,
                 "3\tQuality\t2\n", "");
            step("rename to a taken name", {"dept", "rename", "--id", "3", "--name", "Sales"}, 1,
                 "", "重复");
            step("delete a department needs confirmation", {"dept", "delete", "--id", "3"}, 2, "",
                 "--yes");
            // Prints the deleted department; the next row shows its person moved to Sales, its
            // parent.
            step("delete a department", {"dept", "delete", "--id", "3", "--yes"}, 0,
                 "3\tQuality\t2\n", "");
            step("its persons are in the parent department", {"person", "list", "--id", "1024"}, 0,
                 "1024\tO'Brien 100%\t1234567\t3\t1\t3\tSales\t0\t0\t10,3\n", "");
            step("departments left", {"dept", "list"}, 0, "1\t总公司\t0\n2\tSales\t1\n", "");
            step("delete a person needs confirmation", {"person", "delete", "--id", "7"}, 2, "",
                 "--yes");
            // The deleted person 7 is printed, unknown 99 is reported on standard error and the
            // exit code is 1.
            step("delete persons", {"person", "delete", "--id", "7", "--id", "99", "--yes"}, 1,
                 "7\t张三\t555\t3\t1\t1\tSales\t0\t0\t10,3\n", "99: 输入的人员编号不存在");
            step("persons left", {"person", "list"}, 0,
                 "1024\tO'Brien 100%\t1234567\t3\t1\t3\tSales\t0\t0\t10,3\n", "");
        }
    }
    // Runs one script row in the dialect's shared folder and compares all three outputs.
    void personnelSession() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const QString home = sessionHome(dialect);
        // An empty path means the folder's settings could not be prepared.
        QVERIFY(!home.isEmpty());
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Result result = run(home, arguments);
        // On a wrong exit code the message shows standard error.
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.out, out);
        // err is only a part: an empty expectation matches any standard error.
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        // The PostgreSQL session really ran there, not on a default file.
        QCOMPARE(QFile::exists(QDir(home).filePath(QStringLiteral("Viz2003.db"))),
                 dialect == SqlDialect::Sqlite);
    }

    // Each row on a fresh program folder: what the commands before the last stored, then the
    // last command's result. A fresh database has its one top-level department before any
    // command names it, and a department or person goes below it unless told otherwise. A
    // card number is a number, as on the terminals: 5, 05 and 00005 are one card.
    void freshFolder_data() {
        TAVREL_DIALECT_COLUMN();
        // Setup commands, each expected to exit 0, run before the checked one.
        QTest::addColumn<QList<QStringList>>("before");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file"); // written as staff.csv when not empty
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // a part of standard error

        // Person 1 with card 5, the setup shared by the card rows.
        const QStringList cardFive{"person", "add", "--id", "1", "--card", "5"};
        const QString refused = QStringLiteral("输入的卡号已经存在，请重新输入！");
        // Here the lambda captures the loop's dialect by value, one copy per pass.
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const auto row = [dialect](const char* name, const QList<QStringList>& before,
                                       const QStringList& arguments, const QByteArray& file,
                                       int exitCode, const QString& out, const QString& err) {
                QTest::addRow("%s: %s", qPrintable(tavrel::test::DialectName(dialect)), name)
                    << dialect << before << arguments << file << exitCode << out << err;
            };
            row("a department below the top-level one", {},
                {"dept", "add", "--name", "Sales", "--parent", "1"}, {}, 0, "2\tSales\t1\n", "");
            row("a department goes below the top-level one", {}, {"dept", "add", "--name", "Sales"},
                {}, 0, "2\tSales\t1\n", "");
            // Parent 0 would make a second top-level department and is refused with exit 2.
            row("no second top-level department", {},
                {"dept", "add", "--name", "Sales", "--parent", "0"}, {}, 2, "", "--parent");
            row("renaming the top-level department", {},
                {"dept", "rename", "--id", "1", "--name", "HQ"}, {}, 0, "1\tHQ\t0\n", "");
            row("moving a person to the top-level department",
                {{"person", "add", "--id", "5", "--dept", "1"}},
                {"dept", "move", "--id", "5", "--dept", "1"}, {}, 0,
                "5\t\t\t1\t0\t1\t总公司\t0\t0\t\n", "");
            row("a person goes to the top-level department", {{"dept", "add", "--name", "Sales"}},
                {"person", "add", "--id", "5"}, {}, 0, "5\t\t\t1\t0\t1\t总公司\t0\t0\t\n", "");
            // The CSV holds a header and one row; staff.csv in a command is replaced by the file's
            // full path.
            row("an imported person goes to the top-level department",
                {{"dept", "add", "--name", "Sales"}, {"person", "import", "staff.csv"}},
                {"person", "list", "--id", "5"}, "Number,Name\r\n5,Ann\r\n", 0,
                "5\tAnn\t\t1\t0\t1\t总公司\t0\t0\t\n", "");
            // 05 and 00005 are the same number as 5, so both are refused.
            row("card 05 of another person", {cardFive},
                {"person", "add", "--id", "2", "--card", "05"}, {}, 1, "", refused);
            row("card 00005 of another person", {cardFive},
                {"person", "add", "--id", "2", "--card", "00005"}, {}, 1, "", refused);
            row("card 5 of a person stored as 005",
                {{"person", "add", "--id", "1", "--card", "005"}},
                {"person", "add", "--id", "2", "--card", "5"}, {}, 1, "", refused);
            // 0 and 00 are one card as well.
            row("card 00 of a person with card 0", {{"person", "add", "--id", "1", "--card", "0"}},
                {"person", "add", "--id", "2", "--card", "00"}, {}, 1, "", refused);
            // 50 is a different number, so it is accepted.
            row("card 50 is another card", {cardFive},
                {"person", "add", "--id", "2", "--card", "50"}, {}, 0,
                "2\t\t50\t1\t0\t1\t总公司\t0\t0\t\n", "");
            row("changing the card of another person to 005",
                {cardFive, {"person", "add", "--id", "2"}},
                {"person", "change", "--id", "2", "--card", "005"}, {}, 1, "", refused);
            // A person's own card in another spelling is accepted and listed as typed, "005".
            row("a person's own card in another spelling", {cardFive},
                {"person", "change", "--id", "1", "--card", "005"}, {}, 0,
                "1\t\t005\t1\t0\t1\t总公司\t0\t0\t\n", "");
            // A refused import row is reported on standard output, not standard error, and the
            // exit code is 1.
            row("importing card 05 of another person", {cardFive},
                {"person", "import", "staff.csv"}, "Number,Card\r\n2,05\r\n", 1,
                "2\trefused\t2\t\t" + refused + "\n", "");
        }
    }
    void freshFolder() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QList<QStringList>, before);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        // Each row gets its own folder and so a database without earlier rows' data.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The same settings as prepareHome writes, but each failure stops the row with its reason.
        if (dialect == SqlDialect::PostgreSql) {
            QString error;
            const QString connection = m_databases.emptyConnectionString(dialect, &error);
            QVERIFY2(!connection.isEmpty(), qPrintable(error));
            QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[SYSCONTROL]\r\nDBConnection=" + connection.toUtf8() + "\r\n");
        }
        // Absolute path, so the CLI finds the file whatever its working directory.
        const QString staff = QDir(home.path()).filePath(QStringLiteral("staff.csv"));
        if (!file.isEmpty()) {
            QFile written(staff);
            // The whole file must be written, or the import would read a shorter one.
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
        }
        // replaceInStrings replaces the substring in every argument that holds it.
        arguments.replaceInStrings(QStringLiteral("staff.csv"), staff);
        // step is a copy, so the replacement leaves the fetched row data unchanged.
        for (QStringList step : before) {
            step.replaceInStrings(QStringLiteral("staff.csv"), staff);
            const Result done = run(home.path(), step);
            // A failing setup stops the row with that command's standard error.
            QVERIFY2(done.exitCode == 0, qPrintable(done.err));
        }
        const Result result = run(home.path(), arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.out, out);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    }

    // The fingerprint columns follow the template files, and deleting a person removes them.
    void fingerprintsFollowTheFiles() {
        // No settings file: this test runs only on the folder's default SQLite file.
        QTemporaryDir home;
        QCOMPARE(run(home.path(), {"person", "add", "--id", "42"}).exitCode, 0);
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Template")));
        // An empty file is enough for the list to count it: the ninth column of the line below
        // becomes 1.
        const QString second = QDir(home.path()).filePath(QStringLiteral("Template/42_1.qorv"));
        QFile file(second);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(run(home.path(), {"person", "list"}).out,
                 QStringLiteral("42\t\t\t1\t0\t1\t总公司\t0\t1\t\n"));
        // Deleting the person must also remove the file made here.
        QCOMPARE(run(home.path(), {"person", "delete", "--id", "42", "--yes"}).exitCode, 0);
        QVERIFY(!QFile::exists(second));
    }

    // The database fails part-way through the persons (here at the second of three, as a
    // page it cannot read would): the list is not printed as if it were all of them.
    void listFailingPartWay_data() {
        // One row per dialect; rows of a missing dialect are skipped by the test itself.
        TAVREL_DIALECT_COLUMN();
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
            QTest::addRow("%s", qPrintable(tavrel::test::DialectName(dialect))) << dialect;
    }
    void listFailingPartWay() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        QTemporaryDir home;
        QVERIFY(!prepareHome(home, dialect).isEmpty());
        for (const char* id : {"1", "2", "3"})
            QCOMPARE(run(home.path(), {"person", "add", "--id", id}).exitCode, 0);
        {
            // Opens the database the CLI will use through the same settings lookup, inside a block
            // so the connection closes before the CLI runs.
            const QString folder = tavrel::app::ResolveProgramFolder(home.path());
            auto opened = tavrel::app::OpenDatabase(
                tavrel::app::LoadSystemSettings(folder).DBConnection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            // The table is renamed and a view of the old name put over it, so the CLI reads the
            // persons through the view below.
            QVERIFY2(query.exec(QStringLiteral("ALTER TABLE Userinfo RENAME TO UserinfoRows")),
                     qPrintable(query.lastError().text()));
            // The row of person 2 cannot be computed: an integer overflow in SQLite, a
            // division by zero in PostgreSQL, both raised only when that row is reached.
            const QString failsAtTwo =
                dialect == SqlDialect::Sqlite
                    ? QStringLiteral("abs(CASE WHEN Userid = '2' THEN -9223372036854775807 - 1 "
                                     "ELSE 0 END) >= 0")
                    : QStringLiteral("CASE WHEN Userid = '2' THEN 1 / (length(Userid) - 1) = 1 "
                                     "ELSE true END");
            // -9223372036854775807 - 1 is the smallest 64-bit integer, whose abs overflows in
            // SQLite; length('2') - 1 is 0, a division by zero in PostgreSQL. Persons 1 and 3 are
            // read without error.
            QVERIFY2(query.exec(QStringLiteral("CREATE VIEW Userinfo AS SELECT * FROM "
                                               "UserinfoRows WHERE ") +
                                failsAtTwo),
                     qPrintable(query.lastError().text()));
        }
        const Result list = run(home.path(), {"person", "list"});
        // Exit 1, nothing on standard output and a non-empty error: no partial list is printed.
        QVERIFY2(list.exitCode == 1, qPrintable(list.out + list.err));
        QCOMPARE(list.out, QString());
        QVERIFY2(!list.err.trimmed().isEmpty(), qPrintable(list.err));
    }

    // Changes wait for a running operation's folder lock; reading does not.
    void heldFolderRefusesChanges() {
        QTemporaryDir home;
        QCOMPARE(run(home.path(), {"person", "add", "--id", "1"}).exitCode, 0);
        // The test process holds the folder lock, as a running operation would, until lock goes
        // out of scope at the end of the test.
        tavrel::app::ProgramLock lock(home.path());
        QVERIFY(lock.tryLock());
        // An add, a delete and a department add: each change must fail with exit 1 and "in use".
        for (const QStringList& change :
             QList<QStringList>{{"person", "add", "--id", "2"},
                                {"person", "delete", "--id", "1", "--yes"},
                                {"dept", "add", "--name", "X"}}) {
            const Result refused = run(home.path(), change);
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("in use")), qPrintable(refused.err));
        }
        // A list does not wait for the lock and still shows person 1, whom the refused delete left
        // in place.
        const Result list = run(home.path(), {"person", "list"});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, QStringLiteral("1\t\t\t1\t0\t1\t总公司\t0\t0\t\n"));
    }
};

// Runs every private slot without a GUI application object.
QTEST_GUILESS_MAIN(TestCliPersonnel)
#include "test_cli_personnel.moc"
