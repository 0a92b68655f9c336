/*
 * Reads the simulator's JSON config into one TerminalConfig per entry of the "terminals" list.
 * ParseSimConfig checks the top level, then readTerminal and the helpers for its nested objects
 * read their keys through FieldReader objects. All those readers write into one shared error
 * string, and only the first problem is kept, so reading goes on after a fault but reports the
 * earliest. Each reader learns which keys are allowed from the lookups it makes, so
 * rejectUnknownKeys must come after them. Any error empties the terminal list, so a caller gets
 * every terminal or none.
 */
#include "SimConfig.h"

#include "SimRecords.h"
#include "protocol/HexText.h"
#include "protocol/RecordTime.h"
#include "settings/NetworkBlock.h"
#include "settings/TerminalParameters.h"
#include "terminal/TerminalCapabilities.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <limits>
#include <optional>

namespace tavrel::sim {
namespace {

// Limits are doubles because JSON numbers arrive as doubles and FieldReader::integer compares them
// as doubles.
constexpr double kMaxSerial = std::numeric_limits<std::uint32_t>::max();
constexpr double kMaxPort = std::numeric_limits<std::uint16_t>::max();
// Long enough for any test or demo; longer waits are almost certainly a typo.
constexpr double kMaxWaitMs = 600'000;
constexpr double kMaxRepeat = 1000;
// Upper bound for shortCountBy: the largest value a single byte holds.
constexpr double kMaxCountByte = 0xFF;
// stepSeconds and everySeconds may go up to one day.
constexpr double kSecondsPerDay = 86400;
constexpr double kMsPerSecond = 1000;
// The fixed layout for startTime: "2024-03-05 08:00:00" parses, and any other layout gives an
// invalid QDateTime.
const QString kRecordTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Reads the fields of one JSON object; the first problem found becomes the error, prefixed
// with where it was found.
class FieldReader {
public:
    // The object is copied into the reader. The error string is held by reference, so readers
    // built for nested objects from the same string all share it.
    FieldReader(const QJsonObject& object, QString where, QString& error)
        : m_object(object), m_where(std::move(where)), m_error(error) {}

    // Marks the key as allowed whether or not it is present. Every read helper goes through here,
    // so rejectUnknownKeys accepts exactly the keys that were asked about.
    bool has(const QString& key) {
        m_known.insert(key);
        return m_object.contains(key);
    }

    // An absent key gives nothing and leaves the target at its default. A present value must be a
    // JSON number with no fraction, inside [min, max]. Example with min 0 and max 255: 3 passes,
    // while 2.5, -1, 256 and the text "3" all fail.
    std::optional<double> integer(const QString& key, double min, double max) {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number || number < min || number > max) {
            fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(key)
                     .arg(qint64(min))
                     .arg(qint64(max)));
            return std::nullopt;
        }
        return number;
    }

    // The cast to int happens only after integer() has checked the range, so the max given here
    // has to fit in an int.
    void readInt(const QString& key, int& target, double max) {
        if (const auto number = integer(key, 0, max))
            target = int(*number);
    }

    void readCount(const QString& key, std::uint32_t& target) {
        if (const auto number = integer(key, 0, kMaxCount))
            target = std::uint32_t(*number);
    }

    // A value of the wrong type is reported and the old value is kept. JSON 0 or 1 is not accepted
    // as a boolean.
    void readBool(const QString& key, bool& target) {
        if (!has(key))
            return;
        if (!m_object.value(key).isBool())
            return fail(QStringLiteral("\"%1\" must be true or false").arg(key));
        target = m_object.value(key).toBool();
    }

