/*
 * Dispatches tavrel-cli's arguments. The first argument that is not an option names the command;
 * `help` and --help print the list or a command's help. Further such words descend through
 * sub-commands until one without sub-commands, or until no word is left. The remaining arguments
 * are then parsed for the chosen command and it runs. Unknown names end with the command list or a
 * usage error and ExitUsage.
 */
#include "CommandOptions.h"
#include "ExitCode.h"

#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace tavrel::cli {
namespace {

const Command* findCommand(const std::vector<Command>& commands, const QString& name) {
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The options of the command and of all its sub-commands that take a value.
QSet<QString> valuedOptions(const Command& command) {
    QSet<QString> names;
    for (const Option& option : command.options) {
        if (!option.valueName.isEmpty())
            names.insert(option.name);
    }
    for (const Command& sub : command.subCommands)
        names.unite(valuedOptions(sub));
    return names;
}

// The first argument that is neither an option nor the value of one; -1 when there is none.
qsizetype firstWord(const QStringList& arguments, const QSet<QString>& valued) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(u'-'))
            return i;
        // Skips the value of a value-taking option: for `--x V sub` with x taking a value, index 2
        // (sub) is returned, not V.
        if (argument.startsWith(QStringLiteral("--")) && valued.contains(argument.mid(2)))
            ++i;
    }
    return -1;
}

QString names(const std::vector<Command>& commands) {
    QStringList list;
    for (const Command& command : commands)
        list << command.name;
    return list.join(QStringLiteral(", "));
}

int listError(const QString& message, const std::vector<Command>& commands) {
    QTextStream(stderr) << (message.isEmpty() ? QString() : message + u'\n')
                        << CommandListText(commands);
    return ExitUsage;
}

int showHelp(const std::vector<Command>& commands, const QStringList& words) {
    QTextStream out(stdout);
    if (words.isEmpty()) {
        out << CommandListText(commands);
        return ExitSuccess;
    }
    const Command* command = findCommand(commands, words.front());
    QString path = words.front();
    // The descent stops at the first unknown word; `path` still includes that word for the error
    // message.
    for (qsizetype i = 1; command && i < words.size(); ++i) {
        command = findCommand(command->subCommands, words[i]);
        path += u' ' + words[i];
    }
    if (!command)
        return listError(QStringLiteral("tavrel-cli help: unknown command \"%1\"").arg(path),
                         commands);
    out << HelpText(*command, path);
    return ExitSuccess;
}

} // namespace

int RunCommandLine(const std::vector<Command>& commands, const QStringList& arguments,
                   const QString& home) {
    const bool wantsHelp = arguments.contains(QStringLiteral("--help"));
    QStringList rest = arguments;
    // No option values are known before the command is found, so each argument starting with '-'
    // is skipped alone here.
    const qsizetype at = firstWord(rest, {});
    if (at < 0) {
        if (!wantsHelp)
            return listError({}, commands);
        QTextStream(stdout) << CommandListText(commands);
        return ExitSuccess;
    }
    QString path = rest.takeAt(at);
    // After `help`, the remaining arguments other than --help are taken as the path of the command
    // whose help is shown.
    if (path == QLatin1String("help")) {
        rest.removeAll(QStringLiteral("--help"));
        return showHelp(commands, rest);
    }
    const Command* command = findCommand(commands, path);
    if (!command)
        return listError(QStringLiteral("tavrel-cli: unknown command \"%1\"").arg(path), commands);

    while (!command->subCommands.empty()) {
        const ParsedOptions bare(*command, path, home, {});
        const qsizetype subAt = firstWord(rest, valuedOptions(*command));
        // Naming no sub-command is an error only without --help and when the command has no run
        // step of its own.
        if (subAt < 0 && !wantsHelp && !command->run)
            return bare.usageError(
                QStringLiteral("name one of %1").arg(names(command->subCommands)));
        if (subAt < 0)
            break;
        const QString name = rest.takeAt(subAt);
        const Command* sub = findCommand(command->subCommands, name);
        if (!sub)
            return bare.usageError(QStringLiteral("unknown sub-command \"%1\"").arg(name));
        command = sub;
        path += u' ' + name;
    }
    if (wantsHelp) {
        QTextStream(stdout) << HelpText(*command, path);
        return ExitSuccess;
    }
    const auto parsed = ParseOptions(*command, path, home, rest);
    // When ParseOptions gives nothing, the command does not run and the exit status is ExitUsage.
    return parsed ? command->run(*parsed) : int(ExitUsage);
}

} // namespace tavrel::cli
