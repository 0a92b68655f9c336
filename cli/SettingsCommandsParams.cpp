/*
 * Reads and writes a terminal's operating parameters through one table, kParameterOptions, which
 * gives each parameter its option name, help text, and a getter and setter on TerminalParameters.
 * params show prints every table entry as a key=value line under its option name. params set
 * builds its options from the same table and checks the given values laid over the file defaults.
 * It then runs a batch that lays the given options over each terminal's own values, or over the
 * defaults when --defaults is given.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "settings/SettingsOperations.h"

namespace tavrel::cli {
namespace {

using settings::TerminalParameters;

const QString kDefaults = QStringLiteral("defaults");

// TextOf and Assign are overloaded on the field type (text, number, optional number), so Get and
// Set below compile for every member in the table.
QString TextOf(const QString& text) {
    return text;
}
QString TextOf(int value) {
    return QString::number(value);
}
// An empty optional prints as an empty string.
QString TextOf(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}
void Assign(QString& field, const ParsedOptions& options, const QString& name) {
    field = options.value(name);
}
void Assign(int& field, const ParsedOptions& options, const QString& name) {
    field = int(options.integer(name));
}
// Setting an optional always fills it with the option's number.
void Assign(std::optional<int>& field, const ParsedOptions& options, const QString& name) {
    field = int(options.integer(name));
}

// Member is a pointer to a TerminalParameters field. Each instantiation is a plain function, which
// lets the constexpr table hold function pointers.
template <auto Member>
QString Get(const TerminalParameters& p) {
    return TextOf(p.*Member);
}
template <auto Member>
void Set(TerminalParameters& p, const ParsedOptions& options, const QString& name) {
    Assign(p.*Member, options, name);
}

// One option of `params set` and its line in `params show`. Numbers are only required to be
// numbers here: their ranges are the parameters' own, refused with the field's name.
struct ParameterOption {
    const char* name;
    const char* valueName;
    const char* description;
    QString (*get)(const TerminalParameters&);
    void (*set)(TerminalParameters&, const ParsedOptions&, const QString&);
};

// This order is the order of the params show lines and of the set options after --defaults.
constexpr ParameterOption kParameterOptions[] = {
    {"password", "DIGITS", "Communication password, up to 6 digits; empty for none.",
     Get<&TerminalParameters::password>, Set<&TerminalParameters::password>},
    {"sleep", "N", "Sleep time in minutes, 0 to 250.", Get<&TerminalParameters::sleepMinutes>,
     Set<&TerminalParameters::sleepMinutes>},
    {"volume", "N", "Volume, 0 to 5.", Get<&TerminalParameters::volume>,
     Set<&TerminalParameters::volume>},
    {"date-format", "0..2", "Date format: 0 yy-mm-dd, 1 mm/dd/yy, 2 dd/mm/yy.",
     Get<&TerminalParameters::dateFormat>, Set<&TerminalParameters::dateFormat>},
    {"time-format", "0..1", "Time format: 0 24-hour, 1 12-hour.",
     Get<&TerminalParameters::timeFormat>, Set<&TerminalParameters::timeFormat>},
    {"precision", "0..2", "Matching precision: 0 normal, 1 good, 2 exact.",
     Get<&TerminalParameters::precision>, Set<&TerminalParameters::precision>},
    {"wiegand-mode", "0..2", "Wiegand mode: 0 Wiegand 26, 1 Qorv, 2 fixed area code.",
     Get<&TerminalParameters::wiegandMode>, Set<&TerminalParameters::wiegandMode>},
    {"wiegand-area", "N", "Fixed Wiegand area code, 0 to 254.",
     Get<&TerminalParameters::wiegandArea>, Set<&TerminalParameters::wiegandArea>},
    {"workcode", "0|1", "Work-code prompt off or on.", Get<&TerminalParameters::workCode>,
     Set<&TerminalParameters::workCode>},
    {"realtime", "0|1", "Real-time monitoring off or on.", Get<&TerminalParameters::realTime>,
     Set<&TerminalParameters::realTime>},
    {"template-update", "0|1", "Smart fingerprint template update off or on.",
     Get<&TerminalParameters::templateUpdate>, Set<&TerminalParameters::templateUpdate>},
    {"bell", "0|1", "Bell function off or on.", Get<&TerminalParameters::bell>,
     Set<&TerminalParameters::bell>},
    {"lock-delay", "N", "Lock delay in seconds, 0 to 15.", Get<&TerminalParameters::lockSeconds>,
     Set<&TerminalParameters::lockSeconds>},
    {"record-alarm", "N", "Record alarm threshold, 0 to 5000.",
     Get<&TerminalParameters::recordAlarm>, Set<&TerminalParameters::recordAlarm>},
    {"repeat-interval", "N", "Interval between repeated attendance in minutes, 0 to 250.",
     Get<&TerminalParameters::repeatMinutes>, Set<&TerminalParameters::repeatMinutes>},
};

// Takes parameters by value and changes only the options given, so the caller's copy is untouched
// and every other field keeps its value.
TerminalParameters WithOptions(TerminalParameters parameters, const ParsedOptions& options) {
    for (const ParameterOption& option : kParameterOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (options.isSet(name))
            option.set(parameters, options, name);
    }
    return parameters;
}

int runShow(const ParsedOptions& options) {
    return ReadNamedTerminal<TerminalParameters>(
        options, "params show", settings::ReadParameters,
        [](const TerminalParameters& read, TerminalRun&) {
            // The keys are the set option names, so each line names the option that changes it.
            KeyValues values;
            for (const ParameterOption& option : kParameterOptions)
                values.append({QString::fromLatin1(option.name), option.get(read)});
            PrintKeyValues(values);
        });
}

int runSet(const ParsedOptions& options) {
    // The values given are judged before anything is opened or sent: on top of values that are
    // all in range, a refusal can only name one of them.
    if (const auto refusal =
            settings::CheckParameters(WithOptions(settings::FileDefaultParameters(), options)))
        return options.usageError(settings::ParameterRefusalText(*refusal));

    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    // Not const, because the file is handed to WriteParameters and UpdateParameters inside the
    // batch.
    settings::MachineInfoFile file(settings::MachineInfoPath(run->context().folder));
    const bool defaults = options.isSet(kDefaults);
    // Unless the defaults were asked for, each terminal keeps what it holds but for the options
    // given: its own values are read in its turn, and a terminal that cannot be read is sent
    // nothing rather than another terminal's values or the file's.
    return run->runBatch(SettingsBatch(
        "params set", {"Msg59", "设置考勤机参数..."}, {"Msg60", "设置考勤机高级参数完成"},
        [&options, &file, defaults](terminal::TerminalSession& session) {
            // change lays the given options over whatever values it receives: the terminal's held
            // values through UpdateParameters, or the button defaults.
            const auto change = [&options](const TerminalParameters& held) {
                return WithOptions(held, options);
            };
            // With --defaults the terminal's own values are not the base: e.g. --defaults --volume
            // 3 sends ButtonDefaultParameters with volume 3.
            if (defaults)
                return settings::WriteParameters(session,
                                                 change(settings::ButtonDefaultParameters()), file);
            return settings::UpdateParameters(session, change, file);
        },
        false));
}

} // namespace

Command ParamsCommand() {
    Command set{.name = QStringLiteral("set"),
                .summary = QStringLiteral("change the operating parameters of the terminals: "
                                          "each keeps its own values but for the options "
                                          "given"),
                .options = {TerminalsOption(),
                            {.name = kDefaults,
                             .description = QStringLiteral("Start from the default settings "
                                                           "instead of each terminal's own.")}},
                .run = runSet};
    for (const ParameterOption& option : kParameterOptions) {
        Option parsed{.name = QString::fromLatin1(option.name),
                      .valueName = QString::fromLatin1(option.valueName),
                      .description = QString::fromLatin1(option.description)};
        // password is text and may be empty, so only the other options must be integers;
        // CheckParameters in runSet judges their real ranges.
        if (parsed.name != QLatin1String("password"))
            parsed.range = kAnyInt;
        set.options.append(parsed);
    }
    // --yes comes after all the parameter options.
    set.options.append(YesOption());
    return {.name = QStringLiteral("params"),
            .summary = QStringLiteral("read or write the operating parameters of terminals"),
            .subCommands = {{.name = QStringLiteral("show"),
                             .summary = QStringLiteral("print the parameters of one terminal"),
                             .options = {OneTerminalOption()},
                             .run = runShow},
                            std::move(set)}};
}

} // namespace tavrel::cli