    // A maxLength of -1 means no limit. The length is QString::size, which counts UTF-16 code
    // units.
    std::optional<QString> text(const QString& key, int maxLength = -1) {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" must be a text").arg(key));
            return std::nullopt;
        }
        const QString string = value.toString();
        if (maxLength >= 0 && string.size() > maxLength) {
            fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(key).arg(maxLength));
            return std::nullopt;
        }
        return string;
    }

    // A text that ParseHexBytes refuses is reported and yields nothing. A value that is not a text
    // fails earlier, in text().
    std::optional<QByteArray> hex(const QString& key) {
        const auto string = text(key);
        if (!string)
            return std::nullopt;
        auto bytes = protocol::ParseHexBytes(*string);
        if (!bytes)
            fail(QStringLiteral("\"%1\" is not hexadecimal bytes: %2").arg(key, *string));
        return bytes;
    }

    // A value that is not an object is reported, and the caller then skips reading that nested
    // block.
    std::optional<QJsonObject> object(const QString& key) {
        if (!has(key))
            return std::nullopt;
        if (!m_object.value(key).isObject()) {
            fail(QStringLiteral("\"%1\" must be an object").arg(key));
            return std::nullopt;
        }
        return m_object.value(key).toObject();
    }

    // Stops at the first stray key, since fail keeps only one message anyway.
    void rejectUnknownKeys() {
        for (const QString& key : m_object.keys())
            if (!m_known.contains(key))
                return fail(QStringLiteral("unknown key \"%1\"").arg(key));
    }

    // Only the first failure is kept, prefixed with this reader's location, e.g. "terminal 2
    // faults: ".
    void fail(const QString& message) {
        if (m_error.isEmpty())
            m_error = m_where + QStringLiteral(": ") + message;
    }

    const QString& where() const { return m_where; }
    bool failed() const { return !m_error.isEmpty(); }

private:
    const QJsonObject m_object;
    const QString m_where;
    QString& m_error;
    QSet<QString> m_known;
};

// "allRecords" and "newRecords" are refused with a pointer to "records". Because has() marks them
// known, they are not reported a second time as unknown.
void readCounts(const QJsonObject& object, const QString& where, RecordCounts& counts,
                QString& error) {
    FieldReader reader(object, where, error);
    reader.readCount(QStringLiteral("users"), counts.users);
    reader.readCount(QStringLiteral("fingerprints"), counts.fingerprints);
    reader.readCount(QStringLiteral("passwords"), counts.passwords);
    reader.readCount(QStringLiteral("cards"), counts.cards);
    for (const QString& key : {QStringLiteral("allRecords"), QStringLiteral("newRecords")})
        if (reader.has(key))
            reader.fail(QStringLiteral("\"%1\" is counted from the terminal's records; "
                                       "describe them under \"records\"")
                            .arg(key));
    reader.rejectUnknownKeys();
}

// An absent "users" gives the default list of RecordGeneration. A single bad entry clears the
// list, so [1001, 1.5] fails as a whole. A value that is not an array turns into an empty list and
// fails the same way.
QList<std::uint64_t> readUsers(FieldReader& reader, const QJsonObject& object) {
    const QString key = QStringLiteral("users");
    if (!reader.has(key))
        return RecordGeneration{}.users;
    const QJsonValue value = object.value(key);
    QList<std::uint64_t> users;
    for (const QJsonValue& entry : value.toArray()) {
        const double number = entry.toDouble(-1);
        if (!entry.isDouble() || std::floor(number) != number || number < 0 ||
            number > double(kMaxUserid)) {
            users.clear();
            break;
        }
        users.append(std::uint64_t(number));
    }
    if (!value.isArray() || users.isEmpty())
        reader.fail(QStringLiteral("\"users\" must be a non-empty list of personnel numbers "
                                   "from 0 to %1")
                        .arg(kMaxUserid));
    return users;
}

// count is compared with capacity after both are read. A file that gives only "generate" is
// therefore checked against the capacity already held in users.
void readUserList(const QJsonObject& object, const QString& where, UserGeneration& users,
                  QString& error) {
    FieldReader reader(object, where, error);
    reader.readInt(QStringLiteral("capacity"), users.capacity, double(kMaxStoredRecords));
    reader.readInt(QStringLiteral("generate"), users.count, double(kMaxStoredRecords));
    // Fingerprints per generated user are limited to 0..2.
    reader.readInt(QStringLiteral("fingerprints"), users.fingerprints, 2);
    if (users.count > users.capacity)
        reader.fail(QStringLiteral("\"generate\" is more than the \"capacity\""));
    reader.rejectUnknownKeys();
}

