/*
 * Keeps the FingerClient table of terminals: it lists rows for the terminal list, proposes the
 * next free number, and adds, changes or deletes rows. Each write first checks a normalised copy
 * of the input with ValidateTerminalInput. Then, inside one DatabaseTransaction, it looks for rows
 * that already hold the number or serial, writes with bound values, reads the row back and
 * commits. AddTerminal, ChangeTerminal and DeleteTerminal wrap the row functions in audited, which
 * writes the audit trail, and RegistryMessage turns each outcome into the text the user sees.
 */
#include "TerminalRegistry.h"

#include "ActiveLanguage.h"
#include "AppLogging.h"
#include "DatabaseConnection.h"
#include "DatabaseTransaction.h"
#include "QueryRows.h"
#include "audit/AuditTrail.h"
#include "link/TcpChannel.h"
#include "link/TerminalAddress.h"
#include "protocol/Frame.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace tavrel::app {
namespace {

// The column order here is the index order recordFrom reads (0 ClientNumber .. 8 MachineType), so
// both must change together.
constexpr char kSelectColumns[] = "SELECT ClientNumber, Clientid, ClientName, Linkmode, "
                                  "IPaddress, Baudrate, RecStatus, FloorID, MachineType "
                                  "FROM FingerClient";
constexpr int kMaxComPort = 255;
// The widths of `ClientName` and `IPaddress`: longer texts would be cut or refused by some
// databases only, so every database refuses them here alike.
constexpr qsizetype kMaxNameLength = 50;
constexpr qsizetype kMaxAddressLength = 50;

// Only ASCII digits, at least one, so a sign, a blank or any other character is refused even where
// toLongLong would accept the text.
bool isDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// A NULL column reads as an empty string or 0, so a row with an empty Linkmode shows as USB.
TerminalRecord recordFrom(const QSqlQuery& query) {
    TerminalRecord record;
    record.clientNumber = query.value(0).toString();
    record.clientid = query.value(1).toString();
    record.clientName = query.value(2).toString();
    record.linkMode = query.value(3).toInt();
    record.ipAddress = query.value(4).toString();
    record.baudrate = query.value(5).toString();
    record.recStatus = query.value(6).toInt();
    record.floorId = query.value(7).toInt();
    record.machineType = query.value(8).toInt();
    return record;
}

// Logs the error and returns DatabaseError carrying it, with an empty record.
RegistryResult databaseError(const QSqlError& error) {
    qCWarning(lcApp) << "terminal registry:" << error.text();
    return {RegistryOutcome::DatabaseError, error, {}};
}

// name is the SQL column; lowercased with a leading ':' it is also the placeholder, so
// "ClientNumber" binds as ":clientnumber".
struct Column {
    QString name;
    QVariant value;
};

// The columns an entry writes. The link columns follow the mode; the ones a mode does not
// write keep what an earlier mode left there.
QList<Column> storedColumns(const TerminalInput& input) {
    // ClientNumber must stay first: changeTerminalRow drops the first column to keep the key out
    // of its SET list. MachineType is always the registry's own type. USB writes 8 columns,
    // network 8, RS485 9; other modes add nothing, but validation refuses them before this point.
    QList<Column> columns{{QStringLiteral("ClientNumber"), input.number},
                          {QStringLiteral("Clientid"), input.serial},
                          {QStringLiteral("ClientName"), input.name},
                          {QStringLiteral("RecStatus"), input.recStatus},
                          {QStringLiteral("FloorID"), input.floorId},
                          {QStringLiteral("MachineType"), kRegistryMachineType},
                          {QStringLiteral("Linkmode"), input.linkMode}};
    switch (input.linkMode) {
    case kLinkModeUsb:
        columns.append({QStringLiteral("Baudrate"), QString::fromLatin1(kUsbBaudrateCode)});
        break;
    case kLinkModeNetwork:
        columns.append({QStringLiteral("IPaddress"), input.ipAddress.trimmed()});
        break;
    case kLinkModeRs485:
        // The RS485 COM port is kept as text in IPaddress, so port 3 is stored as "3";
        // TerminalInputFromRecord reads it back from there.
        columns.append({QStringLiteral("IPaddress"), QString::number(input.comPort)});
        columns.append({QStringLiteral("Baudrate"), QString::fromLatin1(kRs485BaudrateCode)});
        break;
    }
    return columns;
}

// Column names are ours, never typed by a user; every value is bound.
QVariantMap bindings(const QList<Column>& columns) {
    QVariantMap values;
    for (const Column& column : columns)
        values[u':' + column.name.toLower()] = column.value;
    return values;
}

// False if either prepare or exec fails; the query's lastError then holds the reason the callers
// report.
bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& values) {
    if (!query.prepare(sql))
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    return query.exec();
}

