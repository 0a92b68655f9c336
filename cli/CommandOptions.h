#pragma once

// How tavrel-cli commands declare their options, so that parsing, usage errors (exit 2) and
// help all come from one place.
//
// Adding a command: in its own file, write the run function and one table, and register the
// table with one line in the command list of main.cpp:
//
//     int runGreet(const ParsedOptions& options) {
//         if (options.value(QStringLiteral("name")) == QLatin1String("nobody"))
//             return options.usageError(QStringLiteral("--name needs somebody")); // exit 2
//         ... // options.integers(QStringLiteral("terminal")), options.home(), ...
//         return ExitSuccess;
//     }
//     const Command& GreetCommand() {
//         static const Command command{
//             .name = QStringLiteral("greet"),
//             .summary = QStringLiteral("greet the chosen terminals"),
//             .options = {{.name = QStringLiteral("name"), .valueName = QStringLiteral("T"),
//                          .description = QStringLiteral("Who."), .required = true},
//                         {.name = QStringLiteral("group"), .valueName = QStringLiteral("0..16"),
//                          .description = QStringLiteral("Group."), .range = IntegerRange{0, 16}},
//                         TerminalsOption(), YesOption()},
//             .run = runGreet};
//         return command;
//     }
//
// A command with sub-commands (`person add`, `person list`, ...) lists them in `subCommands`
// instead of giving options and a run function; each sub-command is a Command of its own.
// A command that takes one argument besides its options (`person import FILE`) names it in
// `argument`; the run function reads it as options.argument().
// --home DIR and --verbose are global; the run function reads --home as options.home().
// Every command answers --help; `tavrel-cli help [COMMAND]` shows the same.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::cli {

struct IntegerRange {
    qint64 minimum = 0;
    qint64 maximum = 0;
};
// Terminal numbers and serial numbers.
inline constexpr IntegerRange kUnsigned32{0, 4294967295LL};
// Values that a later check judges (with its own message), only required to be numbers.
inline constexpr IntegerRange kAnyInt{-2147483648LL, 2147483647LL};

struct Option {
    QString name{};        // without the leading dashes
    QString valueName{};   // empty: a switch that takes no value
    QString description{}; // one line
    bool repeatable = false;
    bool required = false;
    std::optional<IntegerRange> range{}; // set: every value is a whole number within it
    // Set: given together with that other option or not at all; in a choice the two stand as
    // one alternative.
    QString together{};
};

// Options that exclude each other: at most one of them, exactly one when required. An
// option's `together` partner counts as that option.
struct Choice {
    QStringList names{};
    bool required = false;
};

class ParsedOptions;
using RunFunction = int (*)(const ParsedOptions&);

struct Command {
    QString name{};
    QString summary{}; // one line
    QList<Option> options{};
    QList<Choice> choices{};
    RunFunction run = nullptr;
    std::vector<Command> subCommands{};
    QString argument{}; // the one required argument's name ("FILE"); empty: none
    QString argumentDescription{};
};

// --terminal N, repeatable, and --yes, as most terminal commands take them.
Option TerminalsOption();
Option YesOption();

// The values of one command line, checked against the command's table.
class ParsedOptions {
public:
    ParsedOptions(const Command& command, QString path, QString home,
                  QHash<QString, QStringList> given, QString argument = {});

    bool isSet(const QString& name) const;
    QString value(const QString& name) const; // the last one given; empty when not given
    QStringList values(const QString& name) const;
    // For options with a range, which the parser has checked.
    qint64 integer(const QString& name, qint64 fallback = 0) const;
    QList<qint64> integers(const QString& name) const;

    const QString& home() const { return m_home; }
    // The command's argument, when it takes one.
    const QString& argument() const { return m_argument; }
    // "exchange", "terminal add"
    const QString& commandPath() const { return m_path; }

    // Prints "tavrel-cli COMMAND: MESSAGE" and the command's usage to standard error;
    // returns ExitUsage.
    int usageError(const QString& message) const;

private:
    const Command* m_command;
    QString m_path;
    QString m_home;
    QHash<QString, QStringList> m_given; // switches given have no values
    QString m_argument;
};

// The usage line(s) of a command: "usage: tavrel-cli [--home DIR] PATH OPTIONS".
QString UsageText(const Command& command, const QString& path);
// Usage, summary and one line per option (or per sub-command), as --help prints them.
QString HelpText(const Command& command, const QString& path);
// The program's usage and one line per command, as `tavrel-cli help` prints it.
QString CommandListText(const std::vector<Command>& commands);

// Checks `arguments` (what follows the command's path) against the table; nothing, after
// printing the usage error, when they do not fit it.
std::optional<ParsedOptions> ParseOptions(const Command& command, const QString& path,
                                          const QString& home, const QStringList& arguments);

// Runs the command named by the first argument that is no option (the global options already
// taken out): help, parsing and usage errors here, the rest in the command's run function.
int RunCommandLine(const std::vector<Command>& commands, const QStringList& arguments,
                   const QString& home);

} // namespace tavrel::cli