// The firmware decides how record times are encoded, so readTerminal has to read "firmware" before
// calling this.
void readRecords(const QJsonObject& object, const QString& where, const QString& firmware,
                 RecordGeneration& records, QString& error) {
    FieldReader reader(object, where, error);
    reader.readInt(QStringLiteral("generate"), records.atStart, double(kMaxStoredRecords));
    reader.readInt(QStringLiteral("read"), records.readAtStart, double(kMaxStoredRecords));
    // Compared after both reads. A "read" given without "generate" is checked against whatever
    // atStart already holds.
    if (records.readAtStart > records.atStart)
        reader.fail(QStringLiteral("\"read\" is more than \"generate\""));
    records.users = readUsers(reader, object);
    // startTime must both parse and be expressible in the firmware's time encoding. Running
    // EncodeRecordTime here means an unusable start is reported when the file is read.
    if (const auto text = reader.text(QStringLiteral("startTime"))) {
        const QDateTime time = QDateTime::fromString(*text, kRecordTimeFormat);
        const auto encoding = terminal::SecondsTimestamps(firmware)
                                  ? protocol::RecordTimeEncoding::Seconds
                                  : protocol::RecordTimeEncoding::Legacy;
        if (!time.isValid())
            reader.fail(QStringLiteral("\"startTime\" must look like 2024-03-05 08:00:00"));
        else if (!protocol::EncodeRecordTime(time, encoding))
            reader.fail(QStringLiteral("\"startTime\" %1 cannot be stored by firmware \"%2\"")
                            .arg(*text, firmware));
        records.startTime = time;
    }
    // A step of at least 1 second keeps the generated times moving forward.
    if (const auto step = reader.integer(QStringLiteral("stepSeconds"), 1, kSecondsPerDay))
        records.stepSeconds = int(*step);
    // 0 means no records are made while running. 10 becomes an intervalMs of 10000, and the
    // largest value, 86400, becomes 86,400,000, which still fits in an int.
    if (const auto every = reader.integer(QStringLiteral("everySeconds"), 0, kSecondsPerDay))
        records.intervalMs = int(*every * kMsPerSecond);
    reader.rejectUnknownKeys();
}

// Each fault key sets the FaultPlan field of the same name. Waits are capped at kMaxWaitMs and
// repeat counts at kMaxRepeat.
void readFaults(const QJsonObject& object, const QString& where, FaultPlan& faults,
                QString& error) {
    FieldReader reader(object, where, error);
    reader.readBool(QStringLiteral("badCrc"), faults.badCrc);
    reader.readInt(QStringLiteral("interimReplies"), faults.interimReplies, kMaxRepeat);
    reader.readInt(QStringLiteral("interimGapMs"), faults.interimGapMs, kMaxWaitMs);
    reader.readBool(QStringLiteral("endlessInterimReplies"), faults.endlessInterimReplies);
    if (auto noise = reader.hex(QStringLiteral("noise")))
        faults.noise = *noise;
    reader.readInt(QStringLiteral("noiseGapMs"), faults.noiseGapMs, kMaxWaitMs);
    reader.readInt(QStringLiteral("delayMs"), faults.delayMs, kMaxWaitMs);
    reader.readInt(QStringLiteral("pieceSize"), faults.pieceSize, kMaxRepeat);
    reader.readInt(QStringLiteral("pieceGapMs"), faults.pieceGapMs, kMaxWaitMs);
    reader.readBool(QStringLiteral("silent"), faults.silent);
    reader.readBool(QStringLiteral("dropConnection"), faults.dropConnection);
    reader.readInt(QStringLiteral("recordReadsBeforeFault"), faults.recordReadsBeforeFault,
                   kMaxRepeat);
    reader.readInt(QStringLiteral("badCrcRecordReads"), faults.badCrcRecordReads, kMaxRepeat);
    reader.readInt(QStringLiteral("silentRecordReads"), faults.silentRecordReads, kMaxRepeat);
    reader.readInt(QStringLiteral("shortCountRecordReads"), faults.shortCountRecordReads,
                   kMaxRepeat);
    reader.readInt(QStringLiteral("shortCountBy"), faults.shortCountBy, kMaxCountByte);
    reader.readInt(QStringLiteral("userReadsBeforeFault"), faults.userReadsBeforeFault, kMaxRepeat);
    reader.readInt(QStringLiteral("badCrcUserReads"), faults.badCrcUserReads, kMaxRepeat);
    reader.readInt(QStringLiteral("silentUserReads"), faults.silentUserReads, kMaxRepeat);
    reader.readInt(QStringLiteral("refusedUserWrites"), faults.refusedUserWrites, kMaxRepeat);
    reader.readInt(QStringLiteral("refusedTemplateReads"), faults.refusedTemplateReads, kMaxRepeat);
    reader.readInt(QStringLiteral("refusedTemplateWrites"), faults.refusedTemplateWrites,
                   kMaxRepeat);
    reader.readInt(QStringLiteral("recordReadDelayMs"), faults.recordReadDelayMs, kMaxWaitMs);
    reader.readInt(QStringLiteral("lateRecordReads"), faults.lateRecordReads, kMaxRepeat);
    reader.readInt(QStringLiteral("lateReplyMs"), faults.lateReplyMs, kMaxWaitMs);
    // Accepts any 32-bit serial, 0 included.
    if (const auto id = reader.integer(QStringLiteral("answerToSerial"), 0, kMaxSerial))
        faults.answerToSerial = std::uint32_t(*id);
    // A refuseStatus from the file must be 1..255, so 0 is rejected.
    if (const auto status = reader.integer(QStringLiteral("refuseStatus"), 1, 0xFF))
        faults.refuseStatus = std::uint8_t(*status);
    reader.rejectUnknownKeys();
}