// An empty result covers both a failed query and a missing row, so callers cannot tell the two
// apart. deleteTerminalRow reports both as NotFound, and commitStored reports both as a database
// error.
std::optional<TerminalRecord> readTerminal(QSqlDatabase db, const QString& number) {
    QSqlQuery query(db);
    if (!exec(query,
              QString::fromLatin1(kSelectColumns) + QStringLiteral(" WHERE ClientNumber = :number"),
              {{QStringLiteral(":number"), number}}) ||
        !query.next())
        return std::nullopt;
    return recordFrom(query);
}

// Numbers of the terminals that have this number or this serial number.
std::optional<QStringList> holdersOf(QSqlDatabase db, const QString& number, const QString& serial,
                                     QSqlError& error) {
    // One row can match both the number and the serial and is then listed once; two entries mean
    // two different rows.
    QSqlQuery query(db);
    if (!exec(query,
              QStringLiteral("SELECT ClientNumber FROM FingerClient "
                             "WHERE Clientid = :serial OR ClientNumber = :number"),
              {{QStringLiteral(":serial"), serial}, {QStringLiteral(":number"), number}})) {
        error = query.lastError();
        return std::nullopt;
    }
    QStringList numbers;
    while (query.next())
        numbers << query.value(0).toString();
    // If AllRowsRead fails, the whole list becomes an error with the query's last error, never a
    // partial list.
    if (!AllRowsRead(query)) {
        error = query.lastError();
        return std::nullopt;
    }
    return numbers;
}

// Reads back the row just written and commits: the caller gets what the database holds.
RegistryResult commitStored(const DatabaseConnection& db, const QString& number,
                            DatabaseTransaction& transaction) {
    // The read-back runs before the commit, inside the same transaction, so the record returned is
    // the row as written; if either the read or the commit fails, the result is DatabaseError.
    const auto stored = readTerminal(db.database(), number);
    if (!stored || !transaction.commit())
        return databaseError(db.database().lastError());
    return {RegistryOutcome::Stored, {}, *stored};
}

// Shown in one list line and written into one column: no tabs, breaks or other controls.
bool isUsableName(const QString& name) {
    // The length counts UTF-16 code units, so a name of 50 characters outside the basic plane is
    // refused.
    if (name.size() > kMaxNameLength)
        return false;
    // Other_Control covers tab, CR and LF; U+2028 and U+2029 are not in that category, so they are
    // named here.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

// The address the link will connect to: a host without blanks, a numeric host as four decimal
// octets, and a port in 1..65535 when one is given.
bool isUsableAddress(const QString& address) {
    // Parsing and canonicalising must both succeed. The length applies to the text as given
    // (trimmed by the caller), and only the host part is checked for blanks and controls.
    const auto parsed = link::ParseTerminalAddress(address);
    return parsed && link::CanonicalTerminalAddress(address) &&
           address.size() <= kMaxAddressLength &&
           std::none_of(parsed->host.cbegin(), parsed->host.cend(), [](QChar c) {
               return c.isSpace() || c.category() == QChar::Other_Control;
           });
}

// Validation and the row functions each call this on their own copy, so the checked text and the
// stored text are the same. A network address that cannot be canonicalised is left as typed, for
// validation to refuse.
TerminalInput normalised(TerminalInput input) {
    input.number = CanonicalTerminalNumber(input.number.trimmed());
    input.serial = CanonicalTerminalNumber(input.serial.trimmed());
    input.name = input.name.trimmed();
    // One spelling per host, the one the terminal's network block and the resolver agree on.
    if (input.linkMode == kLinkModeNetwork) {
        if (const auto address = link::CanonicalTerminalAddress(input.ipAddress))
            input.ipAddress = *address;
    }
    return input;
}

} // namespace

// The registry keeps the plain decimal form so that a number or a serial number cannot be
// registered twice in two spellings.
QString CanonicalTerminalNumber(const QString& number) {
    // Strips leading zeros but keeps one character: "007" gives "7", "000" gives "0", and empty
    // text stays empty.
    QString text = number.trimmed();
    while (text.size() > 1 && text.front() == u'0')
        text.remove(0, 1);
    return text;
}

