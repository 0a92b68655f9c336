/*
 * Runs tavrel-cli as a process through RunCli and checks how it treats its command line.
 * usageErrors gives each malformed line its own fresh folder. It expects exit 2, the reason as the
 * first line of standard error, the command's usage after it, empty standard output and a folder
 * left empty. help and commandList check the help text: each option of a command on a line of its
 * own, COMMAND --help equal to help COMMAND, and the command list in a fixed order.
 * globalOptionsAnywhere checks that --home and --verbose are taken wherever they stand.
 */
#include "CliProcess.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The command line of tavrel-cli as scripts meet it: one way of refusing a malformed line
// (exit 2, the reason and the command's usage on standard error, nothing done) and help
// generated from the same tables the commands are parsed with.
class TestCliOptions : public QObject {
    Q_OBJECT

    struct Result {
        // -1 when the process did not end within RunCli's 30-second wait.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Copies RunCli's result; no --home is added here, so each test passes one itself where it
    // needs a folder.
    static Result run(const QStringList& arguments) {
        const tavrel::test::CliResult result = tavrel::test::RunCli(arguments);
        return {result.exitCode, result.out, result.err};
    }

private slots:
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        // Compared exactly.
        QTest::addColumn<QString>("message"); // the first line of standard error
        QTest::addColumn<QString>("usage");   // how the usage that follows starts

        // Usage openings shared by several rows; each is compared as a prefix of what follows the
        // message, so only this much of the usage must match.
        const QString exchange = QStringLiteral("usage: tavrel-cli [--home DIR] exchange (--tcp");
        const QString download =
            QStringLiteral("usage: tavrel-cli [--home DIR] download (--new | --all)");
        const QString exportUsage =
            QStringLiteral("usage: tavrel-cli [--home DIR] export --from YYYY-MM-DD");
        const QString terminal =
            QStringLiteral("usage: tavrel-cli [--home DIR] terminal add --number N");
        const QStringList link{"exchange", "--tcp", "127.0.0.1:1", "--serial", "1"};
        // A complete export range and output file, so the rows that add to it fail only on what
        // they add.
        const QStringList march{"export",     "--from",   "2024-03-01", "--to",
                                "2024-03-31", "--output", "x.txt"};