// The transport is "tcp" when the key is absent. Keys that belong to the other transport are
// errors rather than being ignored.
void readTransport(FieldReader& reader, TerminalConfig& config) {
    const QString transport =
        reader.text(QStringLiteral("transport")).value_or(QStringLiteral("tcp"));
    if (transport == QLatin1String("pty")) {
        config.transport = Transport::Pty;
        // has() is evaluated here, so "host" and "port" count as known even for pty. This message
        // is therefore the one reported, not an unknown-key error.
        if (reader.has(QStringLiteral("host")) || reader.has(QStringLiteral("port")))
            reader.fail(QStringLiteral("\"host\" and \"port\" belong to tcp terminals"));
        if (auto bus = reader.text(QStringLiteral("bus")))
            config.bus = *bus;
        // Returning here leaves "everyConnection" unread, so a pty terminal that gives it fails
        // with an unknown-key error.
        return;
    }
    if (transport != QLatin1String("tcp"))
        return reader.fail(QStringLiteral("unknown transport \"%1\" (tcp or pty)").arg(transport));
    config.transport = Transport::Tcp;
    if (reader.has(QStringLiteral("bus")))
        return reader.fail(QStringLiteral("\"bus\" belongs to pty terminals"));
    if (const auto host = reader.text(QStringLiteral("host"))) {
        // Simulated terminals serve this machine only.
        const QHostAddress address(*host);
        if (address.isNull() || !address.isLoopback())
            return reader.fail(
                QStringLiteral("host \"%1\" is not a loopback IP address").arg(*host));
        config.host = *host;
    }
    // Any port from 0 to 65535 is accepted, with no further check.
    if (const auto port = reader.integer(QStringLiteral("port"), 0, kMaxPort))
        config.port = std::uint16_t(*port);
    reader.readBool(QStringLiteral("everyConnection"), config.everyConnection);
}

