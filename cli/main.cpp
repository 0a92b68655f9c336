#include "ExchangeCommand.h"
#include "ExitCode.h"
#include "ExportCommand.h"
#include "OperationCommand.h"
#include "TerminalCommand.h"
#include "app/AppLogging.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage() {
    QTextStream(stderr) << "usage: tavrel-cli [--home DIR] [--verbose] COMMAND [OPTIONS]\n"
                           "commands:\n"
                           "  exchange   send one command to one terminal and print its reply\n"
                           "  terminal   add, change, delete and list registered terminals\n"
                           "  sync-time  set the clocks of the terminals to this PC's clock\n"
                           "  init       initialise the terminals\n"
                           "  open-door  open the door of each terminal\n"
                           "  clear-admins  clear the administrators of each terminal\n"
                           "  info       show the counts and firmware version of each terminal\n"
                           "  download   store the records of the terminals (--new | --all)\n"
                           "  clear-records  delete the records on the terminals\n"
                           "  test-read  store one block of new records of one terminal\n"
                           "  write-back  write every stored record into the terminals\n"
                           "  export     write the records of a date range to a file\n"
                           "Terminal commands act on every registered terminal, or on those\n"
                           "named with --terminal N (repeatable); --yes answers confirmations.\n"
                           "--verbose shows the program's diagnostics on standard error.\n";
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-cli"));

    // The command may come after global options such as --home DIR; it is the first argument
    // that is neither an option nor an option's value.
    // --verbose may stand anywhere; it is no option of the commands themselves.
    QStringList arguments = QCoreApplication::arguments();
    tavrel::app::ConfigureDiagnostics(arguments.removeAll(QStringLiteral("--verbose")) > 0);
    qsizetype commandIndex = -1;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (!arguments[i].startsWith(u'-')) {
            commandIndex = i;
            break;
        }
    }
    if (commandIndex < 0) {
        printUsage();
        return tavrel::cli::ExitUsage;
    }
    QStringList commandArguments = arguments;
    const QString command = commandArguments.takeAt(commandIndex);
    if (command == QLatin1String("exchange"))
        return tavrel::cli::RunExchangeCommand(commandArguments);
    if (command == QLatin1String("terminal"))
        return tavrel::cli::RunTerminalCommand(commandArguments);
    if (command == QLatin1String("export"))
        return tavrel::cli::RunExportCommand(commandArguments);
    if (const int status = tavrel::cli::RunOperationCommand(command, commandArguments); status >= 0)
        return status;
    printUsage();
    return tavrel::cli::ExitUsage;
}