        // This message names the option without its dashes, unlike the CLI's own messages below,
        // which keep them.
        QTest::newRow("unknown option")
            << QStringList{"sync-time", "--bogus"}
            << "tavrel-cli sync-time: Unknown option 'bogus'."
            << "usage: tavrel-cli [--home DIR] sync-time [--terminal N ...] [--yes]";
        // --from is the last word, so it has no value.
        QTest::newRow("missing value")
            << QStringList{"export", "--format", "txt", "--from"}
            << "tavrel-cli export: Missing value after '--from'." << exportUsage;
        // The first --terminal is valid; the second, 2^32, is one past 4294967295, so each repeat
        // of the option is checked.
        QTest::newRow("terminal number beyond 32 bits")
            << QStringList{"download", "--new", "--terminal", "1", "--terminal", "4294967296"}
            << "tavrel-cli download: --terminal takes a whole number from 0 to 4294967295"
            << download;
        // 1a gets the same range message as an out-of-range number.
        QTest::newRow("terminal number not a number")
            << QStringList{"info", "--terminal", "1a"}
            << "tavrel-cli info: --terminal takes a whole number from 0 to 4294967295"
            << "usage: tavrel-cli [--home DIR] info";
        // -1 is read as the value of --serial and refused for its sign, not taken as an option.
        QTest::newRow("negative serial number")
            << QStringList{"exchange", "--usb", "--serial", "-1", "--command", "4F"}
            << "tavrel-cli exchange: --serial takes a whole number from 0 to 4294967295"
            << exchange;
        // --com-timeout allows 1 to 5 and --net-timeout 1 to 20; 6 and 0 sit just outside them.
        QTest::newRow("time-out above its range")
            << link + QStringList{"--command", "4F", "--com-timeout", "6"}
            << "tavrel-cli exchange: --com-timeout takes a whole number from 1 to 5" << exchange;
        QTest::newRow("time-out below its range")
            << link + QStringList{"--command", "4F", "--net-timeout", "0"}
            << "tavrel-cli exchange: --net-timeout takes a whole number from 1 to 20" << exchange;
        // 512 is 2^9, one past 511, the largest nine-bit mask.
        QTest::newRow("field mask above its range")
            << march + QStringList{"--format", "txt", "--fields", "512"}
            << "tavrel-cli export: --fields takes a whole number from 0 to 511" << exportUsage;
        // For --com the message gives no range.
        QTest::newRow("port not a number")
            << QStringList{"terminal", "add", "--number", "3", "--com", "three"}
            << "tavrel-cli terminal add: --com takes a whole number" << terminal;
        // --data does not stand in for --command.
        QTest::newRow("missing required option")
            << link + QStringList{"--data", "00"} << "tavrel-cli exchange: --command is needed"
            << exchange;
        // Required options are checked per sub-command, and --yes alone does not satisfy them.
        QTest::newRow("missing required option of a sub-command")
            << QStringList{"terminal", "delete", "--yes"}
            << "tavrel-cli terminal delete: --number is needed"
            << "usage: tavrel-cli [--home DIR] terminal delete --number N [--yes]";
        QTest::newRow("missing date")
            << QStringList{"export", "--from", "2024-03-01", "--format", "txt", "--output", "x.txt"}
            << "tavrel-cli export: --to is needed" << exportUsage;
        // A repeated single-value option is refused even when both values are valid.
        QTest::newRow("given twice")
            << march + QStringList{"--format", "txt", "--format", "csv"}
            << "tavrel-cli export: --format is given more than once" << exportUsage;
        // --new and --all form a required choice, so having neither is an error.
        QTest::newRow("none of a required choice")
            << QStringList{"download", "--yes"}
            << "tavrel-cli download: give exactly one of --new and --all" << download;
        QTest::newRow("two of a required choice")
            << QStringList{"exchange", "--usb", "--com", "3", "--serial", "1", "--command", "4F"}
            << "tavrel-cli exchange: give exactly one of --tcp, --com and --usb" << exchange;
        // terminal change allows none of its link options, but not two of them.
        QTest::newRow("two of a free choice")
            << QStringList{"terminal", "change", "--number", "1", "--usb", "--tcp", "10.0.0.1"}
            << "tavrel-cli terminal change: give at most one of --usb, --tcp and --com"
            << "usage: tavrel-cli [--home DIR] terminal change --number N";
        // A stray word after a command that takes none is quoted in the message.
        QTest::newRow("unexpected word")
            << QStringList{"open-door", "now"} << "tavrel-cli open-door: unexpected \"now\""
            << "usage: tavrel-cli [--home DIR] open-door";
        const QString personImport =
            QStringLiteral("usage: tavrel-cli [--home DIR] person import [--dept ID] [--dry-run] "
                           "FILE");
        // FILE is the only positional word of person import: none and two are both refused.
        QTest::newRow("no file") << QStringList{"person", "import", "--dry-run"}
                                 << "tavrel-cli person import: FILE is needed" << personImport;
        QTest::newRow("two files")
            << QStringList{"person", "import", "a.csv", "b.csv"}
            << "tavrel-cli person import: unexpected \"b.csv\"" << personImport;
        // The file kind is judged by its extension, here .txt.
        QTest::newRow("file of another kind")
            << QStringList{"person", "export", "list.txt"}
            << "tavrel-cli person export: list.txt is not a .csv or .xlsx file"
            << "usage: tavrel-cli [--home DIR] person export [--id N]";
        // terminal list takes no options; its usage is compared up to the line break, so nothing
        // follows terminal list on that line.
        QTest::newRow("option of another sub-command")
            << QStringList{"terminal", "list", "--number", "1"}
            << "tavrel-cli terminal list: Unknown option 'number'."
            << "usage: tavrel-cli [--home DIR] terminal list\n";
        // Options may come before the sub-command word; remove is still read as the sub-command
        // and refused.
        QTest::newRow("unknown sub-command")
            << QStringList{"terminal", "--number", "1", "remove"}
            << "tavrel-cli terminal: unknown sub-command \"remove\"" << terminal;
        // Without a sub-command word the message names the four that exist.
        QTest::newRow("no sub-command")
            << QStringList{"terminal", "--number", "1"}
            << "tavrel-cli terminal: name one of add, change, delete, list" << terminal;
        // An unknown command gets the program's top-level usage.
        QTest::newRow("unknown command")
            << QStringList{"reboot"} << "tavrel-cli: unknown command \"reboot\""
            << "usage: tavrel-cli [--home DIR] [--verbose] COMMAND [OPTIONS]";
        // help joins the words it was given, so the unknown name is reported as terminal remove.
        QTest::newRow("help on an unknown command")
            << QStringList{"help", "terminal", "remove"}
            << "tavrel-cli help: unknown command \"terminal remove\""
            << "usage: tavrel-cli [--home DIR] [--verbose] COMMAND [OPTIONS]";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QString, usage);
        // A fresh empty folder per row, so the check that it stays empty sees only what this run
        // could have made.
        QTemporaryDir home;
        const Result result = run(QStringList{QStringLiteral("--home"), home.path()} + arguments);
        QVERIFY2(result.exitCode == 2, qPrintable(result.err));
        // section(u'\n', 0, 0) is the first line; section(u'\n', 1) is everything after it, which
        // must open with the usage.
        QCOMPARE(result.err.section(u'\n', 0, 0), message);
        QVERIFY2(result.err.section(u'\n', 1).startsWith(usage), qPrintable(result.err));
        QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
        // Refused before anything was done: no database, no log, no lock file.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    void help_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("options"); // each named on a line of its own

