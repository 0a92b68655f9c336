#include "TerminalCommand.h"

#include "CliContext.h"
#include "Confirmation.h"
#include "ExitCode.h"
#include "FolderLock.h"
#include "app/ActiveLanguage.h"
#include "app/ProgramFolder.h"
#include "app/TerminalRegistry.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace tavrel::cli {
namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage(const QString& message) {
    err() << "tavrel-cli terminal: " << message << "\n"
          << "usage: tavrel-cli [--home DIR] terminal add --number N --serial S --name NAME "
             "(--usb | --tcp HOST[:PORT] | --com N) [--floor 1..5] [--rec-status 0..2]\n"
             "       tavrel-cli [--home DIR] terminal change --number N [any option of add]\n"
             "       tavrel-cli [--home DIR] terminal delete --number N [--yes]\n"
             "       tavrel-cli [--home DIR] terminal list\n";
    err().flush();
    return ExitUsage;
}

QString linkModeName(int linkMode) {
    switch (linkMode) {
    case app::kLinkModeUsb:
        return QStringLiteral("usb");
    case app::kLinkModeNetwork:
        return QStringLiteral("tcp");
    case app::kLinkModeRs485:
        return QStringLiteral("com");
    default:
        return QString::number(linkMode);
    }
}

// label, serial number, link mode, address, floor (1..5), status override
QString listLine(const app::TerminalRecord& record) {
    const app::TerminalItem item = app::TerminalItemFromRecord(record, false);
    const QString address = record.linkMode == app::kLinkModeUsb ? QString() : record.ipAddress;
    return QStringList{item.label(),
                       record.clientid,
                       linkModeName(record.linkMode),
                       address.isEmpty() ? QStringLiteral("-") : address,
                       QString::number(record.floorId + 1),
                       QString::number(record.recStatus)}
        .join(u'\t');
}

int report(const app::RegistryResult& result) {
    if (!result.ok()) {
        err() << app::RegistryMessage(result) << "\n";
        return app::IsInputRefusal(result.outcome) ? ExitUsage : ExitFailure;
    }
    out() << listLine(result.record) << "\n";
    return ExitSuccess;
}

struct TerminalOptions {
    QCommandLineOption home{QStringLiteral("home"), QStringLiteral("Program folder."),
                            QStringLiteral("DIR")};
    QCommandLineOption number{QStringLiteral("number"), QStringLiteral("Terminal number."),
                              QStringLiteral("N")};
    QCommandLineOption serial{QStringLiteral("serial"), QStringLiteral("Serial number."),
                              QStringLiteral("S")};
    QCommandLineOption name{QStringLiteral("name"), QStringLiteral("Terminal name."),
                            QStringLiteral("NAME")};
    QCommandLineOption usb{QStringLiteral("usb"), QStringLiteral("USB link.")};
    QCommandLineOption tcp{QStringLiteral("tcp"), QStringLiteral("Network link."),
                           QStringLiteral("HOST[:PORT]")};
    QCommandLineOption com{QStringLiteral("com"), QStringLiteral("RS485 on COM port N."),
                           QStringLiteral("N")};
    QCommandLineOption floor{QStringLiteral("floor"), QStringLiteral("Group 1 to 5."),
                             QStringLiteral("1..5")};
    QCommandLineOption recStatus{QStringLiteral("rec-status"),
                                 QStringLiteral("0 as reported, 1 on duty, 2 off duty."),
                                 QStringLiteral("0..2")};
    QCommandLineOption yes{QStringLiteral("yes"), QStringLiteral("Confirm without asking.")};
};

