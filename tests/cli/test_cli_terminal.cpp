#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// tavrel-cli terminal as an administrator scripts it: one program folder with its default
// SQLite database, each step a real process seeing what the steps before it stored.
class TestCliTerminal : public QObject {
    Q_OBJECT

    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Result run(const QString& home, const QStringList& arguments) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      QStringList{QStringLiteral("--home"), home, QStringLiteral("terminal")} +
                          arguments);
        if (!process.waitForFinished(20000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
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
        QTest::newRow("serial number taken")
            << QStringList{"add", "--number", "2", "--serial", "1001", "--name", "X", "--usb"} << 1
            << ""
            << "机器编号或机器序号已经存在！";
        QTest::newRow("serial number beyond 32 bits")
            << QStringList{"add", "--number", "2", "--serial", "4294967296", "--name", "X", "--usb"}
            << 1 << ""
            << "4294967295";
        QTest::newRow("incomplete")
            << QStringList{"add", "--number", "2", "--serial", "1002", "--name", " ", "--usb"} << 1
            << ""
            << "终端信息输入不完整！";
        QTest::newRow("add an RS485 terminal on group 2")
            << QStringList{"add",    "--number",     "2",     "--serial", "1002",
                           "--name", "Stores",       "--com", "3",        "--floor",
                           "2",      "--rec-status", "1"}
            << 0 << "2[Stores]\t1002\tcom\t3\t2\t1\n"
            << "";
        QTest::newRow("change keeps what is not given")
            << QStringList{"change", "--number", "1", "--usb"} << 0
            << "1[Front door]\t1001\tusb\t-\t1\t0\n"
            << "";
        QTest::newRow("change to a taken serial number")
            << QStringList{"change", "--number", "1", "--serial", "1002"} << 1 << ""
            << "已经存在";
        QTest::newRow("delete needs confirmation")
            << QStringList{"delete", "--number", "2"} << 2 << ""
            << "--yes";
        QTest::newRow("delete") << QStringList{"delete", "--number", "2", "--yes"} << 0
                                << "2[Stores]\t1002\tcom\t3\t2\t1\n"
                                << "";
        QTest::newRow("unknown terminal")
            << QStringList{"change", "--number", "9", "--usb"} << 1 << ""
            << "";
        QTest::newRow("list") << QStringList{"list"} << 0 << "1[Front door]\t1001\tusb\t-\t1\t0\n"
                              << "";
        QTest::newRow("two link modes")
            << QStringList{"add",    "--number", "5",     "--serial", "5",
                           "--name", "X",        "--usb", "--com",    "2"}
            << 2 << ""
            << "one of";
    }
    void registrySession() {
        static QTemporaryDir home; // shared by the rows, in order
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Result result = run(home.path(), arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.out, out);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QVERIFY(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Viz2003.db"))));
    }

    // The language named in the settings file speaks for the registry too.
    void messagesFollowTheLanguage() {
        QTemporaryDir home;
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                            QDir(home.path()).filePath(QStringLiteral("English.ini"))));
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[System]\r\nLanguage=English\r\n");
        settings.close();
        const QStringList add{"add", "--number", "1", "--serial", "1", "--name", "A", "--usb"};
        QCOMPARE(run(home.path(), add).exitCode, 0);
        const Result again = run(home.path(), add);
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already exists")), qPrintable(again.err));
    }

    void unusableDatabase() {
        QTemporaryDir home;
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[SYSCONTROL]\r\nDBConnection=postgresql://nobody@127.0.0.1:1/none\r\n");
        settings.close();
        const Result result = run(home.path(), {"list"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("数据库连接失败")), qPrintable(result.err));
    }
};

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
