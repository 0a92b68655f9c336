// Closing the main window while a job waits for terminals that take the connection and never
// answer: the window stops the job, says so, waits for the engine thread and goes, and no
// terminal is recorded as reached. A real program folder on SQLite and on PostgreSQL, the real
// engine thread, real sockets.
#include "DialectFolder.h"
#include "WindowSession.h"
#include "app/CommandEngine.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "fleet/FleetHealth.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <map>

using namespace tavrel;

namespace {

// The longest reply time-out the settings allow: one unanswered request would keep the link
// waiting three times this long.
constexpr quint32 kNetTimeoutSeconds = 20;
// How long the first request may take to reach the silent terminal.
constexpr int kRequestArrivalMs = 20000;
const QString kStopping = QStringLiteral("正在结束当前操作，随后退出...");
const QStringList kNumbers{"1", "2", "3"};
// A time the seeded health rows say the terminals were last reached.
const QDateTime kLastContact(QDate(2024, 1, 2), QTime(3, 4, 5));

// A terminal that takes every connection and every request and answers nothing.
class SilentTerminal : public QObject {
public:
    SilentTerminal() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { m_received += socket->readAll().size(); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    qint64 received() const { return m_received; }

private:
    QTcpServer m_server;
    int m_connections = 0;
    qint64 m_received = 0;
};

struct Health {
    QDateTime lastContact;
    int failureStreak = 0;
};

std::map<QString, Health> HealthRows(const app::DatabaseConnection& db) {
    std::map<QString, Health> rows;
    if (const auto fleet = fleet::LoadFleet(db)) {
        for (const fleet::FleetRow& row : *fleet)
            rows[row.number] = {row.lastContact, row.failureStreak};
    }
    return rows;
}

} // namespace

class TestClosingDuringJob : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void closingStopsTheJobAndRecordsNoContact_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void closingStopsTheJobAndRecordsNoContact() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        // The engine's connection must never be used from the window's thread.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling")));

        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        QString error;
        const QString connection = test::ConnectFolder(m_databases, dialect, folder, &error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        app::SystemSettings settings = app::LoadSystemSettings(folder);
        settings.NET_RespTimeout = kNetTimeoutSeconds;
        QVERIFY(app::SaveBaseSettings(folder, settings));

        SilentTerminal silent;
        QVERIFY(silent.listen());
        std::map<QString, Health> before;
        {
            auto opened = app::OpenDatabase(connection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            app::PrepareSchema(*opened.connection);
            for (int i = 0; i < kNumbers.size(); ++i) {
                const app::TerminalInput input{kNumbers[i],
                                               QString::number(301 + i),
                                               QStringLiteral("Silent%1").arg(i + 1),
                                               0,
                                               app::kRecStatusAsReported,
                                               app::kLinkModeNetwork,
                                               silent.address()};
                const auto added = app::AddTerminal(*opened.connection, input);
                QVERIFY2(added.ok(), qPrintable(app::RegistryMessage(added)));
                // Reached once, long ago, and missed once since.
                QVERIFY(fleet::RecordTurn(
                    *opened.connection,
                    {kNumbers[i], kLastContact, true, {}, {}, {}, {}, kLastContact, false}));
                QVERIFY(fleet::RecordTurn(*opened.connection, {kNumbers[i],
                                                               kLastContact.addDays(1),
                                                               false,
                                                               QStringLiteral("missed"),
                                                               {},
                                                               {},
                                                               {},
                                                               {},
                                                               false}));
            }
            before = HealthRows(*opened.connection);
        }
        QCOMPARE(int(before.size()), kNumbers.size());

        QStringList statusTexts;
        {
            test::Session session(folder);
            connect(&session.window->statusArea(), &ui::StatusArea::textShown, this,
                    [&](const QString& text) {
                        statusTexts << text;
                        if (text == kStopping)
                            QVERIFY(session.screenshot(QStringLiteral("closing-during-job")));
                    });
            QTest::mouseClick(session.button("S_SyncTime"), Qt::LeftButton);
            // The first terminal has the request and keeps the link waiting.
            QTRY_VERIFY_WITH_TIMEOUT(silent.received() > 0, kRequestArrivalMs);
            QVERIFY(session.window->operationBusy());

            QElapsedTimer closing;
            closing.start();
            QVERIFY(session.window->close());
            const qint64 took = closing.elapsed();
            QVERIFY2(took < ui::CommandEngine::kCloseWaitMs,
                     qPrintable(QStringLiteral("the close took %1 ms").arg(took)));
            QVERIFY(!session.window->engineLeftRunning());
            // The engine went after its thread had ended the job.
            QVERIFY(!session.window->commandEngine());
            QVERIFY2(statusTexts.contains(kStopping), qPrintable(statusTexts.join(u'|')));
            QCOMPARE(session.prompter.asked.last(),
                     QStringLiteral("confirm:ok:确定要退出通讯软件吗？"));
        }
        // The close ended the batch: the terminals after the first were never tried.
        QCOMPARE(silent.connections(), 1);

        auto opened = app::OpenDatabase(connection, folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        const std::map<QString, Health> after = HealthRows(*opened.connection);
        for (const QString& number : kNumbers) {
            QVERIFY2(after.count(number), qPrintable(number));
            const Health& was = before.at(number);
            const Health& is = after.at(number);
            QCOMPARE(is.lastContact, was.lastContact);
            QVERIFY2(is.failureStreak >= was.failureStreak,
                     qPrintable(QStringLiteral("terminal %1: failure streak %2, was %3")
                                    .arg(number)
                                    .arg(is.failureStreak)
                                    .arg(was.failureStreak)));
        }
    }
};

QTEST_MAIN(TestClosingDuringJob)
#include "test_closing_during_job.moc"
