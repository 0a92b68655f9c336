// The terminal registry on SQLite and on a real PostgreSQL server: the list, the proposal of
// a new number, and the rules of adding, changing and deleting terminals.
#include "PostgresCluster.h"
#include "app/DatabaseConnection.h"
#include "app/SchemaUpgrade.h"
#include "app/TerminalRegistry.h"

#include <QSqlQuery>
#include <QTest>

using namespace tavrel;
using app::RegistryOutcome;
using app::SqlDialect;

// Needed so the data columns can hold these types and QFETCH can read them back.
Q_DECLARE_METATYPE(tavrel::app::RegistryOutcome)
Q_DECLARE_METATYPE(tavrel::app::TerminalInput)

namespace {

app::TerminalInput Terminal(int number, qint64 serial, int floor = 0) {
    app::TerminalInput input;
    input.number = QString::number(number);
    input.serial = QString::number(serial);
    input.name = QStringLiteral("Gate %1").arg(number);
    input.floorId = floor;
    input.linkMode = app::kLinkModeNetwork;
    input.ipAddress = QStringLiteral("192.168.1.%1").arg(number);
    return input;
}

// Gives the first column of the first row, or -1 when the statement fails or returns no row, so a
// failure cannot pass for a count.
int Count(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
}

// Keeps the order of the records, so cases can check how the list is sorted.
QStringList Numbers(const std::vector<app::TerminalRecord>& records) {
    QStringList numbers;
    for (const auto& record : records)
        numbers << record.clientNumber;
    return numbers;
}

} // namespace

class TestTerminalRegistry : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

    // Gives each data-driven case one row per database kind.
    void addDialects() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << SqlDialect::Sqlite;
        QTest::newRow("postgresql") << SqlDialect::PostgreSql;
    }

    // An upgraded empty database with terminals 1..count, terminal n with serial 1000 + n.
    std::unique_ptr<app::DatabaseConnection> registryWith(SqlDialect dialect, int count) {
        // On any failure a null pointer is returned, so the caller's QVERIFY ends the case instead
        // of working on a half-built registry.
        QString error;
        auto db = m_databases.openEmpty(dialect, &error);
        if (!db) {
            qWarning() << error;
            return nullptr;
        }
        // The tables must exist before the terminals are inserted.
        app::PrepareSchema(*db);
        for (int n = 1; n <= count; ++n) {
            // Floors cycle with n % kFloorCount, which floorFilter relies on.
            if (!app::AddTerminal(*db, Terminal(n, 1000 + n, n % app::kFloorCount)).ok())
                return nullptr;
        }
        return db;
    }

