/*
 * Builds the `users` command group from one table of sub-commands and runs each of them the same
 * way. Each row gives a name, a help summary, a pointer to the UserHandlers getter for its batch,
 * and whether it works on named persons. UsersCommand turns the rows into sub-commands, adding
 * --person or --dry-run where they apply. runUsers finds the row again from the command path and
 * opens a TerminalRun. For person sub-commands it reads and checks the named persons, then either
 * previews a restore or prepares and runs the chosen batch over the checked terminals.
 */
#include "UsersCommand.h"

#include "ExitCode.h"
#include "RestorePreviewCommand.h"
#include "TerminalRun.h"
#include "engine/UserHandlers.h"
#include "personnel/TerminalUserRows.h"

#include <QTextStream>

namespace tavrel::cli {
namespace {

const QString kPerson = QStringLiteral("person");
const QString kDryRun = QStringLiteral("dry-run");

using Handler = const engine::BatchHandler& (engine::UserHandlers::*)() const;

// onPersons marks the sub-commands that require --person and read those persons from the database
// before the batch.
struct UsersSubCommand {
    const char* name;
    const char* summary;
    Handler handler;
    bool onPersons;
};

// Rows become sub-commands, and so help entries, in this order.
constexpr UsersSubCommand kSubCommands[] = {
    {"backup", "copy the users and fingerprints of the terminals into the database",
     &engine::UserHandlers::backup, false},
    {"restore", "send the persons paired with each terminal, with their fingerprints",
     &engine::UserHandlers::restore, false},
    {"upload", "send the named persons, with their fingerprints, where they are paired",
     &engine::UserHandlers::upload, true},
    {"download-templates", "read the fingerprints of the named persons from the terminals",
     &engine::UserHandlers::download, true},
    {"delete", "delete the named persons on the terminals and their pairings",
     &engine::UserHandlers::remove, true},
};

// The path holds the group and the sub-command separated by a space, so section 1 is the
// sub-command name; e.g. "users upload" gives "upload".
const UsersSubCommand& subCommandOf(const ParsedOptions& options) {
    const QString name = options.commandPath().section(u' ', 1);
    for (const UsersSubCommand& sub : kSubCommands) {
        if (name == QLatin1String(sub.name))
            return sub;
    }
    return kSubCommands[0]; // the table offers no other
}

int runUsers(const ParsedOptions& options) {
    const UsersSubCommand& sub = subCommandOf(options);
    // Preset to failure; Open writes the real status here when it returns nothing.
    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    CliContext& context = run->context();

    std::vector<personnel::PersonToSend> selected;
    if (sub.onPersons) {
        const QStringList numbers = options.values(kPerson);
        QString error;
        const auto persons = personnel::ReadPersons(*context.database, numbers, &error);
        if (!persons) {
            QTextStream(stderr) << "the persons cannot be read: " << error << "\n";
            return ExitFailure;
        }
        // Each number asked for must come back from ReadPersons; a missing one is a usage error,
        // not a person silently left out of the batch.
        for (const QString& number : numbers) {
            if (std::none_of(persons->begin(), persons->end(),
                             [&](const auto& person) { return person.userid == number; }))
                return options.usageError(QStringLiteral("person %1 is not stored").arg(number));
        }
        selected = *persons;
    }
    // For sub-commands without --person, `selected` stays empty.
    const engine::UserRun users(*context.database, context.folder, context.settings.AutoDisconnect,
                                run->view(), run->runner(), std::move(selected));
    // --dry-run is registered only for restore, so only restore can reach the preview, which
    // writes nothing.
    if (options.isSet(kDryRun))
        return RunRestorePreview(*run, users.job);
    // Calls the getter pointer from the table on the handler set built for this run.
    const engine::BatchHandler& handler = (users.handlers.*sub.handler)();
    // A refused preparation exits with the usage status and runs no batch.
    if (!users.prepare(handler, run->view()))
        return ExitUsage;
    return run->runBatch(handler);
}

} // namespace

Command UsersCommand() {
    Command users{.name = QStringLiteral("users"),
                  .summary = QStringLiteral("move persons and fingerprints between the "
                                            "database and the terminals")};
    for (const UsersSubCommand& sub : kSubCommands) {
        Command command{.name = QString::fromLatin1(sub.name),
                        .summary = QString::fromLatin1(sub.summary),
                        .options = {TerminalsOption(), YesOption()},
                        .run = runUsers};
        if (sub.onPersons)
            command.options.prepend({.name = kPerson,
                                     .valueName = QStringLiteral("N"),
                                     .description = QStringLiteral("Personnel number; repeat "
                                                                   "for several."),
                                     .repeatable = true,
                                     .required = true});
        // Compares member pointers, so the dry-run option stays with the restore row whatever its
        // name.
        if (sub.handler == &engine::UserHandlers::restore)
            command.options.append(
                {.name = kDryRun,
                 .description = QStringLiteral("Only show, per person, what the restore would add, "
                                               "change or leave; write nothing.")});
        users.subCommands.push_back(std::move(command));
    }
    return users;
}

} // namespace tavrel::cli
