#include "ExchangeCommand.h"
#include "ExitCode.h"
#include "TerminalCommand.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage() {
    QTextStream(stderr) << "usage: tavrel-cli [--home DIR] COMMAND [OPTIONS]\n"
                           "commands:\n"
                           "  exchange   send one command to one terminal and print its reply\n"
                           "  terminal   add, change, delete and list registered terminals\n";
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-cli"));

    // The command may come after global options such as --home DIR; it is the first argument
    // that is neither an option nor an option's value.
    const QStringList arguments = QCoreApplication::arguments();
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
    printUsage();
    return tavrel::cli::ExitUsage;
}
