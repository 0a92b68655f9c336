/*
 * Checks one command line against a command's option table and keeps what it gave. ParseOptions
 * feeds the table's options to a QCommandLineParser and takes out the declared argument. It then
 * runs tableProblem, which checks repeats, integer ranges, required options, choices and together
 * pairs, in that order, and stops at the first problem. On a problem it prints a usage error and
 * returns nothing; otherwise ParsedOptions holds just the options that were set, and its accessors
 * read them without checking them again.
 */
#include "CommandOptions.h"

#include "ExitCode.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>

namespace tavrel::cli {
namespace {

// The pattern allows an optional minus and 1 to 18 digits, so toLongLong cannot overflow before
// the range check; "+5", " 5" and "1e3" fail it. Example: "4294967296" passes the pattern but is
// above kUnsigned32's maximum, so nothing is returned.
std::optional<qint64> wholeNumber(const QString& text, const IntegerRange& range) {
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.toLongLong();
    return value >= range.minimum && value <= range.maximum ? std::optional(value) : std::nullopt;
}

QString rangeProblem(const Option& option) {
    const IntegerRange& range = *option.range;
    if (range.minimum == kAnyInt.minimum && range.maximum == kAnyInt.maximum)
        return QStringLiteral("--%1 takes a whole number").arg(option.name);
    return QStringLiteral("--%1 takes a whole number from %2 to %3")
        .arg(option.name)
        .arg(range.minimum)
        .arg(range.maximum);
}

// "--a, --b and --c"
QString nameList(const QStringList& names) {
    QStringList dashed;
    for (const QString& name : names)
        dashed << QStringLiteral("--") + name;
    // takeLast needs at least one name; with exactly one, the result is just "--a".
    const QString last = dashed.takeLast();
    return dashed.isEmpty() ? last
                            : dashed.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The first way in which the given options break the table; empty when they fit it.
QString tableProblem(const Command& command, const QCommandLineParser& parser) {
    // For each option, a repeat is reported before a bad value, and a bad value before a missing
    // option, so two bad values of a non-repeatable option report the repeat.
    for (const Option& option : command.options) {
        const QStringList values = parser.values(option.name);
        if (!option.repeatable && values.size() > 1)
            return QStringLiteral("--%1 is given more than once").arg(option.name);
        if (option.range) {
            for (const QString& value : values) {
                if (!wholeNumber(value, *option.range))
                    return rangeProblem(option);
            }
        }
        if (option.required && !parser.isSet(option.name))
            return QStringLiteral("--%1 is needed").arg(option.name);
    }
    // A name counts as given when it or its together partner is set, so a pair stands as one
    // alternative. Example: exchange's required choice of tcp, com and usb with --tcp and --com
    // both set counts 2, giving "give exactly one of --tcp, --com and --usb".
    for (const Choice& choice : command.choices) {
        const auto given =
            std::count_if(choice.names.begin(), choice.names.end(), [&](const QString& name) {
                const auto option = std::find_if(command.options.begin(), command.options.end(),
                                                 [&](const Option& o) { return o.name == name; });
                return parser.isSet(name) ||
                       (option != command.options.end() && !option->together.isEmpty() &&
                        parser.isSet(option->together));
            });
        if (given > 1 || (choice.required && given == 0))
            return QStringLiteral("give %1 of %2")
                .arg(choice.required ? QStringLiteral("exactly one")
                                     : QStringLiteral("at most one"),
                     nameList(choice.names));
    }
    // Pairs are checked after the choices, so a half-given pair inside a choice is first counted
    // as its alternative and only then reported as going together.
    for (const Option& option : command.options) {
        if (!option.together.isEmpty() &&
            parser.isSet(option.name) != parser.isSet(option.together))
            return QStringLiteral("--%1 and --%2 go together").arg(option.name, option.together);
    }
    return {};
}

} // namespace

// Values are checked as 0 to 4294967295 before the run function reads them with integers().
Option TerminalsOption() {
    return {.name = QStringLiteral("terminal"),
            .valueName = QStringLiteral("N"),
            .description = QStringLiteral("Terminal number; repeat for several."),
            .repeatable = true,
            .range = kUnsigned32};
}

Option YesOption() {
    return {.name = QStringLiteral("yes"),
            .description = QStringLiteral("Confirm without asking.")};
}

// Keeps a pointer to the command, so the Command must outlive this object, as the static command
// tables do.
ParsedOptions::ParsedOptions(const Command& command, QString path, QString home,
                             QHash<QString, QStringList> given, QString argument)
    : m_command(&command), m_path(std::move(path)), m_home(std::move(home)),
      m_given(std::move(given)), m_argument(std::move(argument)) {}

bool ParsedOptions::isSet(const QString& name) const {
    return m_given.contains(name);
}

// A switch is stored with no values, so value() of a set switch is empty; test switches with
// isSet().
QString ParsedOptions::value(const QString& name) const {
    const QStringList values = m_given.value(name);
    return values.isEmpty() ? QString() : values.back();
}

QStringList ParsedOptions::values(const QString& name) const {
    return m_given.value(name);
}

// The value is only known to be a number when the option has a range, which tableProblem enforced.
// Example: --group 7 gives 7, and no --group gives the fallback.
qint64 ParsedOptions::integer(const QString& name, qint64 fallback) const {
    return isSet(name) ? value(name).toLongLong() : fallback;
}

QList<qint64> ParsedOptions::integers(const QString& name) const {
    QList<qint64> numbers;
    for (const QString& value : values(name))
        numbers << value.toLongLong();
    return numbers;
}

// The path is the command path, so the first line reads like "tavrel-cli dept add: --name is
// blank", followed by that command's usage lines.
int ParsedOptions::usageError(const QString& message) const {
    QTextStream(stderr) << "tavrel-cli " << m_path << ": " << message << "\n"
                        << UsageText(*m_command, m_path);
    return ExitUsage;
}

std::optional<ParsedOptions> ParseOptions(const Command& command, const QString& path,
                                          const QString& home, const QStringList& arguments) {
    QCommandLineParser parser;
    for (const Option& option : command.options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    // Made with no values only so that usageError can print this command's usage when checking
    // fails.
    ParsedOptions parsed(command, path, home, {});
    // The parser takes the first argument for the program's name.
    QString problem = parser.parse(QStringList{path} + arguments) ? QString() : parser.errorText();
    QStringList positional = parser.positionalArguments();
    // The first positional word becomes the argument only when the command declares one; any words
    // left over are reported as unexpected.
    const QString argument =
        command.argument.isEmpty() || positional.isEmpty() ? QString() : positional.takeFirst();
    if (problem.isEmpty() && !positional.isEmpty())
        problem = QStringLiteral("unexpected \"%1\"").arg(positional.join(u' '));
    if (problem.isEmpty() && !command.argument.isEmpty() && argument.isEmpty())
        problem = QStringLiteral("%1 is needed").arg(command.argument);
    if (problem.isEmpty())
        problem = tableProblem(command, parser);
    if (!problem.isEmpty()) {
        parsed.usageError(problem);
        return std::nullopt;
    }
    // Only options that were set go in, so ParsedOptions::isSet agrees with the parser.
    QHash<QString, QStringList> given;
    for (const Option& option : command.options) {
        if (parser.isSet(option.name))
            given.insert(option.name, parser.values(option.name));
    }
    return ParsedOptions(command, path, home, std::move(given), argument);
}

} // namespace tavrel::cli