        // Options are written as the help shows them, value placeholders and ranges included.
        QTest::newRow("exchange") << QStringList{"exchange"}
                                  << QStringList{"--tcp HOST[:PORT]",
                                                 "--com N",
                                                 "--usb",
                                                 "--serial S",
                                                 "--command HEX",
                                                 "--data HEX",
                                                 "--com-timeout 1..5",
                                                 "--net-timeout 1..20",
                                                 "--serial-port N=DEVICE ..."};
        // terminal add and terminal change take the same entry options.
        const QStringList entry{"--number N",   "--serial S",        "--name NAME",
                                "--usb",        "--tcp HOST[:PORT]", "--com N",
                                "--floor 1..5", "--rec-status 0..2"};
        QTest::newRow("terminal add") << QStringList{"terminal", "add"} << entry;
        QTest::newRow("terminal change") << QStringList{"terminal", "change"} << entry;
        QTest::newRow("terminal delete")
            << QStringList{"terminal", "delete"} << QStringList{"--number N", "--yes"};
        QTest::newRow("terminal list") << QStringList{"terminal", "list"} << QStringList{};
        QTest::newRow("terminal") << QStringList{"terminal"}
                                  << QStringList{"add", "change", "delete", "list"};
        // Shared by the eight commands that act on chosen terminals, and by status-list set.
        const QStringList chosen{"--terminal N ...", "--yes"};
        // QTest::newRow takes the const char* name directly, so each command's row is named after
        // it.
        for (const char* name : {"sync-time", "init", "open-door", "clear-admins", "info",
                                 "clear-records", "test-read", "write-back"})
            QTest::newRow(name) << QStringList{name} << chosen;
        QTest::newRow("download") << QStringList{"download"}
                                  << QStringList{"--new", "--all", "--terminal N ...", "--yes"};
        QTest::newRow("export") << QStringList{"export"}
                                << QStringList{"--from YYYY-MM-DD",
                                               "--to YYYY-MM-DD",
                                               "--format txt|csv|xlsx",
                                               "--output FILE",
                                               "--fields MASK",
                                               "--date-format PATTERN",
                                               "--id-width N",
                                               "--separator C|Tab|Space",
                                               "--separator-count N",
                                               "--encoding gbk|utf8",
                                               "--yes"};
        QTest::newRow("person import")
            << QStringList{"person", "import"} << QStringList{"FILE", "--dept ID", "--dry-run"};
        // The settings commands, in the forms scripts drive them with.
        const QStringList one{"--terminal N"};
        // The show commands take a single --terminal N with no repeat mark.
        QTest::newRow("params show") << QStringList{"params", "show"} << one;
        QTest::newRow("params set") << QStringList{"params", "set"}
                                    << QStringList{"--terminal N ...",
                                                   "--defaults",
                                                   "--password DIGITS",
                                                   "--sleep N",
                                                   "--volume N",
                                                   "--date-format 0..2",
                                                   "--time-format 0..1",
                                                   "--precision 0..2",
                                                   "--wiegand-mode 0..2",
                                                   "--wiegand-area N",
                                                   "--workcode 0|1",
                                                   "--realtime 0|1",
                                                   "--template-update 0|1",
                                                   "--bell 0|1",
                                                   "--lock-delay N",
                                                   "--record-alarm N",
                                                   "--repeat-interval N",
                                                   "--yes"};
        QTest::newRow("network show") << QStringList{"network", "show"} << one;
        QTest::newRow("network set")
            << QStringList{"network", "set"}
            << QStringList{"--terminal N", "--ip A.B.C.D", "--gateway A.B.C.D", "--mask A.B.C.D"};
        QTest::newRow("bell set") << QStringList{"bell", "set"}
                                  << QStringList{"--terminal N ...", "--slot 1..30", "--time HH:MM",
                                                 "--days MASK",      "--clear",      "--yes"};
        QTest::newRow("door-zone set") << QStringList{"door-zone", "set"}
                                       << QStringList{"--terminal N ...", "--zone 1..32",
                                                      "--day DAY=HH:MM-HH:MM ...", "--yes"};
        QTest::newRow("door-group set")
            << QStringList{"door-group", "set"}
            << QStringList{"--terminal N ...", "--group 2..16", "--zones Z1,Z2,Z3,Z4", "--yes"};
        QTest::newRow("status-list show") << QStringList{"status-list", "show"} << one;
        QTest::newRow("status-list set") << QStringList{"status-list", "set"} << chosen;
        QTest::newRow("messages list") << QStringList{"messages", "list"} << one;
        QTest::newRow("messages add")
            << QStringList{"messages", "add"}
            << QStringList{"--terminal N", "--person N", "--from YYYY-MM-DD", "--to YYYY-MM-DD",
                           "--text T"};
        QTest::newRow("messages delete")
            << QStringList{"messages", "delete"}
            << QStringList{"--terminal N", "--slot S ...", "--all", "--yes"};
    }
    // COMMAND --help and `help COMMAND` print the same help on standard output and exit 0,
    // even where the command's required options are missing.
    void help() {
        QFETCH(QStringList, command);
        QFETCH(QStringList, options);
        // Asked without --home; standard output must start with the usage line naming the command
        // words joined by spaces, for example usage: tavrel-cli [--home DIR] terminal add.
        const Result asked = run(command + QStringList{QStringLiteral("--help")});
        QVERIFY2(asked.exitCode == 0, qPrintable(asked.err));
        QVERIFY2(asked.err.isEmpty(), qPrintable(asked.err));
        QVERIFY2(asked.out.startsWith(QStringLiteral("usage: tavrel-cli [--home DIR] ") +
                                      command.join(u' ')),
                 qPrintable(asked.out));
        const QStringList lines = asked.out.split(u'\n');
        for (const QString& option : options) {
            // Matches two spaces, the option text taken literally, then either the line's end or
            // two or more spaces and a description: "  --usb" and "  --usb    text" match, while "
            // --usbx" or a line with three leading spaces does not.
            const QRegularExpression line(
                QStringLiteral("^  %1( {2,}\\S.*)?$").arg(QRegularExpression::escape(option)));
            // filter keeps the lines the pattern matches; at least one is needed, and a failure
            // shows the option and the whole help.
            QVERIFY2(!lines.filter(line).isEmpty(), qPrintable(option + u'\n' + asked.out));
        }
        const Result helped = run(QStringList{QStringLiteral("help")} + command);
        QCOMPARE(helped.exitCode, 0);
        // help COMMAND must print exactly the same text, not just the same options.
        QCOMPARE(helped.out, asked.out);
    }

    // The command list comes from the table the commands are run from: each one it names
    // answers --help, and no command is missing from it.
    void commandList() {
        const Result listed = run({QStringLiteral("help")});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY(listed.out.startsWith(QStringLiteral("usage: tavrel-cli")));
        // A listed command is a line of two spaces, a lower-case name with dashes, at least two
        // spaces and a description; MultilineOption lets ^ match at every line start.
        static const QRegularExpression entry(QStringLiteral("^  ([a-z-]+)  +\\S"),
                                              QRegularExpression::MultilineOption);
        QStringList names;
        for (auto match = entry.globalMatch(listed.out); match.hasNext();)
            names << match.next().captured(1);
        // Names are compared in order, so the list must hold these 30 names, help included, in
        // this order.
        QCOMPARE(names, (QStringList{
                            "exchange",     "terminal", "sync-time", "init",          "open-door",
                            "clear-admins", "info",     "download",  "clear-records", "test-read",
                            "write-back",   "export",   "person",    "dept",          "users",
                            "params",       "network",  "bell",      "door-zone",     "door-group",
                            "status-list",  "messages", "monitor",   "schedule",      "fleet",
                            "audit",        "shift",    "holiday",   "report",        "help"}));
        // Each listed name, help too, must exit 0 with some output on --help.
        for (const QString& name : names) {
            const Result help = run({name, QStringLiteral("--help")});
            QVERIFY2(help.exitCode == 0 && !help.out.isEmpty(), qPrintable(name));
        }
        // Without a command the same list is a usage error.
        const Result bare = run({});
        QCOMPARE(bare.exitCode, 2);
        // The bare run prints to standard error exactly the text help prints to standard output.
        QCOMPARE(bare.err, listed.out);
    }

    // --home and --verbose are the program's, wherever they stand.
    void globalOptionsAnywhere() {
        QTemporaryDir home;
        // --home=DIR sits among the options of terminal add and --verbose comes last; both must
        // still be taken as the program's own.
        const Result added =
            run({"terminal", "add", "--number", "4", QStringLiteral("--home=") + home.path(),
                 "--serial", "1004", "--name", "Gate", "--usb", "--verbose"});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // Here --home follows the sub-command in its two-word form; finding terminal 4 shows both
        // runs used the same folder.
        const Result listed = run({"terminal", "list", "--home", home.path()});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
        // Exactly one tab-separated line for the one terminal: number and name, serial, link kind,
        // then the remaining columns.
        QCOMPARE(listed.out, QStringLiteral("4[Gate]\t1004\tusb\t-\t1\t0\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
