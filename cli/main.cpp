/*
 * Entry point of tavrel-cli. It strips the global --verbose and --home options from wherever they
 * stand in the arguments and sets diagnostics from --verbose. It then hands the remaining
 * arguments, the home folder and the full command list to RunCommandLine, whose status becomes the
 * exit code.
 */
#include "AuditCommand.h"
#include "CommandOptions.h"
#include "DeptCommand.h"
#include "ExchangeCommand.h"
#include "ExitCode.h"
#include "ExportCommand.h"
#include "FleetCommand.h"
#include "HolidayCommand.h"
#include "MonitorCommand.h"
#include "OperationCommand.h"
#include "PersonCommand.h"
#include "ReportCommand.h"
#include "ScheduleCommand.h"
#include "SettingsCommands.h"
#include "ShiftCommand.h"
#include "TerminalCommand.h"
#include "UsersCommand.h"
#include "app/AppLogging.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace tavrel::cli;

namespace {

// Every command of the program, in the order help lists them; one line registers one.
std::vector<Command> allCommands() {
    std::vector<Command> commands;
    commands.push_back(ExchangeCommand());
    commands.push_back(TerminalCommand());
    for (Command& command : OperationCommands()) // sync-time ... write-back
        commands.push_back(std::move(command));
    commands.push_back(ExportCommand());
    commands.push_back(PersonCommand());
    commands.push_back(DeptCommand());
    commands.push_back(UsersCommand());
    commands.push_back(ParamsCommand());
    commands.push_back(NetworkCommand());
    commands.push_back(BellCommand());
    commands.push_back(DoorZoneCommand());
    commands.push_back(DoorGroupCommand());
    commands.push_back(StatusListCommand());
    commands.push_back(MessagesCommand());
    commands.push_back(MonitorCommand());
    commands.push_back(ScheduleCommand());
    commands.push_back(FleetCommand());
    commands.push_back(AuditCommand());
    commands.push_back(ShiftCommand());
    commands.push_back(HolidayCommand());
    commands.push_back(ReportCommand());
    return commands;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-cli"));

    // --home DIR and --verbose are global: they may stand anywhere, before or after the
    // command, and are no options of the commands themselves.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // removeAll returns how many copies it dropped, so any --verbose, repeated or not, turns
    // verbose diagnostics on, and none of them reaches the commands.
    tavrel::app::ConfigureDiagnostics(arguments.removeAll(QStringLiteral("--verbose")) > 0);
    QString home;
    // The index advances only when nothing was removed, since a removal shifts the next argument
    // into position i.
    for (qsizetype i = 0; i < arguments.size();) {
        if (arguments[i].startsWith(QStringLiteral("--home="))) {
            // mid(7) skips the seven characters of "--home=", e.g. "--home=/srv/t" gives "/srv/t";
            // a later --home overrides an earlier one.
            home = arguments.takeAt(i).mid(7);
        } else if (arguments[i] == QLatin1String("--home")) {
            // A --home standing last has no value, which is a usage error.
            if (i + 1 == arguments.size()) {
                QTextStream(stderr) << "tavrel-cli: Missing value after '--home'.\n";
                return ExitUsage;
            }
            home = arguments[i + 1];
            // Removes both the option and its value.
            arguments.remove(i, 2);
        } else {
            ++i;
        }
    }
    return RunCommandLine(allCommands(), arguments, home);
}
