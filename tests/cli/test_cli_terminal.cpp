/*
 * Drives the tavrel-cli terminal command as separate processes against a temporary home folder,
 * checking each run's exit code, its standard output and a fragment of its standard error. run()
 * builds the command line as global options, then --home and the folder, then "terminal", then the
 * subcommand. It can also hand the child a QT_LOGGING_RULES value. The registrySession rows share
 * one static folder and depend on their order, because each row sees the terminals that earlier
 * rows added, changed or deleted. The other slots each use a fresh folder, prepared with settings,
 * language or lock files, or with a database opened directly through OpenDatabase before the
 * program runs.
 */
#include "app/DatabaseConnection.h"
#include "app/ProgramLock.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// tavrel-cli terminal as an administrator scripts it: one program folder with its default
// SQLite database, each step a real process seeing what the steps before it stored.
class TestCliTerminal : public QObject {
    Q_OBJECT

    struct Result {
        // Stays -1 when the process does not finish in time, so any expected exit code fails the
        // comparison.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Global options come before --home and the subcommand, so they reach the program as a whole
    // and not the terminal command.
    static Result run(const QString& home, const QStringList& arguments,
                      const QStringList& global = {}, const QString& loggingRules = {}) {
        QProcess process;
        // The environment is replaced only when rules are given; otherwise the child inherits this
        // process's environment unchanged.
        if (!loggingRules.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
            process.setProcessEnvironment(environment);
        }
        // With standard input on the null device, any read by the program sees end of input at
        // once, so no run can wait on a keyboard.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      global +
                          QStringList{QStringLiteral("--home"), home, QStringLiteral("terminal")} +
                          arguments);
        // After 20 seconds the default Result is returned (exit code -1, empty texts), so the
        // caller's exit-code check fails instead of the test hanging.
        if (!process.waitForFinished(20000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    // Exit code 0 is success and 1 is a refusal by the stored data, such as a taken serial number
    // or an unknown terminal. 2 is a usage error. A record prints as number[name], serial number,
    // link mode, address or port ("-" for usb), group, and the --rec-status value. Group defaults
    // to 1 and that value to 0, as the first row shows. An empty expected error matches any
    // standard error, and an empty expected output requires that nothing was printed.
    void registrySession_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // a part of standard error

        QTest::newRow("add a network terminal")
            << QStringList{"add",    "--number",   "1",     "--serial",          "1001",
                           "--name", "Front door", "--tcp", "192.168.1.201:5011"}
            << 0 << "1[Front door]\t1001\ttcp\t192.168.1.201:5011\t1\t0\n"
            << "";
        // Serial number 1001 already belongs to terminal 1 from the row before, so the add is
        // refused with exit code 1 rather than as a usage error.
        QTest::newRow("serial number taken")
            << QStringList{"add", "--number", "2", "--serial", "1001", "--name", "X", "--usb"} << 1
            << ""
            << "机器编号或机器序号已经存在！";
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value, and the message is
        // expected to name that limit, 4294967295.
        QTest::newRow("serial number beyond 32 bits")
            << QStringList{"add", "--number", "2", "--serial", "4294967296", "--name", "X", "--usb"}
            << 2 << ""
            << "4294967295";
        // A name made of a single blank counts as missing, so the entry is incomplete and rejected
        // before the database is touched.
        QTest::newRow("incomplete")
            << QStringList{"add", "--number", "2", "--serial", "1002", "--name", " ", "--usb"} << 2
            << ""
            << "终端信息输入不完整！";
        // With --com the port number 3 takes the address column, and --floor 2 and --rec-status 1
        // fill the last two columns.
        QTest::newRow("add an RS485 terminal on group 2")
            << QStringList{"add",    "--number",     "2",     "--serial", "1002",
                           "--name", "Stores",       "--com", "3",        "--floor",
                           "2",      "--rec-status", "1"}
            << 0 << "2[Stores]\t1002\tcom\t3\t2\t1\n"
            << "";
        // Entries the registry refuses are usage errors, whatever the database.
        QTest::newRow("port beyond 65535")
            << QStringList{"add",    "--number", "3",     "--serial",      "1003",
                           "--name", "X",        "--tcp", "10.0.0.9:70000"}
            << 2 << ""
            << "IP地址";
        QTest::newRow("host with a blank")
            << QStringList{"add",    "--number", "3",     "--serial", "1003",
                           "--name", "X",        "--tcp", "10.0.0 .9"}
            << 2 << ""
            << "IP地址";
        // The resolver reads a leading zero as octal, a terminal's network block as decimal:
        // the registry keeps the decimal spelling, or refuses what is no address at all.
        QTest::newRow("leading zeros are decimal")
            << QStringList{"add",    "--number", "8",     "--serial", "1008",
                           "--name", "Z",        "--tcp", "010.0.0.9"}
            << 0 << "8[Z]\t1008\ttcp\t10.0.0.9\t1\t0\n"
            << "";
        QTest::newRow("change to leading zeros and a port")
            << QStringList{"change", "--number", "8", "--tcp", "010.000.000.008:05010"} << 0
            << "8[Z]\t1008\ttcp\t10.0.0.8:5010\t1\t0\n"
            << "";
        QTest::newRow("octet beyond 255")
            << QStringList{"change", "--number", "8", "--tcp", "10.0.0.256"} << 2 << ""
            << "IP地址";
        // A three-part address, which a resolver could expand into four octets, is refused
        // instead.
        QTest::newRow("three octets")
            << QStringList{"add",    "--number", "6",     "--serial", "1006",
                           "--name", "X",        "--tcp", "10.0.9"}
            << 2 << ""
            << "IP地址";
        // A delete prints the record it removed, in the same format as add and list.
        QTest::newRow("delete the one with leading zeros")
            << QStringList{"delete", "--number", "8", "--yes"} << 0
            << "8[Z]\t1008\ttcp\t10.0.0.8:5010\t1\t0\n"
            << "";
        // The list output separates its columns with tabs, and a tab inside a name is refused as a
        // usage error.
        QTest::newRow("name with a tab")
            << QStringList{"add", "--number", "3", "--serial", "1003", "--name", "A\tB", "--usb"}
            << 2 << ""
            << "名称";
        // 51 characters are more than the name column holds, so the entry is refused before
        // storing.
        QTest::newRow("name longer than the column")
            << QStringList{"add",    "--number",        "3",    "--serial", "1003",
                           "--name", QString(51, u'x'), "--usb"}
            << 2 << ""
            << "名称";
        QTest::newRow("group out of range")
            << QStringList{"add",    "--number", "3",     "--serial", "1003",
                           "--name", "X",        "--usb", "--floor",  "9"}
            << 2 << ""
            << "设备组";
        // Only the link mode changes: the address becomes "-" for usb, while name, serial number,
        // group and the last column stay as they were.
        QTest::newRow("change keeps what is not given")
            << QStringList{"change", "--number", "1", "--usb"} << 0
            << "1[Front door]\t1001\tusb\t-\t1\t0\n"
            << "";
        // 1002 belongs to terminal 2 at this point, so the change is refused with exit code 1.
        QTest::newRow("change to a taken serial number")
            << QStringList{"change", "--number", "1", "--serial", "1002"} << 1 << ""
            << "已经存在";
        // "002" finds terminal 2. Its group is already 2, so the printed record is the same as
        // when it was added.
        QTest::newRow("change a number written with leading zeros")
            << QStringList{"change", "--number", "002", "--floor", "2"} << 0
            << "2[Stores]\t1002\tcom\t3\t2\t1\n"
            << "";
        // Without --yes the delete is a usage error and terminal 2 stays, so the next row can
        // still delete it.
        QTest::newRow("delete needs confirmation")
            << QStringList{"delete", "--number", "2"} << 2 << ""
            << "--yes";
        QTest::newRow("delete") << QStringList{"delete", "--number", "2", "--yes"} << 0
                                << "2[Stores]\t1002\tcom\t3\t2\t1\n"
                                << "";
        QTest::newRow("add terminal 7")
            << QStringList{"add", "--number", "7", "--serial", "1007", "--name", "Yard", "--usb"}
            << 0 << "7[Yard]\t1007\tusb\t-\t1\t0\n"
            << "";
        // "007" finds terminal 7, just as "002" found terminal 2.
        QTest::newRow("delete a number written with leading zeros")
            << QStringList{"delete", "--number", "007", "--yes"} << 0
            << "7[Yard]\t1007\tusb\t-\t1\t0\n"
            << "";
        // Terminal 9 was never added, so the change fails with exit code 1. The empty fragment
        // accepts whatever error text is printed.
        QTest::newRow("unknown terminal")
            << QStringList{"change", "--number", "9", "--usb"} << 1 << ""
            << "";
        // After the deletes above, terminal 1 with its usb link is the only record left.
        QTest::newRow("list") << QStringList{"list"} << 0 << "1[Front door]\t1001\tusb\t-\t1\t0\n"
                              << "";
        // Two link modes in one command are rejected with a usage message.
        QTest::newRow("two link modes")
            << QStringList{"add",    "--number", "5",     "--serial", "5",
                           "--name", "X",        "--usb", "--com",    "2"}
            << 2 << ""
            << "one of";
    }
    void registrySession() {
        // Static, so one folder and one database survive across all data rows; it is removed only
        // when the test program exits.
        static QTemporaryDir home; // shared by the rows, in order
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Result result = run(home.path(), arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.out, out);
        // contains() of an empty string is always true, so rows with no expected error pass on any
        // standard error.
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        // The default database file is in the folder after every row, including rows that were
        // refused.
        QVERIFY(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Viz2003.db"))));
    }

    // The language named in the settings file speaks for the registry too.
    void messagesFollowTheLanguage() {
        // The shipped English language file is copied into the folder, and the settings file names
        // English, so refusals should use its texts.
        QTemporaryDir home;
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                            QDir(home.path()).filePath(QStringLiteral("English.ini"))));
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Written in the INI form with CRLF line ends and a [System] section, as the other
        // settings files in this test are.
        settings.write("[System]\r\nLanguage=English\r\n");
        settings.close();
        const QStringList add{"add", "--number", "1", "--serial", "1", "--name", "A", "--usb"};
        QCOMPARE(run(home.path(), add).exitCode, 0);
        // The same number and serial number again, so this run must fail, and its message must
        // come from the English file.
        const Result again = run(home.path(), add);
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already exists")), qPrintable(again.err));
    }