// True only for outcomes about the input itself; Exists and NotFound depend on what the table
// holds, so they are not refusals.
bool IsInputRefusal(RegistryOutcome outcome) {
    switch (outcome) {
    case RegistryOutcome::Incomplete:
    case RegistryOutcome::BadNumber:
    case RegistryOutcome::BadSerial:
    case RegistryOutcome::BadField:
    case RegistryOutcome::BadAddress:
    case RegistryOutcome::BadName:
        return true;
    case RegistryOutcome::Stored:
    case RegistryOutcome::Exists:
    case RegistryOutcome::NotFound:
    case RegistryOutcome::DatabaseError:
        break;
    }
    return false;
}

// Rows are ordered by ClientNumber as the database compares that column, optionally limited to one
// FloorID; any query failure is logged and gives nothing.
std::optional<std::vector<TerminalRecord>> LoadTerminalRecords(const DatabaseConnection& db,
                                                               FloorFilter filter) {
    QSqlQuery query(db.database());
    QString sql = QString::fromLatin1(kSelectColumns);
    QVariantMap values;
    if (filter.floor) {
        sql += QStringLiteral(" WHERE FloorID = :floor");
        values[QStringLiteral(":floor")] = *filter.floor;
    }
    sql += QStringLiteral(" ORDER BY ClientNumber");
    if (!exec(query, sql, values)) {
        qCWarning(lcApp) << "terminal list not read:" << query.lastError().text();
        return std::nullopt;
    }
    std::vector<TerminalRecord> records;
    while (query.next())
        records.push_back(recordFrom(query));
    if (!AllRowsRead(query)) {
        qCWarning(lcApp) << "terminal list not read:" << query.lastError().text();
        return std::nullopt;
    }
    return records;
}

std::optional<std::vector<TerminalItem>> LoadTerminalItems(const DatabaseConnection& db,
                                                           FloorFilter filter) {
    const auto records = LoadTerminalRecords(db, filter);
    if (!records)
        return std::nullopt;
    std::vector<TerminalItem> items;
    items.reserve(records->size());
    for (const TerminalRecord& record : *records)
        items.push_back(TerminalItemFromRecord(record, filter.floor.has_value()));
    return items;
}

TerminalProposal ProposeNewTerminal(const DatabaseConnection& db) {
    // The next number after the highest one in use. Taking the last row of the text order
    // would propose 10 again when 1 to 10 exist ("9" sorts last).
    TerminalProposal proposal{QStringLiteral("1"), 0, kRecStatusAsReported};
    // A failed load keeps the defaults: number "1", floor 0, status as reported. The floor is
    // taken from the row holding the highest number; with >= a later row of equal number wins. For
    // example, rows 1..10 with row 10 on floor 2 give "11" on floor 2. Highest 2147483647 leaves
    // "1", because one more would leave the 32-bit range.
    const auto records = LoadTerminalRecords(db);
    if (!records)
        return proposal;
    qint64 highest = 0;
    for (const TerminalRecord& record : *records) {
        bool ok = false;
        const qint64 number = record.clientNumber.trimmed().toLongLong(&ok);
        if (ok && number >= highest) {
            highest = number;
            proposal.floorId = std::clamp(record.floorId, 0, kFloorCount - 1);
        }
    }
    if (highest > 0 && highest < std::numeric_limits<qint32>::max())
        proposal.number = QString::number(highest + 1);
    return proposal;
}

// Only the link fields of the stored mode are copied. An RS485 port that is not a number, or is 0,
// becomes 1, so editing an odd row still starts from a valid port.
TerminalInput TerminalInputFromRecord(const TerminalRecord& record) {
    TerminalInput input;
    input.number = record.clientNumber;
    input.serial = record.clientid;
    input.name = record.clientName;
    input.floorId = record.floorId;
    input.recStatus = record.recStatus;
    input.linkMode = record.linkMode;
    if (record.linkMode == kLinkModeNetwork)
        input.ipAddress = record.ipAddress;
    if (record.linkMode == kLinkModeRs485)
        input.comPort = std::max(1, record.ipAddress.toInt());
    return input;
}

