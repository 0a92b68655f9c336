// The database connection dialog and the command that takes its string, over real SQLite
// files, a settings file in a temporary program folder and a closed loopback port.
#include "../app/PostgresCluster.h"
#include "DialogFixture.h"
#include "LinkFixture.h"
#include "RecordingPrompter.h"
#include "app/DatabaseCommand.h"
#include "app/DatabaseDialog.h"
#include "app/LanguageTexts.h"
#include "app/SystemSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>

using namespace tavrel;
using test::Click;
using test::Control;
using test::SetText;

namespace {

const QString kLinkDb = QStringLiteral("notice:数据库设置成功，需要重新登录软件！");
const QString kLinkDbError = QStringLiteral("notice:数据库连接失败，请重新配置数据库！");
const QString kTestSucceeded = QStringLiteral("测试连接成功！");
const QString kTestFailed = QStringLiteral("测试连接失败：");

QString Text(QWidget* dialog, const char* name) {
    auto* field = Control<QLineEdit>(dialog, name);
    return field ? field->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QString PostgresAtClosedPort() {
    return QStringLiteral("postgresql://tavrel@127.0.0.1:%1/attendance").arg(test::closedPort());
}

QString Folder(const QTemporaryDir& dir) {
    return dir.path() + QLatin1Char('/');
}

} // namespace

class TestDatabaseDialog : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    // The fields the dialog shows for a string, and the string it composes from them again.
    void fieldsRoundTrip_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QStringList>("shown"); // file or host, port, database, user, password
        QTest::addColumn<QString>("composed");
        QTest::newRow("sqlite relative")
            << "sqlite:data/att.db" << false << QStringList{"data/att.db"} << "sqlite:data/att.db";
        QTest::newRow("sqlite absolute")
            << "sqlite:/var/lib/tavrel/att.db" << false << QStringList{"/var/lib/tavrel/att.db"}
            << "sqlite:/var/lib/tavrel/att.db";
        QTest::newRow("empty is the program's own file")
            << "" << false << QStringList{"Viz2003.db"} << "sqlite:Viz2003.db";
        QTest::newRow("historic default")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Att\\Viz2003.mdb" << false
            << QStringList{"Viz2003.db"} << "sqlite:Viz2003.db";
        QTest::newRow("postgresql with port and password")
            << "postgresql://clerk:s%40cret%2F1@db.example:5433/attendance" << true
            << QStringList{"db.example", "5433", "attendance", "clerk", "s@cret/1"}
            << "postgresql://clerk:s%40cret%2F1@db.example:5433/attendance";
        QTest::newRow("postgresql without port or password")
            << "postgresql://clerk@127.0.0.1/attendance" << true
            << QStringList{"127.0.0.1", "", "attendance", "clerk", ""}
            << "postgresql://clerk@127.0.0.1/attendance";
    }
    void fieldsRoundTrip() {
        QFETCH(QString, given);
        QFETCH(bool, postgres);
        QFETCH(QStringList, shown);
        QFETCH(QString, composed);
        ui::DatabaseDialog dialog(given, QStringLiteral("/opt/tavrel/"));
        QCOMPARE(Control<QRadioButton>(&dialog, "RB_Postgres")->isChecked(), postgres);
        QCOMPARE(Control<QRadioButton>(&dialog, "RB_Sqlite")->isChecked(), !postgres);
        const QStringList fields =
            postgres ? QStringList{Text(&dialog, "E_Host"), Text(&dialog, "E_Port"),
                                   Text(&dialog, "E_Database"), Text(&dialog, "E_User"),
                                   Text(&dialog, "E_Password")}
                     : QStringList{Text(&dialog, "E_File")};
        QCOMPARE(fields, shown);
        QCOMPARE(ui::ConnectionFromFields(ui::FieldsFromConnection(given)), composed);
        const auto parsed = app::ParseDatabaseLocation(composed, QStringLiteral("/opt/tavrel/"));
        QVERIFY2(parsed.location, qPrintable(parsed.error));
    }

    // OK gives the edited string; a field left as it was gives the original spelling back, and
    // Cancel gives the original whatever was typed.
    void okAndCancel() {
        const QString given = QStringLiteral("postgresql://clerk@db.example/attendance");
        ui::DatabaseDialog edited(given, QStringLiteral("/opt/tavrel/"));
        edited.show();
        SetText(&edited, "E_Password", QStringLiteral("p@ss word"));
        SetText(&edited, "E_Port", QStringLiteral("6543"));
        Click(&edited, "S_OK");
        QCOMPARE(edited.result(), int(QDialog::Accepted));
        const auto parsed = app::ParseDatabaseLocation(edited.connectionString(), {});
        QVERIFY2(parsed.location, qPrintable(parsed.error));
        QCOMPARE(parsed.location->password, QStringLiteral("p@ss word"));
        QCOMPARE(parsed.location->port, 6543);
        QCOMPARE(parsed.location->host, QStringLiteral("db.example"));

        const QString spelledLoosely = QStringLiteral("  SQLite:Viz2003.db");
        ui::DatabaseDialog untouched(spelledLoosely, QStringLiteral("/opt/tavrel/"));
        untouched.show();
        Click(&untouched, "S_OK");
        QCOMPARE(untouched.connectionString(), spelledLoosely);

        ui::DatabaseDialog cancelled(given, QStringLiteral("/opt/tavrel/"));
        cancelled.show();
        Click(&cancelled, "RB_Sqlite");
        SetText(&cancelled, "E_File", QStringLiteral("other.db"));
        Click(&cancelled, "S_Exit");
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QCOMPARE(cancelled.connectionString(), given);
    }

    // An empty required field keeps the dialog open and says so.
    void incompleteFieldsAreRefused() {
        ui::DatabaseDialog dialog(QStringLiteral("sqlite:a.db"), QStringLiteral("/opt/tavrel/"));
        dialog.show();
        Click(&dialog, "RB_Postgres");
        SetText(&dialog, "E_Host", QStringLiteral("db.example"));
        SetText(&dialog, "E_User", QStringLiteral("clerk"));
        Click(&dialog, "S_OK");
        QVERIFY(dialog.isVisible());
        QVERIFY(!Control<QLabel>(&dialog, "L_TestResult")->text().isEmpty());
        QCOMPARE(dialog.connectionString(), QStringLiteral("sqlite:a.db"));
    }

    // The file chooser's answer is kept relative inside the program folder, absolute outside
    // it; the test button opens the file it names.
    void sqliteFileChosenAndTested() {
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("data")));
        QString answer;
        QString askedFrom;
        const auto chooser = [&](QWidget*, const QString& current) {
            askedFrom = current;
            return answer;
        };
        ui::DatabaseDialog dialog(QStringLiteral("sqlite:Viz2003.db"), Folder(home), chooser);
        dialog.show();

        answer = home.filePath(QStringLiteral("data/att.db"));
        Click(&dialog, "S_Browse");
        QCOMPARE(askedFrom, home.filePath(QStringLiteral("Viz2003.db")));
        QCOMPARE(Text(&dialog, "E_File"), QStringLiteral("data/att.db"));
        Click(&dialog, "S_Test");
        QTRY_COMPARE(Control<QLabel>(&dialog, "L_TestResult")->text(), kTestSucceeded);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/att.db"))));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("DatabaseDialog-sqlite")));

        answer = elsewhere.filePath(QStringLiteral("att.db"));
        Click(&dialog, "S_Browse");
        QCOMPARE(Text(&dialog, "E_File"), elsewhere.filePath(QStringLiteral("att.db")));
        answer.clear();
        Click(&dialog, "S_Browse");
        QCOMPARE(Text(&dialog, "E_File"), elsewhere.filePath(QStringLiteral("att.db")));
        Click(&dialog, "S_OK");
        QCOMPARE(dialog.connectionString(),
                 QStringLiteral("sqlite:") + elsewhere.filePath(QStringLiteral("att.db")));
    }

    void postgresTestFails() {
        QTemporaryDir home;
        ui::DatabaseDialog dialog(PostgresAtClosedPort(), Folder(home));
        dialog.show();
        SetText(&dialog, "E_Password", QStringLiteral("secret"));
        Click(&dialog, "S_Test");
        QTRY_VERIFY2(Control<QLabel>(&dialog, "L_TestResult")->text().startsWith(kTestFailed),
                     qPrintable(Control<QLabel>(&dialog, "L_TestResult")->text()));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("DatabaseDialog-postgresql")));
    }

    // A failed test says in words what is wrong and keeps the driver's own text on a line of
    // its own.
    void failedTestIsReadable_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<QString>("detail"); // a part of the driver's text
        QTest::newRow("no server")
            << "Chinese"
            << "closed port"
            << "服务器没有应答：请检查服务器地址和端口，以及数据库服务是否在运行"
            << "127.0.0.1";
        QTest::newRow("no server, English")
            << "English"
            << "closed port"
            << "The server does not answer: check its address and port, and that the "
               "database service is running"
            << "127.0.0.1";
        QTest::newRow("no database") << "Chinese"
                                     << "missing database"
                                     << "服务器上没有这个数据库"
                                     << "nosuchdb";
        QTest::newRow("unknown user") << "Chinese"
                                      << "unknown user"
                                      << "用户名或密码不正确"
                                      << "nobody";
        QTest::newRow("not a database file") << "Chinese"
                                             << "text file"
                                             << "数据库文件打不开，或者不是数据库文件"
                                             << "database";
        QTest::newRow("not a database file, English")
            << "English"
            << "text file"
            << "The database file cannot be opened or is not a database"
            << "database";
    }
    void failedTestIsReadable() {
        QFETCH(QString, language);
        QFETCH(QString, target);
        QFETCH(QString, readable);
        QFETCH(QString, detail);
        test::BuiltInLanguageGuard guard;
        if (language == QLatin1String("English")) {
            const auto english =
                app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
            QVERIFY2(english.texts, qPrintable(english.error));
            app::SetActiveLanguage(english.texts);
        }
        QTemporaryDir home;
        QString connection = PostgresAtClosedPort();
        if (target == QLatin1String("text file")) {
            QFile text(home.filePath(QStringLiteral("notes.db")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(4096, 'x'));
            text.close();
            connection = QStringLiteral("sqlite:notes.db");
        } else if (target != QLatin1String("closed port")) {
            TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::PostgreSql);
            test::PostgresCluster& cluster = m_databases.cluster();
            connection = target == QLatin1String("missing database")
                             ? cluster.connectionString(QStringLiteral("nosuchdb"))
                             : QStringLiteral("postgresql://nobody@127.0.0.1:%1/postgres")
                                   .arg(cluster.port());
        }
        ui::DatabaseDialog dialog(connection, Folder(home));
        dialog.show();
        Click(&dialog, "S_Test");
        auto* result = Control<QLabel>(&dialog, "L_TestResult");
        QTRY_VERIFY_WITH_TIMEOUT(Control<QPushButton>(&dialog, "S_Test")->isEnabled(), 15000);
        const QString failed = language == QLatin1String("English")
                                   ? QStringLiteral("The connection failed: ")
                                   : kTestFailed;
        QCOMPARE(result->text(), failed + readable);
        auto* details = Control<QLabel>(&dialog, "L_TestDetail");
        QVERIFY(details);
        QVERIFY(details->isVisible());
        QVERIFY2(details->text().contains(detail), qPrintable(details->text()));
        if (language == QLatin1String("Chinese"))
            QVERIFY2(!result->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(result->text()));
        QVERIFY(test::SaveScreenshot(
            &dialog,
            QStringLiteral("DatabaseDialog-failed-") +
                QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
    }

    // A server that accepts and then says nothing holds the attempt until the connect
    // time-out; the dialog keeps taking input, and an answer about fields since changed is
    // not shown as if it were about the new ones.
    void silentServerLeavesTheDialogUsable() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTemporaryDir home;
        const QString connection =
            QStringLiteral("postgresql://tavrel@127.0.0.1:%1/attendance").arg(silent.serverPort());
        for (const bool edited : {false, true}) {
            ui::DatabaseDialog dialog(connection, Folder(home));
            dialog.show();
            auto* result = Control<QLabel>(&dialog, "L_TestResult");
            Click(&dialog, "S_Test");
            QVERIFY(!Control<QPushButton>(&dialog, "S_Test")->isEnabled());
            QTRY_VERIFY(silent.hasPendingConnections());
            QVERIFY(!result->text().isEmpty());
            QVERIFY(!result->text().startsWith(kTestFailed));
            if (edited)
                SetText(&dialog, "E_Database", QStringLiteral("other"));
            QTRY_VERIFY_WITH_TIMEOUT(Control<QPushButton>(&dialog, "S_Test")->isEnabled(), 15000);
            if (edited)
                QCOMPARE(result->text(), QString());
            else
                QVERIFY2(result->text().startsWith(kTestFailed), qPrintable(result->text()));
            while (silent.hasPendingConnections())
                delete silent.nextPendingConnection();
        }
    }

    void command_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("unchanged")
            << "sqlite:Viz2003.db" << int(ui::DatabaseCommandOutcome::Unchanged) << QStringList{};
        QTest::newRow("new sqlite file opens")
            << "sqlite:second.db" << int(ui::DatabaseCommandOutcome::EndProgram)
            << QStringList{kLinkDb};
        QTest::newRow("sqlite in a missing folder")
            << "sqlite:missing/folder/att.db" << int(ui::DatabaseCommandOutcome::GoOn)
            << QStringList{kLinkDbError};
        QTest::newRow("postgresql at a closed port")
            << PostgresAtClosedPort() << int(ui::DatabaseCommandOutcome::GoOn)
            << QStringList{kLinkDbError};
    }
    void command() {
        QFETCH(QString, edited);
        QFETCH(int, outcome);
        QFETCH(QStringList, asked);
        QTemporaryDir home;
        const QString current = QStringLiteral("sqlite:Viz2003.db");
        QVERIFY(app::SaveDBConnection(Folder(home), current));
        app::SystemSettings settings = app::LoadSystemSettings(Folder(home));
        test::RecordingPrompter prompter;

        QCOMPARE(int(ui::RunDatabaseCommand(settings, edited, Folder(home), prompter)), outcome);
        QCOMPARE(prompter.asked, asked);
        QCOMPARE(settings.DBConnection, edited);
        QCOMPARE(app::LoadSystemSettings(Folder(home)).DBConnection, edited);
        // Only the new string is ever opened.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Viz2003.db"))));
        QCOMPARE(QFile::exists(home.filePath(QStringLiteral("second.db"))),
                 edited.endsWith(QLatin1String("second.db")));
    }
};

QTEST_MAIN(TestDatabaseDialog)
#include "test_database_dialog.moc"
