/*
 * Runs the person subcommands against a CliSession's database. Each run function opens a session,
 * which is writable except for list. It then reads or builds Person values, calls the personnel
 * layer to save, delete, pair or copy, and prints the affected persons' stored lines through
 * PersonLines. add and change share applyOptions and the option set from entryCommand, so both
 * accept the same fields. Problems go to err(): refused entries and declined confirmations return
 * the usage exit code, and other failures return the failure code. SearchedPersons, PersonLines
 * and ReadDepartments are exported through the header.
 */
#include "PersonCommand.h"

#include "Confirmation.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "app/ActiveLanguage.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonStore.h"
#include "personnel/PersonTemplates.h"
#include "personnel/TerminalPairings.h"
#include "personnel/UserRecord.h"

#include <QTextStream>

namespace tavrel::cli {
namespace {

using personnel::Person;

// Each name must match the Option's .name in the tables below, because isSet and value look
// options up by this text.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kCard = QStringLiteral("card");
const QString kPwd = QStringLiteral("pwd");
const QString kGroup = QStringLiteral("group");
const QString kMode = QStringLiteral("mode");
const QString kAdmin = QStringLiteral("admin");
const QString kNoAdmin = QStringLiteral("no-admin");
const QString kDept = QStringLiteral("dept");
const QString kSex = QStringLiteral("sex");
const QString kPhone = QStringLiteral("phone");
const QString kTerminal = QStringLiteral("terminal");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kYes = QStringLiteral("yes");

// Reads the text from the active language's Message section, falling back to defaultText.
QString message(const char* key, const QString& defaultText) {
    return app::LangText(QStringLiteral("Message"), QString::fromLatin1(key), defaultText);
}

// Applies the options given to the person; what is not given stays.
void applyOptions(const ParsedOptions& options, Person& person) {
    // Pairs each text option with its Person field, so that one loop copies every value that was
    // given. A value that was given always overwrites the field, even when it is empty.
    const std::pair<const QString*, QString*> texts[] = {{&kName, &person.name},
                                                         {&kCard, &person.cardnum},
                                                         {&kPwd, &person.pwd},
                                                         {&kSex, &person.sex},
                                                         {&kPhone, &person.telephone}};
    for (const auto& [name, field] : texts) {
        if (options.isSet(*name))
            *field = options.value(*name);
    }
    // Numeric options are narrowed with int(). --no-admin is applied after --admin, so it would
    // win if both reached this point.
    if (options.isSet(kGroup))
        person.groupid = int(options.integer(kGroup));
    if (options.isSet(kMode))
        person.userFlag = int(options.integer(kMode));
    if (options.isSet(kAdmin))
        person.mgFlag = personnel::kAdministratorFlag;
    if (options.isSet(kNoAdmin))
        person.mgFlag = personnel::kNormalUserFlag;
    // The department is set only when --dept is given. This lets runAdd's default department, set
    // before this call, stand unless --dept overrides it.
    if (options.isSet(kDept))
        person.deptid = int(options.integer(kDept));
}

// nullopt when --terminal is absent. runChange uses this to keep the existing pairings, while
// runAdd turns it into an empty list.
std::optional<QStringList> terminalsOption(const ParsedOptions& options) {
    return options.isSet(kTerminal) ? std::optional(options.values(kTerminal)) : std::nullopt;
}

// Prints the persons' lines; false after saying why when they cannot be listed.
bool printPersons(const CliSession& session, const std::vector<Person>& persons) {
    // All lines are built before any is printed, so a failed lookup prints nothing instead of a
    // partial list.
    const auto lines = PersonLines(session, persons);
    if (!lines) {
        err() << "the personnel list cannot be read\n";
        return false;
    }
    for (const QString& line : *lines)
        out() << line << "\n";
    return true;
}

// Prints the stored person's line after a change.
int printStored(const CliSession& session, const QString& userid) {
    // The person is read again from the database, so the printed line shows what was stored, not
    // the Person in memory. A missing person returns failure with no message from here.
    const auto read = personnel::ReadPerson(session.db(), userid);
    if (!read.person)
        return ExitFailure;
    return printPersons(session, {*read.person}) ? ExitSuccess : ExitFailure;
}

int saveAndReport(const CliSession& session, const Person& person, personnel::SaveMode mode,
                  const std::optional<QStringList>& terminals) {
    // A refusal of the entry itself, as classified by IsEntryRefusal, returns the usage exit code;
    // any other save failure returns the failure code. Either way the reason has been printed.
    const auto saved = personnel::SavePerson(session.db(), person, mode, terminals);
    if (!saved.ok()) {
        err() << personnel::PersonSaveMessage(saved) << "\n";
        return personnel::IsEntryRefusal(saved.check.problem) ? ExitUsage : ExitFailure;
    }
    return printStored(session, person.userid);
}

// Returns the failure code, so callers can return its result directly.
int personNotFound(const QString& userid) {
    err() << userid << ": "
          << personnel::PersonProblemText({personnel::PersonProblem::NotFound, {}}) << "\n";
    return ExitFailure;
}

// The persons named by the repeated --id, in the order given; those not stored are reported.
std::vector<Person> storedPersons(const CliSession& session, const QStringList& userids,
                                  bool* allFound) {
    // Each --id is read on its own, so an id given twice is added twice. A missing person is
    // reported right away and clears *allFound, but the search goes on.
    std::vector<Person> persons;
    *allFound = true;
    for (const QString& userid : userids) {
        const auto read = personnel::ReadPerson(session.db(), userid);
        if (read.person) {
            persons.push_back(*read.person);
        } else {
            personNotFound(userid);
            *allFound = false;
        }
    }
    return persons;
}

int runAdd(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    Person person;
    person.userid = options.value(kId);
    // Without --dept the person goes to the top-level department, where the editor starts
    // when the tree is loaded; never to no department because the tree could not be read.
    const auto tree = ReadDepartments(*session);
    if (!tree)
        return ExitFailure;
    // The default department is set before applyOptions, so --dept can still replace it.
    person.deptid = tree->defaultDepartment();
    applyOptions(options, person);
    // When adding, a missing --terminal becomes an empty list.
    return saveAndReport(*session, person, personnel::SaveMode::Add,
                         terminalsOption(options).value_or(QStringList()));
}

int runChange(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const QString userid = options.value(kId);
    const auto read = personnel::ReadPerson(session->db(), userid);
    // read.ok is false when the read itself failed; a successful read that finds no person is
    // reported separately as not found.
    if (!read.ok)
        return ExitFailure;
    if (!read.person)
        return personNotFound(userid);
    Person person = *read.person;
    applyOptions(options, person);
    // The optional is passed on unchanged, so the save sees nullopt when --terminal is absent.
    return saveAndReport(*session, person, personnel::SaveMode::Change, terminalsOption(options));
}

int runDelete(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    bool allFound = false;
    const auto persons = storedPersons(*session, options.values(kId), &allFound);
    // No stored person among the ids means failure without asking; each missing one was already
    // reported.
    if (persons.empty())
        return ExitFailure;
    // The question lists each found person as "number name" on its own line, in --id order.
    QString question = message("Msg81", QStringLiteral("确定要删除选中的员工吗？"));
    for (const Person& person : persons)
        question += u'\n' + person.userid + u' ' + person.name;
    // A declined confirmation returns the usage code, and nothing has been deleted at that point.
    if (!Confirm(question, options.isSet(kYes)))
        return ExitUsage;
    // The lines are built before deleting, while the persons' pairings and fingerprints are still
    // there to be shown.
    const auto lines = PersonLines(*session, persons);
    // The result is already failure if an id was missing or the lines cannot be read, yet the
    // found persons are still deleted.
    bool failed = !allFound || !lines;
    // Each person is deleted on its own; a failure is reported and the loop moves on to the next
    // person.
    for (std::size_t i = 0; i < persons.size(); ++i) {
        const auto deleted =
            personnel::DeletePersonData(session->db(), session->context->folder, persons[i].userid);
        if (!deleted.ok) {
            err() << persons[i].userid << ": " << deleted.error.text() << "\n";
            failed = true;
            continue;
        }
        // Files that could not be removed are reported but do not make the command fail.
        for (const QString& path : deleted.filesLeft)
            err() << persons[i].userid << ": " << path << " not removed\n";
        // The lines run parallel to persons, so index i prints the line of the person just
        // deleted; only deleted persons are printed.
        if (lines)
            out() << (*lines)[qsizetype(i)] << "\n";
    }
    return failed ? ExitFailure : ExitSuccess;
}

int runList(const ParsedOptions& options) {
    // list opens the session with false, unlike the commands that change data.
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto persons = SearchedPersons(options, *session);
    if (!persons)
        return ExitFailure;
    return printPersons(*session, *persons) ? ExitSuccess : ExitFailure;
}

int runPair(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    bool failed = false;
    // Each id's pairings are replaced by exactly the --terminal list, one id after another. A
    // missing terminal ends the command at once as a usage error; ids handled before it keep their
    // new pairings.
    for (const QString& userid : options.values(kId)) {
        const auto result =
            personnel::ReplacePairings(session->db(), userid, options.values(kTerminal));
        if (result.outcome == personnel::PairingOutcome::TerminalMissing)
            return options.usageError(personnel::PairingMessage(result));
        if (!result.ok()) {
            err() << userid << ": " << personnel::PairingMessage(result) << "\n";
            failed = true;
        } else if (printStored(*session, userid) != ExitSuccess) {
            failed = true;
        }
    }
    return failed ? ExitFailure : ExitSuccess;
}

int runCopyPower(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const QString source = options.value(kFrom);
    // The source is checked before the question, so an unknown source ends the command without
    // asking.
    const auto read = personnel::ReadPerson(session->db(), source);
    if (!read.ok)
        return ExitFailure;
    if (!read.person)
        return personNotFound(source);
    const QString question = message("Msg113", QStringLiteral("确定要复制选择人员的功能权限吗？")) +
                             u'\n' + source + QStringLiteral(" -> ") +
                             options.values(kTo).join(u' ');
    if (!Confirm(question, options.isSet(kYes)))
        return ExitUsage;
    // copied.targets holds one result per --to value, in the same order, which the loop below
    // relies on.
    const auto copied = personnel::CopyPower(session->db(), source, options.values(kTo));
    // Any outcome for the source other than Done is reported as the source not being found.
    if (copied.source != personnel::PairingOutcome::Done)
        return personNotFound(source);
    bool failed = false;
    for (qsizetype i = 0; i < options.values(kTo).size(); ++i) {
        const QString target = options.values(kTo)[i];
        const personnel::PairingResult& result = copied.targets[std::size_t(i)];
        if (result.ok()) {
            failed |= printStored(*session, target) != ExitSuccess;
            continue;
        }
        err() << target << ": " << personnel::PairingMessage(result) << "\n";
        // A SourceSkipped result is reported, but it does not make the command fail.
        failed |= result.outcome != personnel::PairingOutcome::SourceSkipped;
    }
    // The completion message goes to err() even when some targets failed; the exit code carries
    // the failure.
    err() << message("Msg114", QStringLiteral("复制选择人员的功能权限完成！")) << "\n";
    return failed ? ExitFailure : ExitSuccess;
}

Option textOption(const QString& name, const QString& valueName, const QString& description) {
    return {.name = name, .valueName = valueName, .description = description};
}

Option numberOption(const QString& name, const QString& valueName, const QString& description) {
    // Numeric options take the kAnyInt range, checked by the option parser; the valueName only
    // shows the expected values in the help.
    return {.name = name, .valueName = valueName, .description = description, .range = kAnyInt};
}

// --id is always required; it is repeatable for delete and pair, and single for add and change.
Option idOption(bool repeatable) {
    return {.name = kId,
            .valueName = QStringLiteral("N"),
            .description = repeatable ? QStringLiteral("Personnel number; repeat for several.")
                                      : QStringLiteral("Personnel number."),
            .repeatable = repeatable,
            .required = true};
}

// The options of a person: the same when adding and when changing.
Command entryCommand(const QString& name, const QString& summary, RunFunction run) {
    // Shared by add and change, so both accept the same fields. --admin and --no-admin form one
    // choice group.
    return {
        .name = name,
        .summary = summary,
        .options = {idOption(false),
                    textOption(kName, QStringLiteral("T"), QStringLiteral("Name.")),
                    textOption(kCard, QStringLiteral("N"), QStringLiteral("Card number.")),
                    textOption(kPwd, QStringLiteral("DIGITS"), QStringLiteral("Password.")),
                    numberOption(kGroup, QStringLiteral("0..16"), QStringLiteral("Group.")),
                    numberOption(kMode, QStringLiteral("0..3"),
                                 QStringLiteral("Verify mode: 0 any alone, 1 card and "
                                                "fingerprint, 2 password and fingerprint, 3 card "
                                                "and password.")),
                    {.name = kAdmin, .description = QStringLiteral("An administrator.")},
                    {.name = kNoAdmin, .description = QStringLiteral("A normal user.")},
                    numberOption(kDept, QStringLiteral("ID"),
                                 QStringLiteral("Department (adding, default: the top-level "
                                                "department, \"总公司\" in a new database).")),
                    textOption(kSex, QStringLiteral("T"), QStringLiteral("Sex.")),
                    textOption(kPhone, QStringLiteral("T"), QStringLiteral("Telephone.")),
                    {.name = kTerminal,
                     .valueName = QStringLiteral("N"),
                     .description = QStringLiteral("Pair with this terminal; repeat for several. "
                                                   "Changing: replaces the pairings."),
                     .repeatable = true,
                     .range = kUnsigned32}},
        .choices = {{.names = {kAdmin, kNoAdmin}}},
        .run = run};
}

} // namespace

// --id and --name are free text here, while --terminal is limited to the unsigned 32-bit range.
QList<Option> PersonSearchOptions() {
    return {textOption(kId, QStringLiteral("N"), QStringLiteral("This number.")),
            textOption(kName, QStringLiteral("T"), QStringLiteral("This name.")),
            {.name = kTerminal,
             .valueName = QStringLiteral("N"),
             .description = QStringLiteral("Paired with this terminal."),
             .range = kUnsigned32},
            numberOption(kDept, QStringLiteral("ID"),
                         QStringLiteral("In this department or below it (a top-level one: "
                                        "everybody)."))};
}

std::optional<std::vector<Person>> SearchedPersons(const ParsedOptions& options,
                                                   const CliSession& session) {
    // The department filter starts as nullopt and is set only when --dept is given.
    personnel::PersonQuery query{options.value(kId), options.value(kName), options.value(kTerminal),
                                 std::nullopt};
    if (options.isSet(kDept)) {
        const int id = int(options.integer(kDept));
        const auto tree = personnel::LoadDepartmentTree(session.db());
        if (!tree)
            return std::nullopt;
        // An unknown department is reported as NotFound and returns nothing, instead of giving an
        // empty list.
        if (!tree->find(id)) {
            err() << personnel::DepartmentMessage(
                         {personnel::DepartmentOutcome::NotFound, id, {}, {}})
                  << "\n";
            return std::nullopt;
        }
        // The filter covers the department and those below it, as --dept's help describes.
        query.departments = tree->personnelFilter(id);
    }
    return personnel::SearchPersons(session.db(), query);
}

std::optional<personnel::DepartmentTree> ReadDepartments(const CliSession& session) {
    // On failure the language's ErrorDeptlist text is printed, and the empty optional is still
    // returned to the caller.
    auto tree = personnel::LoadDepartmentTree(session.db());
    if (!tree)
        err() << app::LangText(QStringLiteral("Resource"), QStringLiteral("ErrorDeptlist"),
                               QStringLiteral("读取部门列表错误！"))
              << "\n";
    return tree;
}

std::optional<QStringList> PersonLines(const CliSession& session,
                                       const std::vector<Person>& persons) {
    // The tree and the pairings are each read once for the whole batch of persons; if either
    // fails, no line is produced.
    const auto tree = personnel::LoadDepartmentTree(session.db());
    const auto pairings = app::ReadPairings(session.db());
    if (!tree || !pairings)
        return std::nullopt;
    // TerminalsByPerson indexes the pairings by personnel number, so each person's lookup below is
    // a single find.
    const auto terminals = personnel::TerminalsByPerson(*pairings);
    const QString& folder = session.context->folder;
    QStringList lines;
    for (const Person& person : persons) {
        // A person without a department, or with one missing from the tree, gets an empty
        // department column.
        const personnel::DepartmentNode* department =
            person.deptid ? tree->find(*person.deptid) : nullptr;
        const auto paired = terminals.find(person.userid);
        // The fingerprint columns check slots 1 and 2 in the session folder. An unpaired person
        // gets an empty last column; otherwise the terminals are joined with commas.
        lines << TabSeparated({person.userid, person.name, person.cardnum,
                               QString::number(person.groupid), QString::number(person.userFlag),
                               QString::number(person.mgFlag),
                               department ? department->name : QString(),
                               personnel::HasFingerprint(folder, person.userid, 1) ? "1" : "0",
                               personnel::HasFingerprint(folder, person.userid, 2) ? "1" : "0",
                               paired == terminals.end() ? QString() : paired->second.join(u',')});
    }
    return lines;
}

const Command& PersonCommand() {
    // Built once, on the first call; import and export come from their own functions.
    static const Command command{
        .name = QStringLiteral("person"),
        .summary = QStringLiteral("add, change, delete, list, pair, import and export persons"),
        .subCommands = {
            entryCommand(QStringLiteral("add"), QStringLiteral("add a person"), runAdd),
            entryCommand(QStringLiteral("change"),
                         QStringLiteral("change a person; what is not given stays"), runChange),
            {.name = QStringLiteral("delete"),
             .summary = QStringLiteral("delete persons with their records, pairings and "
                                       "fingerprints (not on the terminals)"),
             .options = {idOption(true), YesOption()},
             .run = runDelete},
            {.name = QStringLiteral("list"),
             .summary = QStringLiteral("list persons: number, name, card, group, mode, "
                                       "authority, department, fingerprints 1 and 2, terminals"),
             .options = PersonSearchOptions(),
             .run = runList},
            {.name = QStringLiteral("pair"),
             .summary = QStringLiteral("pair persons with exactly the terminals given"),
             .options = {idOption(true), TerminalsOption()},
             .run = runPair},
            {.name = QStringLiteral("copy-power"),
             .summary = QStringLiteral("give persons the group, verify mode and pairings of "
                                       "another"),
             .options = {{.name = kFrom,
                          .valueName = QStringLiteral("N"),
                          .description = QStringLiteral("The person to copy from."),
                          .required = true},
                         {.name = kTo,
                          .valueName = QStringLiteral("N"),
                          .description = QStringLiteral("A person to copy to; repeat for several."),
                          .repeatable = true,
                          .required = true},
                         YesOption()},
             .run = runCopyPower},
            PersonImportCommand(),
            PersonExportCommand()}};
    return command;
}

} // namespace tavrel::cli
