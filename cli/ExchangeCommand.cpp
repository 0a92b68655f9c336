#include "ExchangeCommand.h"

#include "ExitCode.h"
#include "FolderLock.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"
#include "link/TerminalLink.h"
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace tavrel::cli {
namespace {

using link::LinkSettings;
using link::Transport;

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage(const QString& message) {
    err() << "tavrel-cli exchange: " << message << "\n"
          << "usage: tavrel-cli [--home DIR] exchange (--tcp HOST[:PORT] | --com N | --usb) "
             "--serial S --command HEX [--data HEX]\n";
    err().flush();
    return ExitUsage;
}

std::optional<int> parseSeconds(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

} // namespace

int RunExchangeCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Terminal on TCP."),
                                 QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption com(QStringLiteral("com"), QStringLiteral("Terminal on COM port N."),
                                 QStringLiteral("N"));
    const QCommandLineOption usb(QStringLiteral("usb"),
                                 QStringLiteral("Terminal on a USB port, found by probing."));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Terminal serial number."), QStringLiteral("S"));
    const QCommandLineOption command(QStringLiteral("command"),
                                     QStringLiteral("Command code in hex."), QStringLiteral("HEX"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Request data in hex."),
                                  QStringLiteral("HEX"));
    const QCommandLineOption comTimeout(QStringLiteral("com-timeout"),
                                        QStringLiteral("Serial reply time-out, 1-5 s."),
                                        QStringLiteral("SECONDS"));
    const QCommandLineOption netTimeout(QStringLiteral("net-timeout"),
                                        QStringLiteral("TCP read time-out, 1-20 s."),
                                        QStringLiteral("SECONDS"));
    const QCommandLineOption serialPort(QStringLiteral("serial-port"),
                                        QStringLiteral("Map COM port N to a device."),
                                        QStringLiteral("N=DEVICE"));
    parser.addOptions(
        {home, tcp, com, usb, serial, command, data, comTimeout, netTimeout, serialPort});
    if (!parser.parse(arguments))
        return usage(parser.errorText());

    const int modes = int(parser.isSet(tcp)) + int(parser.isSet(com)) + int(parser.isSet(usb));
    if (modes != 1)
        return usage(QStringLiteral("give exactly one of --tcp, --com and --usb"));

    bool ok = false;
    const qint64 serialNo = parser.value(serial).toLongLong(&ok);
    if (!parser.isSet(serial) || !ok)
        return usage(QStringLiteral("--serial needs a decimal serial number"));
    if (!protocol::TerminalIdFor(serialNo))
        return usage(QStringLiteral("serial number %1 cannot be addressed: terminals take "
                                    "0 to 4294967295")
                         .arg(serialNo));

    QString commandText = parser.value(command);
    if (commandText.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        commandText = commandText.mid(2);
    const auto commandBytes = protocol::ParseHexBytes(commandText);
    if (!commandBytes || commandBytes->size() != 1)
        return usage(QStringLiteral("--command needs one byte in hex, such as 4F"));
    const auto payload = protocol::ParseHexBytes(parser.value(data));
    if (!payload)
        return usage(QStringLiteral("--data is not hexadecimal bytes"));

    // The settings file of the program folder gives the time-outs and the port map; the
    // options override it for this one exchange.
    const QString folder = app::ResolveProgramFolder(parser.value(home));
    LinkSettings settings = app::LinkSettingsFrom(app::LoadSystemSettings(folder));
    if (parser.isSet(comTimeout)) {
        const auto seconds = parseSeconds(parser.value(comTimeout), 1, 5);
        if (!seconds)
            return usage(QStringLiteral("--com-timeout takes whole seconds from 1 to 5"));
        settings.comResponseTimeout = link::Milliseconds(*seconds * 1000);
    }
    if (parser.isSet(netTimeout)) {
        const auto seconds = parseSeconds(parser.value(netTimeout), 1, 20);
        if (!seconds)
            return usage(QStringLiteral("--net-timeout takes whole seconds from 1 to 20"));
        settings.netReadTimeout = link::Milliseconds(*seconds * 1000);
    }
    for (const QString& mapping : parser.values(serialPort)) {
        const auto number = mapping.section(u'=', 0, 0).toInt(&ok);
        const QString device = mapping.section(u'=', 1);
        if (!ok || number <= 0 || device.isEmpty())
            return usage(QStringLiteral("--serial-port takes N=DEVICE, such as 3=/dev/ttyUSB0"));
        settings.serialPorts.insert(number, device);
    }

    const std::uint8_t code = static_cast<std::uint8_t>(commandBytes->at(0));
    const auto request =
        protocol::EncodeRequest(*protocol::TerminalIdFor(serialNo), code, *payload);
    if (!request)
        return usage(QStringLiteral("--data is too long for one request frame"));

    const auto lock = LockProgramFolder(folder);
    if (!lock)
        return ExitFailure;
    if (!app::EnsureProgramFolders(folder))
        err() << "warning: cannot create the Log folder in " << folder << "\n";

    const auto ports = link::PortDirectory::fromSystem(settings.serialPorts);
    link::TerminalLink terminal(settings, ports,
                                std::make_shared<link::FrameLog>(app::LogFolder(folder)));
    auto& machine = terminal.machineInfo();
    machine.SerialNo = serialNo;
    if (parser.isSet(tcp)) {
        machine.LinkMode = Transport::Tcp;
        machine.Address = parser.value(tcp);
    } else if (parser.isSet(com)) {
        machine.LinkMode = Transport::Serial;
        machine.Address = parser.value(com);
    } else {
        machine.LinkMode = Transport::Usb;
    }

    QTextStream out(stdout);
    if (!terminal.ConnectTerminal()) {
        err() << "cannot connect: " << terminal.lastErrorText() << "\n";
        return ExitFailure;
    }
    if (machine.LinkMode == Transport::Usb)
        err() << "terminal " << serialNo << " found on COM" << machine.Address << "\n";

    protocol::ReplyFrame reply(protocol::BufferSizeFor(code));
    const bool exchanged = terminal.ExchangeFrame(*request, reply);
    terminal.DisconnectTerminal();
    if (!exchanged) {
        err() << "exchange failed: " << terminal.lastErrorText() << "\n";
        return ExitFailure;
    }
    out << protocol::HexBytes(reply.bytes()) << "\n";
    out.flush();
    if (reply.code() != protocol::ReplyCodeFor(code)) {
        err() << QStringLiteral("unexpected reply code %1\n")
                     .arg(reply.code(), 2, 16, QChar(u'0'))
                     .toUpper();
        return ExitFailure;
    }
    if (reply.status() != 0) {
        err() << "terminal refused the command: status " << reply.status() << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace tavrel::cli
