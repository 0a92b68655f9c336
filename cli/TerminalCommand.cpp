/*
 * Implements `terminal` add, change, delete and list over the terminal registry in the database.
 * Add, change and delete run in a session opened with the lock flag and call the registry's add,
 * change or delete function. The outcome goes to report, which prints the registry's message on
 * standard error or the resulting entry as one list line. Change and delete first find the stored
 * entry by its canonical number through onStoredTerminal. Change starts from the stored values, so
 * options not given stay as they were.
 */
#include "TerminalCommand.h"

#include "CliContext.h"
#include "Confirmation.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "app/ActiveLanguage.h"
#include "app/TerminalRegistry.h"

#include <QTextStream>
#include <algorithm>

namespace tavrel::cli {
namespace {

// The names match the link options usb, tcp and com; an unknown mode is printed as its number, so
// the column is never empty.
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
    // A USB entry has no address column, whatever ipAddress holds; an empty address is printed as
    // "-" so the field stays visible between the tabs.
    const QString address = record.linkMode == app::kLinkModeUsb ? QString() : record.ipAddress;
    return TabSeparated({item.label(), record.clientid, linkModeName(record.linkMode),
                         address.isEmpty() ? QStringLiteral("-") : address,
                         QString::number(record.floorId + 1), QString::number(record.recStatus)});
}

int report(const app::RegistryResult& result) {
    if (!result.ok()) {
        err() << app::RegistryMessage(result) << "\n";
        // A refusal of the given values ends with ExitUsage, any other failure with ExitFailure.
        return app::IsInputRefusal(result.outcome) ? ExitUsage : ExitFailure;
    }
    out() << listLine(result.record) << "\n";
    return ExitSuccess;
}

const QString kNumber = QStringLiteral("number");
const QString kSerial = QStringLiteral("serial");
const QString kName = QStringLiteral("name");
const QString kUsb = QStringLiteral("usb");
const QString kTcp = QStringLiteral("tcp");
const QString kCom = QStringLiteral("com");
const QString kFloor = QStringLiteral("floor");
const QString kRecStatus = QStringLiteral("rec-status");

// Applies the options given to an entry. The registry judges the values, in the user's
// language.
void applyOptions(const ParsedOptions& options, app::TerminalInput& input) {
    // Only options given overwrite the entry: for add it starts empty apart from the number, for
    // change it starts from the stored record.
    if (options.isSet(kSerial))
        input.serial = options.value(kSerial);
    if (options.isSet(kName))
        input.name = options.value(kName);
    if (options.isSet(kUsb))
        input.linkMode = app::kLinkModeUsb;
    if (options.isSet(kTcp)) {
        input.linkMode = app::kLinkModeNetwork;
        input.ipAddress = options.value(kTcp);
    }
    // Should several link options be given, the last check here wins: com over tcp over usb.
    if (options.isSet(kCom)) {
        input.linkMode = app::kLinkModeRs485;
        input.comPort = int(options.integer(kCom));
    }
    if (options.isSet(kFloor))
        input.floorId = int(options.integer(kFloor)) - 1;
    if (options.isSet(kRecStatus))
        input.recStatus = int(options.integer(kRecStatus));
}

std::optional<app::TerminalRecord> findRecord(const app::DatabaseConnection& db,
                                              const QString& number) {
    // The whole list is loaded and searched in order. A list that cannot be read and a number not
    // found both give nullopt.
    const auto records = app::LoadTerminalRecords(db);
    if (!records)
        return std::nullopt;
    const auto stored =
        std::find_if(records->begin(), records->end(), [&](const app::TerminalRecord& record) {
            // The typed number is brought to its canonical form before comparing, so different
            // spellings of one stored number match.
            return record.clientNumber == app::CanonicalTerminalNumber(number);
        });
    return stored == records->end() ? std::nullopt : std::optional(*stored);
}

// Prints one line per entry in load order, with no header line, unlike `shift list`.
int runList(const ParsedOptions& options) {
    // Reading the list needs no lock.
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto records = app::LoadTerminalRecords(*session->context->database);
    if (!records) {
        err() << "the terminal list cannot be read\n";
        return ExitFailure;
    }
    for (const auto& record : *records)
        out() << listLine(record) << "\n";
    return ExitSuccess;
}

// The number is passed as typed; AddTerminal judges it along with the other values.
int runAdd(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    app::TerminalInput input;
    input.number = options.value(kNumber);
    applyOptions(options, input);
    return report(app::AddTerminal(*session->context->database, input));
}

// Acts on the registered entry that --number names, under the folder lock.
template <typename Act>
int onStoredTerminal(const ParsedOptions& options, Act act) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const app::DatabaseConnection& db = *session->context->database;
    const auto stored = findRecord(db, options.value(kNumber));
    if (!stored)
        return report({app::RegistryOutcome::NotFound, {}, {}});
    return act(db, *stored);
}