// "serial" is the one required key. Its absence and an out-of-range value both fail.
TerminalConfig readTerminal(const QJsonObject& object, const QString& where, QString& error) {
    TerminalConfig config;
    FieldReader reader(object, where, error);
    if (!reader.has(QStringLiteral("serial")))
        reader.fail(QStringLiteral("\"serial\" is missing"));
    else if (const auto serial = reader.integer(QStringLiteral("serial"), 0, kMaxSerial))
        config.serial = std::uint32_t(*serial);
    // The model and firmware texts are limited to kModelNameSize and kFirmwareVersionSize
    // characters.
    if (auto model = reader.text(QStringLiteral("model"), kModelNameSize))
        config.model = *model;
    if (auto firmware = reader.text(QStringLiteral("firmware"), kFirmwareVersionSize))
        config.firmware = *firmware;
    if (auto block = reader.hex(QStringLiteral("parameterBlock1"))) {
        // A block of the wrong length is still stored, but the error set here makes ParseSimConfig
        // discard every terminal.
        if (block->size() != kParameterBlock1Size)
            reader.fail(
                QStringLiteral("\"parameterBlock1\" must be %1 bytes").arg(kParameterBlock1Size));
        config.parameterBlock1 = *block;
    }
    if (auto block = reader.hex(QStringLiteral("parameterBlock2"))) {
        if (block->size() != settings::kParameterBlock2Size)
            reader.fail(QStringLiteral("\"parameterBlock2\" must be %1 bytes")
                            .arg(settings::kParameterBlock2Size));
        config.parameterBlock2 = *block;
    }
    if (auto block = reader.hex(QStringLiteral("network"))) {
        if (block->size() != settings::kNetworkBlockSize)
            reader.fail(
                QStringLiteral("\"network\" must be %1 bytes").arg(settings::kNetworkBlockSize));
        config.network = *block;
    }
    // Shares this reader, so the keys it looks up count as known when rejectUnknownKeys runs at
    // the end.
    readTransport(reader, config);
    if (const auto counts = reader.object(QStringLiteral("counts")))
        readCounts(*counts, where + QStringLiteral(" counts"), config.counts, error);
    // Must come after the "firmware" read above, because readRecords picks the time encoding from
    // config.firmware. Nested readers get longer locations such as "terminal 1 records".
    if (const auto records = reader.object(QStringLiteral("records")))
        readRecords(*records, where + QStringLiteral(" records"), config.firmware, config.records,
                    error);
    if (const auto users = reader.object(QStringLiteral("userList")))
        readUserList(*users, where + QStringLiteral(" userList"), config.users, error);
    if (const auto faults = reader.object(QStringLiteral("faults")))
        readFaults(*faults, where + QStringLiteral(" faults"), config.faults, error);
    // Runs last, after every has() call for this object, including the calls inside readTransport.
    reader.rejectUnknownKeys();
    return config;
}

} // namespace

SimConfig ParseSimConfig(const QByteArray& json) {
    SimConfig result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("not valid JSON at offset %1: %2")
                           .arg(parseError.offset)
                           .arg(parseError.errorString());
        return result;
    }
    // document.object() is empty for an array document. Together, the isObject test and the list
    // tests require {"terminals": [...]} with at least one entry.
    const QJsonValue terminals = document.object().value(QStringLiteral("terminals"));
    if (!document.isObject() || !terminals.isArray() || terminals.toArray().isEmpty()) {
        result.error = QStringLiteral("expected an object with a non-empty \"terminals\" list");
        return result;
    }

    QSet<std::uint32_t> serials;
    const QJsonArray list = terminals.toArray();
    // Stops at the first terminal whose reading failed. Locations number the terminals from 1.
    for (qsizetype i = 0; i < list.size() && result.ok(); ++i) {
        const QString where = QStringLiteral("terminal %1").arg(i + 1);
        if (!list[i].isObject()) {
            result.error = where + QStringLiteral(": must be an object");
            break;
        }
        TerminalConfig config = readTerminal(list[i].toObject(), where, result.error);
        // Duplicates are checked only after a clean read, so a faulty entry reports its own
        // problem first. Example: serials 1001, 1002, 1001 fail at "terminal 3".
        if (result.ok() && serials.contains(config.serial))
            result.error =
                QStringLiteral("%1: serial number %2 is used twice").arg(where).arg(config.serial);
        serials.insert(config.serial);
        result.terminals.append(config);
    }
    // All or nothing: a partly read list is cleared before it reaches the caller.
    if (!result.ok())
        result.terminals.clear();
    return result;
}

SimConfig LoadSimConfig(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SimConfig result;
        result.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    // Parse errors get the path put in front. An open failure above already names the path.
    SimConfig result = ParseSimConfig(file.readAll());
    if (!result.ok())
        result.error = path + QStringLiteral(": ") + result.error;
    return result;
}

} // namespace tavrel::sim