private slots:
    void listOrderAndProposal_data() { addDialects(); }
    void listOrderAndProposal() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto empty = registryWith(dialect, 0);
        QVERIFY(empty);
        // An empty registry proposes number 1 on floor 0.
        const auto first = app::ProposeNewTerminal(*empty);
        QCOMPARE(first.number, QStringLiteral("1"));
        QCOMPARE(first.floorId, 0);
        QCOMPARE(first.recStatus, app::kRecStatusAsReported);

        auto db = registryWith(dialect, 10);
        QVERIFY(db);
        const auto records = app::LoadTerminalRecords(*db);
        QVERIFY(records);
        // The list keeps the text order; the proposal follows the highest number, not the
        // last row ("9"), which would propose 10 again.
        QCOMPARE(Numbers(*records).first(3), (QStringList{"1", "10", "2"}));
        const auto proposal = app::ProposeNewTerminal(*db);
        QCOMPARE(proposal.number, QStringLiteral("11"));
        // The proposal takes the floor of terminal 10, the highest number.
        QCOMPARE(proposal.floorId, 10 % app::kFloorCount);
        // The proposed number is free: adding it is accepted.
        QVERIFY(app::AddTerminal(*db, Terminal(11, 2011)).ok());
    }

    void refusedEntries_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<app::TerminalInput>("input");
        QTest::addColumn<RegistryOutcome>("outcome");
        // Each case is added once per database, named after the case and the database, so both
        // refuse it alike.
        const auto rows = [](const char* name, app::TerminalInput input, RegistryOutcome outcome) {
            for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
                QTest::addRow("%s %s", name, qPrintable(test::DialectName(dialect)))
                    << dialect << input << outcome;
        };
        auto noName = Terminal(20, 3000);
        noName.name = QStringLiteral("  ");
        // A name of blanks counts as missing.
        rows("no name", noName, RegistryOutcome::Incomplete);
        rows("number taken", Terminal(1, 3001), RegistryOutcome::Exists);
        // 1002 is the serial of terminal 2 in the registry the case builds.
        rows("serial taken", Terminal(21, 1002), RegistryOutcome::Exists);
        auto leadingZeros = Terminal(22, 3002);
        // The serial is compared as a number, so leading zeros do not make 1002 new.
        leadingZeros.serial = QStringLiteral("0001002");
        rows("serial with leading zeros", leadingZeros, RegistryOutcome::Exists);
        // 4294967296 is one past the largest unsigned 32-bit value.
        rows("serial beyond 32 bits", Terminal(23, 4294967296LL), RegistryOutcome::BadSerial);
        auto letters = Terminal(24, 3004);
        letters.serial = QStringLiteral("12a4");
        rows("serial with a letter", letters, RegistryOutcome::BadSerial);
        auto zero = Terminal(25, 3005);
        zero.number = QStringLiteral("0");
        rows("number zero", zero, RegistryOutcome::BadNumber);
        auto huge = Terminal(26, 3006);
        // 2147483648 is one past the largest signed 32-bit value.
        huge.number = QStringLiteral("2147483648");
        rows("number beyond 32 bits", huge, RegistryOutcome::BadNumber);
        auto floor = Terminal(27, 3007);
        floor.floorId = app::kFloorCount;
        // A floor id equal to kFloorCount is outside the range.
        rows("floor 6", floor, RegistryOutcome::BadField);
        // Refused alike on both databases, before any SQL runs.
        const auto address = [](const char* text) {
            auto input = Terminal(28, 3008);
            input.ipAddress = QString::fromUtf8(text);
            return input;
        };
        // Ports must be numbers from 1 to 65535.
        rows("port zero", address("10.0.0.1:0"), RegistryOutcome::BadAddress);
        rows("port above 65535", address("10.0.0.1:65536"), RegistryOutcome::BadAddress);
        rows("port not a number", address("10.0.0.1:50a"), RegistryOutcome::BadAddress);
        rows("empty host", address("  "), RegistryOutcome::BadAddress);
        rows("host with a blank", address("10.0.0 .1"), RegistryOutcome::BadAddress);
        // The resolver would make other hosts of these than a terminal's network block.
        rows("octet above 255", address("10.0.0.256"), RegistryOutcome::BadAddress);
        rows("numeric host of three parts", address("10.0.9:5010"), RegistryOutcome::BadAddress);
        rows("hexadecimal octet", address("0x0a.0.0.9"), RegistryOutcome::BadAddress);
        // A host of 51 characters is refused outright instead of being cut to fit.
        rows("address longer than its column", address(QByteArray(51, 'a').constData()),
             RegistryOutcome::BadAddress);
        const auto named = [](const QString& name) {
            auto input = Terminal(29, 3009);
            input.name = name;
            return input;
        };
        // Tab and line break are refused in names.
        rows("name with a tab", named(QStringLiteral("Front\tdoor")), RegistryOutcome::BadName);
        rows("name with a line break", named(QStringLiteral("Front\ndoor")),
             RegistryOutcome::BadName);
        rows("name longer than its column", named(QString(51, u'名')), RegistryOutcome::BadName);
    }
    void refusedEntries() {
        QFETCH(SqlDialect, dialect);
        QFETCH(app::TerminalInput, input);
        QFETCH(RegistryOutcome, outcome);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 2);
        QVERIFY(db);
        const auto result = app::AddTerminal(*db, input);
        QCOMPARE(result.outcome, outcome);
        QVERIFY(!app::RegistryMessage(result).isEmpty());
        // Each refusal gives a message and leaves just the two terminals the registry was built
        // with.
        QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM FingerClient")), 2);
    }

    void linkColumnsFollowTheMode_data() { addDialects(); }
    void linkColumnsFollowTheMode() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 2);
        QVERIFY(db);
        // A network terminal's address comes back as it was stored.
        QCOMPARE(app::StoredNetworkAddress(*db, QStringLiteral("1")),
                 QStringLiteral("192.168.1.1"));
        // A network terminal has no baud rate; the list shows the USB code for it.
        const auto items = app::LoadTerminalItems(*db);
        QVERIFY(items);
        // The same code "5" is what a USB terminal gets below.
        QCOMPARE(items->front().subItem(app::SubItemBaudrate), QStringLiteral("5"));
        // The list label is the number followed by the name in brackets.
        QCOMPARE(items->front().label(), QStringLiteral("1[Gate 1]"));

        auto rs485 = Terminal(1, 1001);
        rs485.linkMode = app::kLinkModeRs485;
        rs485.comPort = 3;
        // The terminal is found by its number; the result holds the row as it is now.
        const auto changed = app::ChangeTerminal(*db, rs485);
        QVERIFY(changed.ok());
        QCOMPARE(changed.record.linkMode, app::kLinkModeRs485);
        // For RS485 the address column holds the port number and the baud column becomes "1".
        QCOMPARE(changed.record.ipAddress, QStringLiteral("3"));
        QCOMPARE(changed.record.baudrate, QStringLiteral("1"));
        // Back to the network link: "3" has no dot, so no address is offered.
        QVERIFY(app::StoredNetworkAddress(*db, QStringLiteral("1")).isEmpty());

        auto usb = Terminal(1, 1001);
        usb.linkMode = app::kLinkModeUsb;
        const auto toUsb = app::ChangeTerminal(*db, usb);
        QVERIFY(toUsb.ok());
        // Leaving RS485 for USB keeps the port number in the address column.
        QCOMPARE(toUsb.record.ipAddress, QStringLiteral("3")); // left from the earlier mode
        QCOMPARE(toUsb.record.baudrate, QStringLiteral("5"));
        QCOMPARE(toUsb.record.machineType, app::kRegistryMachineType);

        // Leading zeros are decimal, as in a terminal's network block; the resolver would read
        // them as octal, so they are not kept.
        auto zeros = Terminal(1, 1001);
        // Each part loses its leading zeros, port included.
        zeros.ipAddress = QStringLiteral("010.000.000.008:05010");
        const auto toZeros = app::ChangeTerminal(*db, zeros);
        QVERIFY(toZeros.ok());
        QCOMPARE(toZeros.record.ipAddress, QStringLiteral("10.0.0.8:5010"));
        QCOMPARE(app::StoredNetworkAddress(*db, QStringLiteral("1")),
                 QStringLiteral("10.0.0.8:5010"));
    }

    void changeRules_data() { addDialects(); }
    void changeRules() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 2);
        QVERIFY(db);
        // Terminal 1 cannot take terminal 2's serial number; its row stays as it was.
        QCOMPARE(app::ChangeTerminal(*db, Terminal(1, 1002)).outcome, RegistryOutcome::Exists);
        // The refused change must not touch terminal 1, which still has serial 1001.
        QCOMPARE(app::LoadTerminalRecords(*db)->front().clientid, QStringLiteral("1001"));
        // A number that is not registered is not changed into another terminal's row.
        QCOMPARE(app::ChangeTerminal(*db, Terminal(9, 1002)).outcome, RegistryOutcome::NotFound);
        auto renamed = Terminal(2, 5002);
        renamed.name = QStringLiteral("Back door");
        // A terminal may take a free serial and a new name under its own number.
        QVERIFY(app::ChangeTerminal(*db, renamed).ok());
        const auto records = app::LoadTerminalRecords(*db);
        // The last record is terminal 2.
        QCOMPARE(records->back().clientName, QStringLiteral("Back door"));
        QCOMPARE(records->back().clientid, QStringLiteral("5002"));
    }

    void deleteKeepsRecordsAndDropsPairings_data() { addDialects(); }
    void deleteKeepsRecordsAndDropsPairings() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 3);
        QVERIFY(db);
        QSqlQuery query(db->database());
        // User 7 is paired with each of the three terminals.
        for (const char* number : {"1", "2", "3"}) {
            QVERIFY(query.exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, "
                                              "PowerFlag) VALUES ('7', '%1', 0)")
                                   .arg(QLatin1String(number))));
        }
        // One attendance record from terminal 1, which is deleted next.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, "
                                          "Sensorid) VALUES ('7', '2024-03-05 08:00:00', 'I', "
                                          "'1')")));
        QVERIFY(app::DeleteTerminal(*db, QStringLiteral("1")).ok());
        QVERIFY(app::DeleteTerminal(*db, QStringLiteral("3")).ok());
        // A number already deleted is reported as not found.
        QCOMPARE(app::DeleteTerminal(*db, QStringLiteral("3")).outcome, RegistryOutcome::NotFound);
        QCOMPARE(Numbers(*app::LoadTerminalRecords(*db)), QStringList{"2"});
        // Only the pairing with terminal 2 is left, while the attendance record of deleted
        // terminal 1 stays.
        QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM UserPower")), 1);
        QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM Checkinout")), 1);
    }

    void floorFilter_data() { addDialects(); }
    // Seven terminals on floors n % kFloorCount, so a filter on floor 1 must give terminals 1 and
    // 6.
    void floorFilter() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 7); // terminal n on floor n % 5
        QVERIFY(db);
        const auto all = app::LoadTerminalItems(*db);
        QCOMPARE(all->size(), std::size_t(7));
        // Without a filter, items start as not reached.
        QVERIFY(!all->front().reached);
        const auto second = app::LoadTerminalItems(*db, {1});
        QVERIFY(second);
        QStringList numbers;
        // Items picked by the floor filter come marked as checked and reached, with image 0.
        for (const auto& item : *second) {
            numbers << item.record.clientNumber;
            QVERIFY(item.checked);
            QCOMPARE(item.subItem(app::SubItemReached), QStringLiteral("1"));
            QCOMPARE(item.imageIndex(), 0);
        }
        QCOMPARE(numbers, (QStringList{"1", "6"}));
    }

    void databaseFailureIsReported_data() { addDialects(); }
    void databaseFailureIsReported() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = registryWith(dialect, 1);
        QVERIFY(db);
        QSqlQuery query(db->database());
        // Renaming the table makes every statement on FingerClient fail.
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE FingerClient RENAME TO FingerClientGone")));
        const auto result = app::AddTerminal(*db, Terminal(2, 1002));
        QCOMPARE(result.outcome, RegistryOutcome::DatabaseError);
        // The failure carries the database error, and the list load gives an empty result instead
        // of an empty list.
        QVERIFY(result.error.isValid());
        QVERIFY(!app::LoadTerminalRecords(*db));
    }

    void detailsHint() {
        // Built by hand: the hint is made from the item alone, with no database.
        app::TerminalItem item;
        item.record.clientNumber = QStringLiteral("4");
        item.record.clientName = QStringLiteral("Stores");
        item.record.clientid = QStringLiteral("305419896");
        item.record.linkMode = app::kLinkModeRs485;
        item.record.ipAddress = QStringLiteral("2");
        // An RS485 hint shows the port taken from the address column, and an item not reached gets
        // the faulty status.
        QCOMPARE(app::TerminalDetailsHint(item),
                 QStringLiteral("机器编号：4\n机器名称：Stores\n机器序列号：305419896\n"
                                "连接方式：RS485\n串口号：2\n连接状态：异常"));
        item.reached = true;
        item.record.linkMode = app::kLinkModeUsb;
        // A USB hint has no port line, and a reached item gets the normal status.
        QVERIFY(app::TerminalDetailsHint(item).endsWith(
            QStringLiteral("连接方式：USB\n连接状态：正常")));
    }
};

QTEST_GUILESS_MAIN(TestTerminalRegistry)
#include "test_terminal_registry.moc"
