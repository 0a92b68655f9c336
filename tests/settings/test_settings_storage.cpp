// What the settings operations store in the database: the status list read from a terminal
// and the address of a terminal whose network settings were changed, on SQLite and
// PostgreSQL.
#include "../app/PostgresCluster.h"
#include "../link/LinkFixture.h"
#include "app/SchemaUpgrade.h"
#include "app/TerminalRegistry.h"
#include "settings/MessageRows.h"
#include "settings/SettingsStorage.h"
#include "settings/StatusList.h"

#include <QSqlQuery>
#include <QtTest>
#include <atomic>

using namespace tavrel;
using app::SqlDialect;

Q_DECLARE_METATYPE(tavrel::link::Transport)

namespace {

// Collects each result line the session appends, so networkAddressRegistered can check that
// registering an address wrote none.
class Lines : public terminal::ResultLog {
public:
    void appendResultLine(const QString& line) override { lines << line; }
    QStringList lines;
};

} // namespace

class TestSettingsStorage : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

    // Opens an empty database of the given dialect and applies PrepareSchema to it; if opening
    // fails it logs the error and returns an empty pointer, and every caller then fails at
    // QVERIFY(db).
    std::unique_ptr<app::DatabaseConnection> prepared(SqlDialect dialect) {
        QString error;
        auto db = m_databases.openEmpty(dialect, &error);
        if (!db)
            qWarning() << error;
        else
            app::PrepareSchema(*db);
        return db;
    }

