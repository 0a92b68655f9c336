/*
 * Sends one hand-written command frame to one terminal and prints the raw reply in hex.
 * runExchange checks the command byte and payload and builds link settings from the program
 * folder's settings, with option overrides. It then encodes the request, locks the program folder,
 * opens the database only when the command changes the terminal, picks the transport from the
 * tcp/com/usb choice and takes the terminal's lease before calling exchange(). A terminal-changing
 * command gets an audit row with its result, whatever the exchange's outcome.
 */
#include "ExchangeCommand.h"

#include "CliContext.h"
#include "CommandOptions.h"
#include "ExitCode.h"
#include "FolderLock.h"
#include "StandardStreams.h"
#include "app/DatabaseLocation.h"
#include "app/FrameLogSetting.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "audit/AuditTrail.h"
#include "lease/TerminalLease.h"
#include "link/TerminalLink.h"
#include "protocol/CommandCodes.h"
#include "protocol/CommandEffects.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"

#include <QFileInfo>
#include <QTextStream>

namespace tavrel::cli {
namespace {

using link::LinkSettings;
using link::Transport;

const QString kTcp = QStringLiteral("tcp");
const QString kCom = QStringLiteral("com");
const QString kUsb = QStringLiteral("usb");
const QString kSerial = QStringLiteral("serial");
const QString kCommand = QStringLiteral("command");
const QString kData = QStringLiteral("data");
const QString kComTimeout = QStringLiteral("com-timeout");
const QString kNetTimeout = QStringLiteral("net-timeout");
const QString kSerialPort = QStringLiteral("serial-port");

// The trail names a registered terminal by its label, any other by its serial number.
QString terminalLabel(const app::DatabaseConnection& db, qint64 serialNo) {
    // Matches each registered clientid against the serial's decimal text, so 123456 is looked up
    // as "123456". A list that cannot be loaded, or has no match, falls back to "serial 123456".
    const QString serial = QString::number(serialNo);
    if (const auto records = app::LoadTerminalRecords(db)) {
        for (const app::TerminalRecord& record : *records) {
            if (record.clientid == serial)
                return app::TerminalItemFromRecord(record, false).label();
        }
    }
    return QStringLiteral("serial ") + serial;
}

// Sends the request and says how it went: the exit status, and the result for the trail.
std::pair<int, QString> exchange(link::TerminalLink& terminal, const QByteArray& request,
                                 std::uint8_t code) {
    const link::TMachineInfo& machine = terminal.machineInfo();
    // A failed connection goes to the trail as "unreachable" rather than as the link's error text.
    if (!terminal.ConnectTerminal()) {
        err() << "cannot connect: " << terminal.lastErrorText() << "\n";
        return {ExitFailure, QStringLiteral("unreachable")};
    }
    // With USB the link fills Address with the COM number it found by probing, and it is reported
    // on standard error.
    if (machine.LinkMode == Transport::Usb)
        err() << "terminal " << machine.SerialNo << " found on COM" << machine.Address << "\n";

    // The reply buffer is sized for the reply expected to this command code.
    protocol::ReplyFrame reply(protocol::BufferSizeFor(code));
    const bool exchanged = terminal.ExchangeFrame(request, reply);
    // Disconnects before judging the reply, so once connected the terminal is released on every
    // path.
    terminal.DisconnectTerminal();
    if (!exchanged) {
        err() << "exchange failed: " << terminal.lastErrorText() << "\n";
        return {ExitFailure, audit::ResultText(false, terminal.lastErrorText())};
    }
    QTextStream out(stdout);
    // The reply is printed before its code and status are checked, so a wrong or refused reply is
    // still shown on standard output.
    out << protocol::HexBytes(reply.bytes()) << "\n";
    out.flush();
    if (reply.code() != protocol::ReplyCodeFor(code)) {
        // The code is padded to two hex digits and toUpper applies to the whole message, so reply
        // code 0x4f gives "UNEXPECTED REPLY CODE 4F".
        const QString failure = QStringLiteral("unexpected reply code %1")
                                    .arg(reply.code(), 2, 16, QChar(u'0'))
                                    .toUpper();
        err() << failure << "\n";
        return {ExitFailure, audit::ResultText(false, failure)};
    }
    // A nonzero status means the terminal answered but refused; the trail gets "status N".
    if (reply.status() != 0) {
        err() << "terminal refused the command: status " << reply.status() << "\n";
        return {ExitFailure,
                audit::ResultText(false, QStringLiteral("status %1").arg(reply.status()))};
    }
    return {ExitSuccess, audit::ResultText(true)};
}

// A diagnostic exchange does not cut into another program's turn on the terminal: it takes the
// terminal's lease in the program folder's database when that database exists (a bare folder
// gets none, and no database file made for it). Nothing, after the holder's line, when another
// program has the terminal; a lease that cannot be asked is only a warning.
std::unique_ptr<lease::TerminalLease> takeExchangeLease(const app::SystemSettings& settings,
                                                        const QString& folder, qint64 serial,
                                                        bool* refused) {
    *refused = false;
    // No lease is taken when the setting names no parseable database, or names a SQLite file that
    // does not exist.
    const auto location = app::ParseDatabaseLocation(settings.DBConnection, folder).location;
    if (!location ||
        (location->dialect == app::SqlDialect::Sqlite && !QFileInfo::exists(location->sqliteFile)))
        return nullptr;
    auto terminalLease = lease::OpenTerminalLease(settings.DBConnection, folder);
    if (!terminalLease)
        return nullptr;
    const lease::LeaseAttempt attempt = terminalLease->take(serial);
    if (attempt.taken())
        return terminalLease;
    err() << lease::RefusalText(attempt) << "\n";
    *refused = attempt.outcome == lease::LeaseAttempt::Outcome::Held;
    return nullptr;
}

int runExchange(const ParsedOptions& options) {
    const qint64 serialNo = options.integer(kSerial);
    QString commandText = options.value(kCommand);
    // Accepts "4F" and "0x4F" alike; exactly one byte is required, so "4F00" is a usage error.
    if (commandText.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        commandText = commandText.mid(2);
    const auto commandBytes = protocol::ParseHexBytes(commandText);
    if (!commandBytes || commandBytes->size() != 1)
        return options.usageError(QStringLiteral("--command needs one byte in hex, such as 4F"));
    const auto payload = protocol::ParseHexBytes(options.value(kData));
    if (!payload)
        return options.usageError(QStringLiteral("--data is not hexadecimal bytes"));

    // The settings file of the program folder gives the time-outs and the port map; the
    // options override it for this one exchange.
    const QString folder = app::ResolveProgramFolder(options.home());
    const app::SystemSettings systemSettings = app::LoadSystemSettings(folder);
    LinkSettings settings = app::LinkSettingsFrom(systemSettings);
    if (options.isSet(kComTimeout))
        settings.comResponseTimeout = link::Milliseconds(options.integer(kComTimeout) * 1000);
    if (options.isSet(kNetTimeout))
        settings.netReadTimeout = link::Milliseconds(options.integer(kNetTimeout) * 1000);
    // Each mapping splits at the first '=', so "3=/dev/ttyUSB0" maps COM 3 to /dev/ttyUSB0. "0=x",
    // "x=y" and "3=" are usage errors.
    for (const QString& mapping : options.values(kSerialPort)) {
        bool ok = false;
        const auto number = mapping.section(u'=', 0, 0).toInt(&ok);
        const QString device = mapping.section(u'=', 1);
        if (!ok || number <= 0 || device.isEmpty())
            return options.usageError(
                QStringLiteral("--serial-port takes N=DEVICE, such as 3=/dev/ttyUSB0"));
        settings.serialPorts.insert(number, device);
    }

    const std::uint8_t code = static_cast<std::uint8_t>(commandBytes->at(0));
    // Encoded for the terminal id derived from the serial number; a payload too long for one frame
    // gives no request.
    const auto request =
        protocol::EncodeRequest(*protocol::TerminalIdFor(serialNo), code, *payload);
    if (!request)
        return options.usageError(QStringLiteral("--data is too long for one request frame"));

    // The folder lock is taken before the Log folder is made or the database opened, and it is
    // held until the function returns.
    const auto lock = LockProgramFolder(folder);
    if (!lock)
        return ExitFailure;
    if (!app::EnsureProgramFolders(folder))
        err() << "warning: cannot create the Log folder in " << folder << "\n";
    // A command that changes the terminal leaves its row in the audit trail, so it is not sent
    // without the database to write it in; a read needs no database.
    std::unique_ptr<CliContext> context;
    // Only a terminal-changing command opens the database; if it cannot be opened, nothing is
    // sent.
    if (protocol::ChangesTerminal(code)) {
        context = OpenCliContext(options.home());
        if (!context)
            return ExitFailure;
    }

    const auto ports = link::PortDirectory::fromSystem(settings.serialPorts);
    link::TerminalLink terminal(settings, ports, app::OpenFrameLog(folder));
    auto& machine = terminal.machineInfo();
    machine.SerialNo = serialNo;
    // The required choice guarantees exactly one of --tcp, --com and --usb, so the last branch
    // means --usb.
    if (options.isSet(kTcp)) {
        machine.LinkMode = Transport::Tcp;
        machine.Address = options.value(kTcp);
    } else if (options.isSet(kCom)) {
        machine.LinkMode = Transport::Serial;
        machine.Address = options.value(kCom);
    } else {
        machine.LinkMode = Transport::Usb;
    }

    bool refused = false;
    // Taken after the settings and transport are ready and kept until return, so the lease spans
    // the whole exchange. A refusal exits before any connection.
    const auto terminalLease = takeExchangeLease(systemSettings, folder, serialNo, &refused);
    if (refused)
        return ExitFailure;
    const auto [exitCode, result] = exchange(terminal, *request, code);
    // Written after the exchange for every outcome, including unreachable. The action is the
    // command byte and payload in hex, and the terminal is named by terminalLabel.
    if (context)
        audit::AppendAudit(*context->database,
                           QStringLiteral("exchange %1 %2")
                               .arg(protocol::HexBytes(*commandBytes), protocol::HexBytes(*payload))
                               .trimmed(),
                           {terminalLabel(*context->database, serialNo)}, result);
    return exitCode;
}

} // namespace

const Command& ExchangeCommand() {
    // --com is only required to be a number. --serial-port is checked in runExchange, because
    // N=DEVICE is not a number.
    static const Command command{
        .name = QStringLiteral("exchange"),
        .summary = QStringLiteral("send one command to one terminal and print its reply"),
        .options = {{.name = kTcp,
                     .valueName = QStringLiteral("HOST[:PORT]"),
                     .description = QStringLiteral("Terminal on TCP.")},
                    {.name = kCom,
                     .valueName = QStringLiteral("N"),
                     .description = QStringLiteral("Terminal on COM port N."),
                     .range = kAnyInt},
                    {.name = kUsb,
                     .description = QStringLiteral("Terminal on a USB port, found by probing.")},
                    {.name = kSerial,
                     .valueName = QStringLiteral("S"),
                     .description = QStringLiteral("Terminal serial number."),
                     .required = true,
                     .range = kUnsigned32},
                    {.name = kCommand,
                     .valueName = QStringLiteral("HEX"),
                     .description = QStringLiteral("Command code in hex."),
                     .required = true},
                    {.name = kData,
                     .valueName = QStringLiteral("HEX"),
                     .description = QStringLiteral("Request data in hex.")},
                    {.name = kComTimeout,
                     .valueName = QStringLiteral("1..5"),
                     .description = QStringLiteral("Serial reply time-out in seconds."),
                     .range = IntegerRange{1, 5}},
                    {.name = kNetTimeout,
                     .valueName = QStringLiteral("1..20"),
                     .description = QStringLiteral("TCP read time-out in seconds."),
                     .range = IntegerRange{1, 20}},
                    {.name = kSerialPort,
                     .valueName = QStringLiteral("N=DEVICE"),
                     .description = QStringLiteral("Map COM port N to a device; repeatable."),
                     .repeatable = true}},
        .choices = {{.names = {kTcp, kCom, kUsb}, .required = true}},
        .run = runExchange};
    return command;
}

} // namespace tavrel::cli