// Stored here means the input passes. The checks run in order and the first failure decides:
// Incomplete, BadNumber, BadSerial, BadField, BadAddress, BadName. They apply to the normalised
// copy, so "0012" passes as 12, and "0" is BadNumber.
RegistryOutcome ValidateTerminalInput(const TerminalInput& raw) {
    const TerminalInput input = normalised(raw);
    if (input.number.isEmpty() || input.serial.isEmpty() || input.name.isEmpty())
        return RegistryOutcome::Incomplete;
    // Terminal numbers go into result lines and database rows as 32-bit numbers.
    bool ok = false;
    const qint64 number = input.number.toLongLong(&ok);
    if (!isDigits(input.number) || !ok || number < 1 || number > std::numeric_limits<qint32>::max())
        return RegistryOutcome::BadNumber;
    const qint64 serial = input.serial.toLongLong(&ok);
    // A serial that overflows toLongLong fails ok; protocol::TerminalIdFor decides which numbers
    // the protocol accepts.
    if (!isDigits(input.serial) || !ok || !protocol::TerminalIdFor(serial))
        return RegistryOutcome::BadSerial;
    // Floor 0..4, RecStatus 0..2 and Linkmode 0..2 always; the COM port 1..255 only for RS485.
    if (input.floorId < 0 || input.floorId >= kFloorCount || input.recStatus < 0 ||
        input.recStatus > kRecStatusOffDuty || input.linkMode < kLinkModeUsb ||
        input.linkMode > kLinkModeRs485 ||
        (input.linkMode == kLinkModeRs485 && (input.comPort < 1 || input.comPort > kMaxComPort)))
        return RegistryOutcome::BadField;
    if (input.linkMode == kLinkModeNetwork && !isUsableAddress(input.ipAddress.trimmed()))
        return RegistryOutcome::BadAddress;
    if (!isUsableName(input.name))
        return RegistryOutcome::BadName;
    return RegistryOutcome::Stored;
}

