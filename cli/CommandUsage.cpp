/*
 * Builds the usage, help and command-list texts from the same tables that ParseOptions checks.
 * optionsSyntax turns one command's options into a usage line, grouping the members of a choice
 * where the first of them stands. UsageText recurses into sub-commands and aligns their lines
 * under the first "usage: ". HelpText and CommandListText add two-column tables made by table().
 */
#include "CommandOptions.h"

#include <algorithm>

namespace tavrel::cli {
namespace {

const QString kProgram = QStringLiteral("tavrel-cli");

// Example: TerminalsOption gives "--terminal N ...", and YesOption gives "--yes".
QString optionSyntax(const Option& option) {
    QString text = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        text += u' ' + option.valueName;
    if (option.repeatable)
        text += QStringLiteral(" ...");
    return text;
}

// Null when no option has the name; optionsSyntax relies on this for members that have no together
// partner.
const Option* findOption(const Command& command, const QString& name) {
    const auto found = std::find_if(command.options.begin(), command.options.end(),
                                    [&](const Option& option) { return option.name == name; });
    return found == command.options.end() ? nullptr : &*found;
}

// Options in table order; the options of a choice stand together where its first one is.
QString optionsSyntax(const Command& command) {
    QStringList items;
    QStringList placed;
    // placed keeps the choice members and partners already written, so they are not written again
    // at their own place in the table.
    for (const Option& option : command.options) {
        if (placed.contains(option.name))
            continue;
        const auto choice =
            std::find_if(command.choices.begin(), command.choices.end(),
                         [&](const Choice& c) { return c.names.contains(option.name); });
        if (choice == command.choices.end()) {
            items << (option.required ? optionSyntax(option)
                                      : QStringLiteral("[%1]").arg(optionSyntax(option)));
            continue;
        }
        // Example: exchange's required choice of tcp, com and usb becomes "(--tcp HOST[:PORT] |
        // --com N | --usb)" at the place of --tcp. A member with a together partner shows both as
        // one alternative, and the partner is then skipped.
        QStringList members;
        for (const QString& name : choice->names) {
            if (const Option* member = findOption(command, name)) {
                const Option* partner = findOption(command, member->together);
                members << (partner ? optionSyntax(*member) + u' ' + optionSyntax(*partner)
                                    : optionSyntax(*member));
                if (partner)
                    placed << partner->name;
            }
            // A choice name that matches no option is still marked placed and shows nothing.
            placed << name;
        }
        items << (choice->required ? QStringLiteral("(%1)") : QStringLiteral("[%1]"))
                     .arg(members.join(QStringLiteral(" | ")));
    }
    if (!command.argument.isEmpty())
        items << command.argument;
    return items.join(u' ');
}

// Two columns, the second one aligned.
QString table(const QList<std::pair<QString, QString>>& rows) {
    // Example: lefts "add" and "rename" give width 6, so each left is padded to 8 characters after
    // the two-space indent and the descriptions start in one column.
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto& [left, right] : rows)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + right + u'\n';
    return text;
}

} // namespace

QString UsageText(const Command& command, const QString& path) {
    // --home appears on every usage line because it is global; --verbose appears only in the
    // command list.
    const QString start = kProgram + QStringLiteral(" [--home DIR] ");
    if (command.subCommands.empty()) {
        const QString options = optionsSyntax(command);
        return QStringLiteral("usage: ") + start + path +
               (options.isEmpty() ? QString() : u' ' + options) + u'\n';
    }
    QString text;
    // A command that also runs on its own shows its own usage first.
    if (command.run) {
        Command own = command;
        own.subCommands.clear();
        text = UsageText(own, path);
    }
    // Each sub-command's text is taken after its first "usage: " and prefixed with "usage: " when
    // it is the first line, or else seven spaces of the same width, so all lines align. Deeper
    // levels recurse with the path extended, as in "dept add".
    for (const Command& sub : command.subCommands) {
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                UsageText(sub, path + u' ' + sub.name).section(QStringLiteral("usage: "), 1);
    }
    return text;
}

QString HelpText(const Command& command, const QString& path) {
    QString text = UsageText(command, path) + command.summary + u'\n';
    QList<std::pair<QString, QString>> rows;
    // A leaf lists its argument first, then every option, then --help, which is not in the option
    // tables.
    if (command.subCommands.empty()) {
        if (!command.argument.isEmpty())
            rows.append({command.argument, command.argumentDescription});
        for (const Option& option : command.options)
            rows.append({optionSyntax(option), option.description});
        rows.append({QStringLiteral("--help"), QStringLiteral("Show this help.")});
        return text + QStringLiteral("options:\n") + table(rows);
    }
    // A command that runs by itself and takes no option of its own (schedule) lists none.
    if (command.run && !command.options.isEmpty()) {
        QList<std::pair<QString, QString>> own;
        for (const Option& option : command.options)
            own.append({optionSyntax(option), option.description});
        text += QStringLiteral("options:\n") + table(own);
    }
    // Sub-commands are listed by name and summary only; their options appear in their own help.
    for (const Command& sub : command.subCommands)
        rows.append({sub.name, sub.summary});
    return text + QStringLiteral("sub-commands:\n") + table(rows) +
           QStringLiteral("\"%1 %2 SUB-COMMAND --help\" shows the options of one.\n")
               .arg(kProgram, path);
}

QString CommandListText(const std::vector<Command>& commands) {
    QList<std::pair<QString, QString>> rows;
    for (const Command& command : commands)
        rows.append({command.name, command.summary});
    // The help row goes after the given commands, at the end of the table.
    rows.append({QStringLiteral("help"),
                 QStringLiteral("show the commands, or the options of one command")});
    return QStringLiteral("usage: %1 [--home DIR] [--verbose] COMMAND [OPTIONS]\n"
                          "commands:\n")
               .arg(kProgram) +
           table(rows) +
           QStringLiteral("Terminal commands act on every registered terminal, or on those\n"
                          "named with --terminal N (repeatable); --yes answers confirmations.\n"
                          "--verbose shows the program's diagnostics on standard error.\n"
                          "\"%1 COMMAND --help\" shows the options of a command.\n")
               .arg(kProgram);
}

} // namespace tavrel::cli