// Applies the options given to an entry; an error text for a malformed one.
QString applyOptions(const QCommandLineParser& parser, const TerminalOptions& options,
                     app::TerminalInput& input) {
    if (parser.isSet(options.serial))
        input.serial = parser.value(options.serial);
    if (parser.isSet(options.name))
        input.name = parser.value(options.name);
    const int modes = int(parser.isSet(options.usb)) + int(parser.isSet(options.tcp)) +
                      int(parser.isSet(options.com));
    if (modes > 1)
        return QStringLiteral("give one of --usb, --tcp and --com");
    if (parser.isSet(options.usb))
        input.linkMode = app::kLinkModeUsb;
    if (parser.isSet(options.tcp)) {
        input.linkMode = app::kLinkModeNetwork;
        input.ipAddress = parser.value(options.tcp);
    }
    bool ok = true;
    if (parser.isSet(options.com)) {
        input.linkMode = app::kLinkModeRs485;
        input.comPort = parser.value(options.com).toInt(&ok);
        if (!ok)
            return QStringLiteral("--com takes a port number");
    }
    if (parser.isSet(options.floor)) {
        input.floorId = parser.value(options.floor).toInt(&ok) - 1;
        if (!ok)
            return QStringLiteral("--floor takes a group from 1 to 5");
    }
    if (parser.isSet(options.recStatus)) {
        input.recStatus = parser.value(options.recStatus).toInt(&ok);
        if (!ok)
            return QStringLiteral("--rec-status takes 0, 1 or 2");
    }
    return {};
}

} // namespace

int RunTerminalCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const TerminalOptions options;
    parser.addOptions({options.home, options.number, options.serial, options.name, options.usb,
                       options.tcp, options.com, options.floor, options.recStatus, options.yes});
    parser.addPositionalArgument(QStringLiteral("action"),
                                 QStringLiteral("add, change, delete or list"));
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usage(QStringLiteral("name one action: add, change, delete or list"));
    const QString action = positional.front();
    if (action != QLatin1String("list") && !parser.isSet(options.number))
        return usage(QStringLiteral("--number is needed"));

    // Reading the list needs no lock; a change must not meet a running operation, and a
    // refused one does not touch the database either.
    std::unique_ptr<app::ProgramLock> lock;
    if (action != QLatin1String("list")) {
        lock = LockProgramFolder(app::ResolveProgramFolder(parser.value(options.home)));
        if (!lock)
            return ExitFailure;
    }
    auto context = OpenCliContext(parser.value(options.home));
    if (!context)
        return ExitFailure;
    const app::DatabaseConnection& db = *context->database;

    if (action == QLatin1String("list")) {
        const auto records = app::LoadTerminalRecords(db);
        if (!records) {
            err() << "the terminal list cannot be read\n";
            return ExitFailure;
        }
        for (const auto& record : *records)
            out() << listLine(record) << "\n";
        return ExitSuccess;
    }

    const QString number = parser.value(options.number);
    if (action == QLatin1String("add")) {
        if (!parser.isSet(options.usb) && !parser.isSet(options.tcp) && !parser.isSet(options.com))
            return usage(QStringLiteral("give one of --usb, --tcp and --com"));
        app::TerminalInput input;
        input.number = number;
        if (const QString problem = applyOptions(parser, options, input); !problem.isEmpty())
            return usage(problem);
        return report(app::AddTerminal(db, input));
    }

    const auto records = app::LoadTerminalRecords(db);
    const auto stored = records ? std::find_if(records->begin(), records->end(),
                                               [&](const app::TerminalRecord& record) {
                                                   return record.clientNumber ==
                                                          app::CanonicalTerminalNumber(number);
                                               })
                                : std::vector<app::TerminalRecord>::const_iterator{};
    if (!records || stored == records->end())
        return report({app::RegistryOutcome::NotFound, {}, {}});

    if (action == QLatin1String("change")) {
        app::TerminalInput input = app::TerminalInputFromRecord(*stored);
        if (const QString problem = applyOptions(parser, options, input); !problem.isEmpty())
            return usage(problem);
        return report(app::ChangeTerminal(db, input));
    }
    if (action == QLatin1String("delete")) {
        const QString label = app::TerminalItemFromRecord(*stored, false).label();
        const QString question =
            app::LangText(QStringLiteral("Message"), QStringLiteral("Msg00"),
                          QStringLiteral("本操作将处理所有选择的机器：%s确定要继续吗？"))
                .replace(QStringLiteral("%s"), QStringLiteral("\n") + label + u'\n');
        if (!Confirm(question, parser.isSet(options.yes)))
            return ExitUsage;
        return report(app::DeleteTerminal(db, number));
    }
    return usage(QStringLiteral("unknown action \"%1\"").arg(action));
}

} // namespace tavrel::cli