    // Changing the registry while another program holds the folder is refused; reading it
    // is not.
    void heldFolderRefusesChanges() {
        QTemporaryDir home;
        const QStringList add{"add", "--number", "1", "--serial", "1", "--name", "A", "--usb"};
        // The terminal is added before the lock is taken, so the later list has a record to print.
        QCOMPARE(run(home.path(), add).exitCode, 0);
        // Held by this test process, this lock plays the other program; it is released when the
        // slot returns.
        tavrel::app::ProgramLock lock(home.path());
        QVERIFY(lock.tryLock());
        const QList<QStringList> changes{
            {"add", "--number", "2", "--serial", "2", "--name", "B", "--usb"},
            {"change", "--number", "1", "--name", "C"},
            {"delete", "--number", "1", "--yes"}};
        for (const QStringList& change : changes) {
            const Result refused = run(home.path(), change);
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("in use")), qPrintable(refused.err));
        }
        // Listing still works under the lock and shows the unchanged terminal 1, proving all three
        // refused changes left it as it was.
        const Result list = run(home.path(), {"list"});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, QStringLiteral("1[A]\t1\tusb\t-\t1\t0\n"));
    }

    // A lock file left empty by a power cut between creating and writing it does not lock
    // the folder for good.
    void emptyLockIsTakenOver() {
        QTemporaryDir home;
        // An empty file under the lock file's name, standing for a lock that was created but never
        // written.
        QFile lockFile(QDir(home.path()).filePath(QStringLiteral("Q7_2008-12.lock")));
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.close();
        const QStringList add{"add", "--number", "1", "--serial", "1", "--name", "A", "--usb"};
        const Result result = run(home.path(), add);
        // The add must succeed, so an empty lock file is not treated as a live holder.
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QCOMPARE(result.out, QStringLiteral("1[A]\t1\tusb\t-\t1\t0\n"));
    }

    // A language file the program refuses is named on standard error, and the built-in
    // texts speak instead.
    void refusedLanguageFileIsReported() {
        QTemporaryDir home;
        QFile language(QDir(home.path()).filePath(QStringLiteral("English.ini")));
        QVERIFY(language.open(QIODevice::WriteOnly));
        // PageCode=abc is what makes the program refuse this file. Its Msg86 text must then never
        // appear.
        language.write("[LanguageOptions]\r\nPageCode=abc\r\n[Message]\r\nMsg86=taken\r\n");
        language.close();
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[System]\r\nLanguage=English\r\n");
        settings.close();
        const QStringList add{"add", "--number", "1", "--serial", "1", "--name", "A", "--usb"};
        const Result first = run(home.path(), add);
        QCOMPARE(first.exitCode, 0);
        // The warning names both the file and the key it refused.
        QVERIFY2(first.err.contains(QStringLiteral("English.ini")) &&
                     first.err.contains(QStringLiteral("PageCode")),
                 qPrintable(first.err));
        const Result again = run(home.path(), add);
        QCOMPARE(again.exitCode, 1);
        // The taken-number refusal appears in the built-in text, not as the file's "taken".
        QVERIFY2(again.err.contains(QStringLiteral("机器编号或机器序号已经存在！")),
                 qPrintable(again.err));
    }

    // A first start creates and upgrades the database quietly; the program's diagnostics
    // appear only when asked for.
    void diagnosticsOnlyWhenAsked_data() {
        // Rows give the global options and logging rules for one list run in a new folder, and
        // whether diagnostics must appear.
        QTest::addColumn<QStringList>("global");
        QTest::addColumn<QString>("loggingRules");
        QTest::addColumn<bool>("shown");
        QTest::newRow("normal use") << QStringList{} << QString() << false;
        QTest::newRow("--verbose") << QStringList{"--verbose"} << QString() << true;
        // The QT_LOGGING_RULES value enables one info category, showing that Qt's own rule
        // mechanism turns the diagnostics on.
        QTest::newRow("Qt logging rules") << QStringList{} << "tavrel.db.info=true" << true;
    }
    void diagnosticsOnlyWhenAsked() {
        QFETCH(QStringList, global);
        QFETCH(QString, loggingRules);
        QFETCH(bool, shown);
        QTemporaryDir home;
        const Result result = run(home.path(), {"list"}, global, loggingRules);
        QCOMPARE(result.exitCode, 0);
        if (shown)
            QVERIFY2(result.err.contains(QStringLiteral("created base tables")),
                     qPrintable(result.err));
        else
            QCOMPARE(result.err, QString());
    }

    // Every program makes the 16 attendance states when it opens a database, so that stored
    // records are listed however the database was started.
    void statusRowsFromTheFirstStart() {
        QTemporaryDir home;
        // The list run creates the database. It is then opened again in this process to inspect
        // what the program wrote.
        QCOMPARE(run(home.path(), {"list"}).exitCode, 0);
        {
            auto opened = tavrel::app::OpenDatabase(
                QStringLiteral("sqlite:") +
                    QDir(home.path()).filePath(QStringLiteral("Viz2003.db")),
                home.path());
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            QVERIFY(query.exec(QStringLiteral("Select count(*), max(Statusid) "
                                              "from Status")));
            QVERIFY(query.next());
            // Sixteen state rows, with 15 as the largest Statusid.
            QCOMPARE(query.value(0).toInt(), 16);
            QCOMPARE(query.value(1).toInt(), 15);
        }
    }

    // An old database: the upgrade says what it did to the old records, and what it could
    // not do, at every start until it is done.
    void upgradeIsReported_data() {
        // Each row gives the statement for a pre-made Checkinout table, the text expected on
        // standard error, and whether that text returns on a second start.
        QTest::addColumn<QString>("checkinout");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("again");
        // With no primary key, the two inserted rows differ only in Sensorid, and the upgrade
        // drops one of them as a duplicate, reporting a count of 1.
        QTest::newRow("duplicates dropped")
            << "CREATE TABLE Checkinout (Userid varchar(20), CheckTime datetime, "
               "CheckType varchar(2), Sensorid varchar(10), WorkType integer, AttFlag integer, "
               "Checked boolean)"
            << "数据库升级时删除的重复考勤记录数：1" << false;
        // Here the key includes Sensorid, so both rows stand, the upgrade step fails, and the
        // failure is reported on every start.
        QTest::newRow("step failed")
            << "CREATE TABLE Checkinout (Userid varchar(20), CheckTime datetime, "
               "CheckType varchar(2), Sensorid varchar(10), WorkType integer, AttFlag integer, "
               "Checked boolean, PRIMARY KEY (Userid, CheckTime, Sensorid))"
            << "数据库升级未完成" << true;
    }
    void upgradeIsReported() {
        QFETCH(QString, checkinout);
        QFETCH(QString, said);
        QFETCH(bool, again);
        QTemporaryDir home;
        {
            // Opened in this process before any program run, so the old Checkinout table and its
            // rows are in place when the program first starts.
            auto opened = tavrel::app::OpenDatabase(
                QStringLiteral("sqlite:") +
                    QDir(home.path()).filePath(QStringLiteral("Viz2003.db")),
                home.path());
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            QVERIFY(query.exec(checkinout));
            // Two check records for the same user and time, coming from sensors 1 and 2.
            for (const char* sensor : {"1", "2"}) {
                QVERIFY(query.exec(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, "
                                                  "Sensorid) VALUES ('7', '2012-05-01 08:00:00', "
                                                  "'%1')")
                                       .arg(QLatin1String(sensor))));
            }
        }
        const Result first = run(home.path(), {"list"});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.err.contains(said), qPrintable(first.err));
        // No logging category names in the output, so the upgrade report is plain text and not
        // diagnostic output.
        QVERIFY2(!first.err.contains(QStringLiteral("tavrel.")), qPrintable(first.err));
        const Result second = run(home.path(), {"list"});
        // A finished upgrade reports nothing more, while the failed one repeats its report.
        QCOMPARE(second.err.contains(said), again);
    }

    void unusableDatabase() {
        QTemporaryDir home;
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The connection points at a PostgreSQL server on port 1, which the run expects to fail to
        // reach; the list must then exit with 1 and the connection-failure text.
        settings.write("[SYSCONTROL]\r\nDBConnection=postgresql://nobody@127.0.0.1:1/none\r\n");
        settings.close();
        const Result result = run(home.path(), {"list"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("数据库连接失败")), qPrintable(result.err));
    }
};

// A QCoreApplication without a GUI runs the slots, because the tests only start processes and open
// databases.
QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
