/*
 * Lists, adds and deletes the short messages kept on one terminal. Each subcommand works on a
 * single named terminal and, through Extended, fails on a terminal whose model check is not the
 * extended one. Listing reads the message slots and turns them, with the database, into rows
 * printed one per line. Adding checks dates, text and person before anything is sent. Deleting
 * sends either a clear of every slot or the chosen slots, then shows a notice of the outcome.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "TabSeparated.h"
#include "settings/MessageRows.h"
#include "settings/SettingsOperations.h"

#include <QTextStream>
#include <limits>

namespace tavrel::cli {
namespace {

const QString kPerson = QStringLiteral("person");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kText = QStringLiteral("text");
const QString kSlot = QStringLiteral("slot");
const QString kAll = QStringLiteral("all");

// Called inside each handler with that terminal's session, so the model is checked on the terminal
// being worked on; any result but Extended makes the handler fail.
bool Extended(terminal::TerminalSession& session) {
    return settings::CheckExtendedModel(session) == settings::ModelCheck::Extended;
}

// One line per message, its fields as "key=value" separated by tabs, the text last.
void PrintRows(const std::vector<settings::MessageRow>& rows) {
    // Text fields go through EscapedField so that a tab or newline in a name or message cannot
    // split the line; numbers and dates are written as they are.
    QTextStream out(stdout);
    for (const settings::MessageRow& row : rows) {
        out << "slot=" << row.slot << "\tkind=" << EscapedField(row.kind)
            << "\tperson=" << row.person << "\tname=" << EscapedField(row.name)
            << "\tdepartment=" << EscapedField(row.department) << "\tfrom=" << row.start
            << "\tto=" << row.end << "\ttext=" << EscapedField(row.text) << '\n';
    }
}

// A text that could not be read has its line and fails the command: an empty text would pass
// for a message without one.
int runList(const ParsedOptions& options) {
    // ReadMessages adds to this the texts it could not read; starting at 0, a terminal never read
    // leaves it at 0.
    int unread = 0;
    const int exitCode = ReadNamedTerminal<std::vector<settings::MessageSlot>>(
        options, "messages list",
        [&unread](terminal::TerminalSession& session) {
            return Extended(session) ? settings::ReadMessages(session, &unread) : std::nullopt;
        },
        [](const std::vector<settings::MessageSlot>& read, TerminalRun& run) {
            PrintRows(settings::MessageRows(*run.context().database, read));
        });
    // A read that succeeded but left unread texts becomes a failure, e.g. ExitSuccess with unread
    // 2 gives ExitFailure. Any other exit code is returned as it is.
    return exitCode == ExitSuccess && unread > 0 ? ExitFailure : exitCode;
}

int runAdd(const ParsedOptions& options) {
    // QDate::fromString with this exact format gives an invalid date for any other layout, such as
    // a month without its leading zero.
    settings::TerminalMessage message{
        .person = std::uint64_t(options.integer(kPerson)),
        .start = QDate::fromString(options.value(kFrom), QStringLiteral("yyyy-MM-dd")),
        .end = QDate::fromString(options.value(kTo), QStringLiteral("yyyy-MM-dd")),
        .text = options.value(kText)};
    if (!message.start.isValid() || !message.end.isValid())
        return options.usageError(QStringLiteral("--from and --to take dates as YYYY-MM-DD"));
    // An empty text is refused before encoding, with the Msg142 message.
    if (message.text.isEmpty())
        return options.usageError(
            terminal::MessageText("Msg142", QStringLiteral("消息资料输入不完整！")));
    // Encoding only judges the message here: the encoded form is dropped, and AddMessage is later
    // handed the message itself.
    const auto encoded = settings::EncodeMessage(message);
    if (const auto* refusal = std::get_if<settings::MessageRefusal>(&encoded)) {
        switch (*refusal) {
        case settings::MessageRefusal::Person:
            return options.usageError(QStringLiteral("--person is beyond what a terminal keeps"));
        case settings::MessageRefusal::Text:
            // The refusal text is worked out again from FitTextField, so it can say what is wrong
            // with the text against kMessageTextSize.
            return options.usageError(
                QStringLiteral("--text ") +
                TextFieldProblem(protocol::FitTextField(message.text), settings::kMessageTextSize));
        // Any refusal other than Person and Text is taken to be about the dates.
        default:
            return options.usageError(
                QStringLiteral("--from and --to must lie in the years 2000 to 2099"));
        }
    }

    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    // Person 0 is for everybody and is not looked up. Any other number must be known to the
    // database of the opened run, and this is checked before the handler runs.
    if (message.person != 0 &&
        !settings::MessagePersonKnown(*run->context().database, message.person))
        return options.usageError(
            terminal::MessageText("Msg115", QStringLiteral("输入的人员编号不存在，请检查！")));
    // No message is given for this handler, unlike the one for delete, and add offers no --yes.
    const engine::SelectedHandler handler{
        "messages add", std::nullopt, [&message](terminal::TerminalSession& session) {
            return Extended(session) && settings::AddMessage(session, message);
        }};
    return RunOnNamedTerminal(*run, options, handler);
}

int runDelete(const ParsedOptions& options) {
    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    const bool all = options.isSet(kAll);
    std::vector<int> chosen;
    // The choice in MessagesCommand requires --slot or --all, so chosen is empty only when --all
    // is set.
    for (const qint64 slot : options.integers(kSlot))
        chosen.push_back(int(slot));
    const engine::SelectedHandler handler{
        "messages delete",
        all ? engine::MessageRef{"Msg148", " 确定要删除所有的消息吗？"}
            : engine::MessageRef{"Msg145", " 确定要删除选中的消息吗？"},
        [&](terminal::TerminalSession& session) {
            if (!Extended(session))
                return false;
            // With chosen slots, DeleteMessages must report every one deleted: chosen {2, 5} with
            // a return of 1 fails the terminal.
            return all ? settings::DeleteMessage(session, settings::kAllMessageSlots)
                       : settings::DeleteMessages(session, chosen) == int(chosen.size());
        }};
    exitCode = RunOnNamedTerminal(*run, options, handler);
    // A usage error gets no notice. Every other outcome shows the done or failed message once,
    // after the handler has run.
    if (exitCode != ExitUsage) {
        const engine::MessageRef outcome = exitCode == ExitSuccess
                                               ? engine::MessageRef{"Msg147", "删除消息完成！"}
                                               : engine::MessageRef{"Msg146", "删除消息失败！"};
        run->view().showNotice(outcome.text());
    }
    return exitCode;
}

} // namespace

Command MessagesCommand() {
    // A shared template, so --from and --to get the same value name and are both required; each
    // copy then gets its own name and description.
    const Option dateOption{.valueName = QStringLiteral("YYYY-MM-DD"), .required = true};
    Option from = dateOption;
    from.name = kFrom;
    from.description = QStringLiteral("First day the message is shown.");
    Option to = dateOption;
    to.name = kTo;
    to.description = QStringLiteral("Last day the message is shown.");
    return {.name = QStringLiteral("messages"),
            .summary = QStringLiteral("list, add or delete the short messages of a terminal"),
            .subCommands = {
                {.name = QStringLiteral("list"),
                 .summary = QStringLiteral("print the messages of one terminal, one line each"),
                 .options = {OneTerminalOption()},
                 .run = runList},
                {.name = QStringLiteral("add"),
                 .summary = QStringLiteral("add a message for one person or for everybody"),
                 .options = {OneTerminalOption(),
                             {.name = kPerson,
                              .valueName = QStringLiteral("N"),
                              .description = QStringLiteral("Personnel number of the person it is "
                                                            "for; none or 0 for everybody."),
                              .range = IntegerRange{0, std::numeric_limits<qint64>::max()}},
                             from,
                             to,
                             {.name = kText,
                              .valueName = QStringLiteral("T"),
                              .description = QStringLiteral("The message: 48 bytes at most in the "
                                                            "terminals' code page (GBK), which "
                                                            "must hold every character."),
                              .required = true}},
                 .run = runAdd},
                {.name = QStringLiteral("delete"),
                 .summary = QStringLiteral("delete messages of one terminal"),
                 .options = {OneTerminalOption(),
                             {.name = kSlot,
                              .valueName = QStringLiteral("S"),
                              .description = QStringLiteral("Slot of a message, as listed; repeat "
                                                            "for several."),
                              .repeatable = true,
                              .range = IntegerRange{0, settings::kMessageSlotCount - 1}},
                             {.name = kAll, .description = QStringLiteral("Every message.")},
                             YesOption()},
                 .choices = {{.names = {kSlot, kAll}, .required = true}},
                 .run = runDelete}}};
}

} // namespace tavrel::cli