static RegistryResult addTerminalRow(const DatabaseConnection& db, const TerminalInput& raw) {
    if (const auto outcome = ValidateTerminalInput(raw); outcome != RegistryOutcome::Stored)
        return {outcome, {}, {}};
    const TerminalInput input = normalised(raw);
    // The transaction opens before the duplicate check, so the check and the insert happen in one
    // transaction; every early return leaves without calling commit.
    DatabaseTransaction transaction(db.database());
    QSqlError error;
    const auto holders = holdersOf(db.database(), input.number, input.serial, error);
    if (!holders)
        return databaseError(error);
    // Any existing holder of the number or the serial refuses the add.
    if (!holders->isEmpty())
        return {RegistryOutcome::Exists, {}, {}};

    const QList<Column> columns = storedColumns(input);
    QStringList names;
    QStringList placeholders;
    for (const Column& column : columns) {
        names << column.name;
        placeholders << u':' + column.name.toLower();
    }
    QSqlQuery insert(db.database());
    // This builds, for example, "INSERT INTO FingerClient (ClientNumber, Clientid, ...) VALUES
    // (:clientnumber, :clientid, ...)" from storedColumns.
    if (!exec(insert,
              QStringLiteral("INSERT INTO FingerClient (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
              bindings(columns)))
        return databaseError(insert.lastError());
    return commitStored(db, input.number, transaction);
}

static RegistryResult changeTerminalRow(const DatabaseConnection& db, const TerminalInput& raw) {
    if (const auto outcome = ValidateTerminalInput(raw); outcome != RegistryOutcome::Stored)
        return {outcome, {}, {}};
    const TerminalInput input = normalised(raw);
    DatabaseTransaction transaction(db.database());
    QSqlError error;
    const auto holders = holdersOf(db.database(), input.number, input.serial, error);
    if (!holders)
        return databaseError(error);
    // The number must already own a row; a second holder means another terminal has this serial.
    // For example, changing terminal 5 to terminal 7's serial gives holders "5" and "7", so the
    // result is Exists.
    if (!holders->contains(input.number))
        return {RegistryOutcome::NotFound, {}, {}};
    if (holders->size() > 1)
        return {RegistryOutcome::Exists, {}, {}};

    // The number identifies the row and stays as it is.
    QList<Column> columns = storedColumns(input);
    QStringList assignments;
    // The SET list skips ClientNumber, but bindings still carries :clientnumber, which the WHERE
    // clause uses.
    for (const Column& column : columns.sliced(1))
        assignments << column.name + QStringLiteral(" = :") + column.name.toLower();
    QSqlQuery update(db.database());
    if (!exec(update,
              QStringLiteral("UPDATE FingerClient SET %1 WHERE ClientNumber = :clientnumber")
                  .arg(assignments.join(QStringLiteral(", "))),
              bindings(columns)))
        return databaseError(update.lastError());
    return commitStored(db, input.number, transaction);
}

// The row is read first, so a missing or unreadable row gives NotFound, and a successful delete
// returns the removed record.
static RegistryResult deleteTerminalRow(const DatabaseConnection& db, const QString& rawNumber) {
    const QString number = CanonicalTerminalNumber(rawNumber.trimmed());
    DatabaseTransaction transaction(db.database());
    const auto stored = readTerminal(db.database(), number);
    if (!stored)
        return {RegistryOutcome::NotFound, {}, {}};
    QSqlQuery query(db.database());
    const QVariantMap values{{QStringLiteral(":number"), number}};
    // Both deletes share one query and one transaction: the terminal's UserPower rows go with it.
    // If the first delete fails, the second is not run.
    if (!exec(query, QStringLiteral("DELETE FROM FingerClient WHERE ClientNumber = :number"),
              values) ||
        !exec(query, QStringLiteral("DELETE FROM UserPower WHERE ClientNumber = :number"), values))
        return databaseError(query.lastError());
    if (!transaction.commit())
        return databaseError(db.database().lastError());
    return {RegistryOutcome::Stored, {}, *stored};
}

// A change that reached the database leaves its row in the audit trail; a refusal changed
// nothing and leaves none.
static RegistryResult audited(const DatabaseConnection& db, const QString& operation,
                              const QString& number, const RegistryResult& result) {
    // The audit line carries the label of the stored row, such as "12[Gate]", on success, and the
    // bare number on a database error. Refusals, Exists and NotFound return without an audit row.
    if (result.ok() || result.outcome == RegistryOutcome::DatabaseError)
        audit::AppendAudit(
            db, QStringLiteral("terminal %1 %2").arg(operation, number),
            {result.ok() ? TerminalItemFromRecord(result.record, false).label() : number},
            audit::ResultText(result.ok(), result.error.text()));
    return result;
}

RegistryResult AddTerminal(const DatabaseConnection& db, const TerminalInput& input) {
    // The audit text uses the canonical number, so input typed as "012" is logged as "terminal add
    // 12".
    return audited(db, QStringLiteral("add"), CanonicalTerminalNumber(input.number),
                   addTerminalRow(db, input));
}

RegistryResult ChangeTerminal(const DatabaseConnection& db, const TerminalInput& input) {
    return audited(db, QStringLiteral("change"), CanonicalTerminalNumber(input.number),
                   changeTerminalRow(db, input));
}

RegistryResult DeleteTerminal(const DatabaseConnection& db, const QString& number) {
    return audited(db, QStringLiteral("delete"), CanonicalTerminalNumber(number),
                   deleteTerminalRow(db, number));
}

QString StoredNetworkAddress(const DatabaseConnection& db, const QString& number) {
    const auto stored = readTerminal(db.database(), CanonicalTerminalNumber(number.trimmed()));
    // Only text containing a dot is returned, so RS485 COM numbers and dotless host names give an
    // empty string. The check is on the text, not on Linkmode, and a USB row may still hold the
    // address an earlier mode left.
    return stored && stored->ipAddress.contains(u'.') ? stored->ipAddress : QString();
}

QString RegistryMessage(const RegistryResult& result) {
    const auto message = [](const char* key, const QString& defaultText) {
        return LangText(QStringLiteral("Message"), QString::fromLatin1(key), defaultText);
    };
    // Each outcome's text comes from the Message section under its key, with the Chinese default
    // given here; Stored has no message, and a database error appends the driver's text.
    switch (result.outcome) {
    case RegistryOutcome::Stored:
        return {};
    case RegistryOutcome::Incomplete:
        return message("Msg85", QStringLiteral("终端信息输入不完整！"));
    case RegistryOutcome::Exists:
        return message("Msg86", QStringLiteral("机器编号或机器序号已经存在！"));
    case RegistryOutcome::BadNumber:
        return message("TerminalNumberRange",
                       QStringLiteral("机器编号必须是1到2147483647之间的整数！"));
    case RegistryOutcome::BadSerial:
        return message("SerialNumberRange",
                       QStringLiteral("机器序号必须是0到4294967295之间的整数！"));
    case RegistryOutcome::BadField:
        return message("TerminalFieldRange",
                       QStringLiteral("设备组、考勤状态、连接方式或串口号无效！"));
    case RegistryOutcome::BadAddress:
        return message(
            "TerminalAddressInvalid",
            QStringLiteral("IP地址或端口无效：地址不能为空或含有空格，数字地址必须是四个0到255之间"
                           "的十进制数，端口必须在1到65535之间！"));
    case RegistryOutcome::BadName:
        return message("TerminalNameInvalid",
                       QStringLiteral("机器名称不能含有制表符或换行，且不能超过50个字符！"));
    case RegistryOutcome::NotFound:
        return message("TerminalNotFound", QStringLiteral("该终端不存在！"));
    case RegistryOutcome::DatabaseError:
        return message("TerminalNotStored", QStringLiteral("终端信息保存失败：")) +
               result.error.text();
    }
    // Reached only for a value outside the enumerators, which also gives no message.
    return {};
}

} // namespace tavrel::app