int runChange(const ParsedOptions& options) {
    return onStoredTerminal(
        options, [&](const app::DatabaseConnection& db, const app::TerminalRecord& stored) {
            // Starting from the stored record keeps every field whose option was not given.
            app::TerminalInput input = app::TerminalInputFromRecord(stored);
            applyOptions(options, input);
            return report(app::ChangeTerminal(db, input));
        });
}

int runDelete(const ParsedOptions& options) {
    return onStoredTerminal(
        options, [&](const app::DatabaseConnection& db, const app::TerminalRecord& stored) {
            const QString label = app::TerminalItemFromRecord(stored, false).label();
            // The language text for key Msg00 of section "Message", with its built-in default. Its
            // "%s" is replaced by the terminal's label set between line breaks.
            const QString question =
                app::LangText(QStringLiteral("Message"), QStringLiteral("Msg00"),
                              QStringLiteral("本操作将处理所有选择的机器：%s确定要继续吗？"))
                    .replace(QStringLiteral("%s"), QStringLiteral("\n") + label + u'\n');
            // --yes is passed to Confirm; a declined question ends with ExitUsage and deletes
            // nothing.
            if (!Confirm(question, options.isSet(QStringLiteral("yes"))))
                return int(ExitUsage);
            return report(app::DeleteTerminal(db, options.value(kNumber)));
        });
}

Option numberOption() {
    return {.name = kNumber,
            .valueName = QStringLiteral("N"),
            .description = QStringLiteral("Terminal number."),
            .required = true};
}

// The options of an entry: required in part when adding, all free when changing.
Command entryCommand(const QString& name, const QString& summary, bool adding, RunFunction run) {
    // The link choice is required only when adding; change may keep the stored link.
    return {.name = name,
            .summary = summary,
            .options = {numberOption(),
                        {.name = kSerial,
                         .valueName = QStringLiteral("S"),
                         .description = QStringLiteral("Serial number.")},
                        {.name = kName,
                         .valueName = QStringLiteral("NAME"),
                         .description = QStringLiteral("Terminal name.")},
                        {.name = kUsb, .description = QStringLiteral("USB link.")},
                        {.name = kTcp,
                         .valueName = QStringLiteral("HOST[:PORT]"),
                         .description = QStringLiteral("Network link.")},
                        {.name = kCom,
                         .valueName = QStringLiteral("N"),
                         .description = QStringLiteral("RS485 on COM port N."),
                         .range = kAnyInt},
                        {.name = kFloor,
                         .valueName = QStringLiteral("1..5"),
                         .description = QStringLiteral("Group 1 to 5."),
                         .range = kAnyInt},
                        {.name = kRecStatus,
                         .valueName = QStringLiteral("0..2"),
                         .description = QStringLiteral("0 as reported, 1 on duty, 2 off duty."),
                         .range = kAnyInt}},
            .choices = {{.names = {kUsb, kTcp, kCom}, .required = adding}},
            .run = run};
}

} // namespace

// Built on the first call; the sub-command order here is the order the table lists them in.
const Command& TerminalCommand() {
    static const Command command{
        .name = QStringLiteral("terminal"),
        .summary = QStringLiteral("add, change, delete and list registered terminals"),
        .subCommands = {
            entryCommand(QStringLiteral("add"), QStringLiteral("register a terminal"), true,
                         runAdd),
            entryCommand(QStringLiteral("change"),
                         QStringLiteral("change a registered terminal; what is not given stays"),
                         false, runChange),
            {.name = QStringLiteral("delete"),
             .summary = QStringLiteral("delete a registered terminal"),
             .options = {numberOption(), YesOption()},
             .run = runDelete},
            {.name = QStringLiteral("list"),
             .summary = QStringLiteral("list the registered terminals"),
             .run = runList}}};
    return command;
}

} // namespace tavrel::cli