private slots:
    // One row per dialect, so the same checks run on SQLite and PostgreSQL.
    void statusNamesStored_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << SqlDialect::Sqlite;
        QTest::newRow("postgresql") << SqlDialect::PostgreSql;
    }
    void statusNamesStored() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = prepared(dialect);
        QVERIFY(db);
        QSqlQuery query(db->database());
        // Row 9 gets a different text and row 7 is removed before storing; the checks below expect
        // both to read back as their own number ("9", "7"), whatever the row held before.
        QVERIFY(query.exec(QStringLiteral("Update Status set StatusText='old' where Statusid=9")));
        QVERIFY(query.exec(QStringLiteral("Delete from Status where Statusid=7")));

        // Only two names are given, yet the texts compared below run past them: index 2 onward
        // holds the index as text, e.g. "2" at 2.
        const auto stored =
            settings::StoreStatusNames(*db, {QStringLiteral("上班"), QStringLiteral("下班")});
        QVERIFY2(stored.table, qPrintable(stored.error));
        const QStringList texts = settings::StatusTexts(*stored.table);
        QCOMPARE(texts.mid(0, 3), (QStringList{QStringLiteral("上班"), QStringLiteral("下班"),
                                               QStringLiteral("2")}));
        QCOMPARE(texts.at(7), QStringLiteral("7"));
        QCOMPARE(texts.at(9), QStringLiteral("9"));
        QCOMPARE(stored.table->entry(0)->statusChar, QStringLiteral("I")); // left alone
        // What a write sends from the stored table is what was read.
        QCOMPARE(int(settings::EncodeStatusList(texts).at(0)), 2);

        // Reading the table back from the database, rather than trusting the returned one, shows
        // that the texts were really written.
        const auto reread = app::EnsureStatusRows(*db);
        QVERIFY(reread.table);
        QCOMPARE(settings::StatusTexts(*reread.table), texts);
    }

    void messageRowsNameTheirPeople_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << SqlDialect::Sqlite;
        QTest::newRow("postgresql") << SqlDialect::PostgreSql;
    }
    void messageRowsNameTheirPeople() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = prepared(dialect);
        QVERIFY(db);
        QSqlQuery query(db->database());
        // Deptid is assigned by the database, so the test looks it up by name and uses it for the
        // first user.
        QVERIFY(query.exec(
            QStringLiteral("Insert into Dept(DeptName, SupDeptid) values('人事部', 0)")));
        QVERIFY(query.exec(QStringLiteral("Select Deptid from Dept where DeptName='人事部'")) &&
                query.next());
        const QString dept = query.value(0).toString();
        QVERIFY(query.exec(
            QStringLiteral("Insert into Userinfo(Userid, Name, Deptid) values('123', '张三', %1)")
                .arg(dept)));
        // User 77 points at department 999, which is never inserted, so its row should carry a
        // name but no department.
        QVERIFY(query.exec(QStringLiteral(
            "Insert into Userinfo(Userid, Name, Deptid) values('77', '李四', 999)")));

        // Four slots cover the cases: person 0 (public message, no name), a known person with a
        // department, a known person without one (empty text), and a person number absent from
        // Userinfo.
        const std::vector<settings::MessageSlot> read{
            {0, {0, QDate(2024, 3, 5), QDate(2024, 3, 31), QStringLiteral("Hi")}},
            {4, {123, QDate(2024, 4, 1), QDate(2024, 4, 2), QStringLiteral("请到人事部")}},
            {5, {77, QDate(2024, 4, 1), QDate(2024, 4, 2), {}}},
            {9, {4567, QDate(2099, 12, 31), QDate(2099, 12, 31), QStringLiteral("?")}}};
        const auto rows = settings::MessageRows(*db, read);
        QCOMPARE(int(rows.size()), 4);
        // Person 0 gets the public kind with empty name and department; dates come back as
        // yyyy-MM-dd text, e.g. QDate(2024, 3, 5) as "2024-03-05".
        QCOMPARE(rows[0], (settings::MessageRow{0,
                                                QStringLiteral("公共消息"),
                                                0,
                                                {},
                                                {},
                                                QStringLiteral("2024-03-05"),
                                                QStringLiteral("2024-03-31"),
                                                QStringLiteral("Hi")}));
        QCOMPARE(rows[1].kind, QStringLiteral("私人消息"));
        QCOMPARE(rows[1].name, QStringLiteral("张三"));
        QCOMPARE(rows[1].department, QStringLiteral("人事部"));
        QCOMPARE(rows[2].name, QStringLiteral("李四")); // no such department
        QCOMPARE(rows[2].department, QString());
        QCOMPARE(rows[3].slot, 9);
        QCOMPARE(rows[3].name, QString()); // not in the database
        QCOMPARE(rows[3].end, QStringLiteral("2099-12-31"));

        // True only for a Userid present in Userinfo: 123 was inserted, 4567 was not.
        QVERIFY(settings::MessagePersonKnown(*db, 123));
        QVERIFY(!settings::MessagePersonKnown(*db, 4567));
    }

    void networkAddressRegistered_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<link::Transport>("mode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("TCP") << SqlDialect::Sqlite << link::Transport::Tcp << "10.1.2.3"
                             << "10.1.2.3";
        QTest::newRow("USB: the row, not the list")
            << SqlDialect::Sqlite << link::Transport::Usb << "10.1.2.3"
            << "192.168.1.1";
        QTest::newRow("RS485: neither")
            << SqlDialect::Sqlite << link::Transport::Serial << "192.168.1.1"
            << "192.168.1.1";
        QTest::newRow("TCP on postgresql")
            << SqlDialect::PostgreSql << link::Transport::Tcp << "10.1.2.3"
            << "10.1.2.3";
    }
    void networkAddressRegistered() {
        QFETCH(SqlDialect, dialect);
        QFETCH(link::Transport, mode);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = prepared(dialect);
        QVERIFY(db);
        for (const int n : {1, 2}) {
            app::TerminalInput input;
            input.number = QString::number(n);
            input.serial = QString::number(1000 + n);
            input.name = QStringLiteral("Gate %1").arg(n);
            input.linkMode = app::kLinkModeNetwork;
            input.ipAddress = QStringLiteral("192.168.1.%1").arg(n);
            QVERIFY(app::AddTerminal(*db, input).ok());
        }

        link::TerminalLink link(test::fastSettings(), link::PortDirectory({}, {}),
                                std::make_shared<link::FrameLog>(m_databases.folder().path()));
        // SerialNo 1001 is terminal 1's serial, and LinkMode is the row's transport, the value the
        // rows' expectations vary with.
        link.machineInfo().SerialNo = 1001;
        link.machineInfo().LinkMode = mode;
        app::TerminalItem item;
        // The item holds terminal 1's record; its ipAddress is what "shown" is checked against.
        item.record = app::LoadTerminalRecords(*db, {})->front();
        Lines lines;
        // Stays true throughout, so the session is never told to stop.
        const std::atomic<bool> running{true};
        terminal::TerminalSession session(link, item, lines, running);
        QVERIFY(settings::RegisterNetworkAddress(session, *db, QStringLiteral("10.1.2.3")));

        const auto records = app::LoadTerminalRecords(*db, {});
        QVERIFY(records);
        QCOMPARE(records->at(0).ipAddress, stored);
        QCOMPARE(records->at(1).ipAddress, QStringLiteral("192.168.1.2"));
        QCOMPARE(item.record.ipAddress, shown);
        // None of the rows, including the refused transports, should write a result line.
        QCOMPARE(lines.lines, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStorage)
#include "test_settings_storage.moc"
