/*
 * Carries out the dept sub-commands on the personnel database. Each run function opens a session
 * and reads the department tree, so a tree that cannot be read stops the command before any
 * change. It then calls the matching personnel function and, on success, prints the affected rows
 * as tab-separated lines on standard output. Refusals go through refused(), which chooses between
 * a usage error and a failure exit.
 */
#include "DeptCommand.h"

#include "Confirmation.h"
#include "ExitCode.h"
#include "PersonCommand.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "app/ActiveLanguage.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonSearch.h"

#include <QTextStream>

namespace tavrel::cli {
namespace {

using personnel::DepartmentOutcome;
using personnel::DepartmentResult;

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kParent = QStringLiteral("parent");
const QString kDept = QStringLiteral("dept");

// id, name, parent id (0 for a top-level department)
QString listLine(const personnel::DepartmentNode& node) {
    // Example: department 12 under department 1 gives the fields 12, its name and 1.
    return TabSeparated({QString::number(node.id), node.name, QString::number(node.parentId)});
}

// Prints the department's line as the tree now holds it.
int printDepartment(const CliSession& session, int id) {
    // Reloads the tree after the change, so the printed line shows what the database now holds. A
    // tree that cannot be loaded, or that lacks the id, gives ExitFailure.
    const auto tree = personnel::LoadDepartmentTree(session.db());
    const personnel::DepartmentNode* node = tree ? tree->find(id) : nullptr;
    if (!node)
        return ExitFailure;
    out() << listLine(*node) << "\n";
    return ExitSuccess;
}

int refused(const ParsedOptions& options, const DepartmentResult& result) {
    // A blank name gets the usage error with the command's usage. Other refusals print the
    // program's message and exit with ExitUsage for refusals of the entered values and ExitFailure
    // for the rest.
    if (result.outcome == DepartmentOutcome::NameEmpty)
        return options.usageError(QStringLiteral("--name is blank"));
    err() << personnel::DepartmentMessage(result) << "\n";
    return personnel::IsEntryRefusal(result.outcome) ? ExitUsage : ExitFailure;
}

// The department above a new one: the one top-level department is made by the program, so a
// department added here always has one above it.
constexpr IntegerRange kParentIds{1, 2147483647LL};

int runAdd(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const auto tree = ReadDepartments(*session);
    if (!tree)
        return ExitFailure;
    // As the window adds below the chosen department, and chooses the top-level one.
    const int parent = options.isSet(kParent) ? int(options.integer(kParent))
                                              : tree->defaultDepartment().value_or(0);
    // Without --parent, the parent is the tree's default department, or 0 when it has none. A
    // given --parent was checked as 1 to 2147483647, so the int cast keeps it. The result carries
    // the new id that is printed.
    const auto result = personnel::AddDepartment(session->db(), options.value(kName), parent);
    return result.ok() ? printDepartment(*session, result.id) : refused(options, result);
}

int runRename(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    if (!ReadDepartments(*session))
        return ExitFailure;
    // kAnyInt keeps the id within int, so the cast does not change it; whether the department
    // exists is left to RenameDepartment.
    const int id = int(options.integer(kId));
    const auto result = personnel::RenameDepartment(session->db(), id, options.value(kName));
    return result.ok() ? printDepartment(*session, id) : refused(options, result);
}

int runDelete(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const int id = int(options.integer(kId));
    const auto tree = ReadDepartments(*session);
    if (!tree)
        return ExitFailure;
    const personnel::DepartmentNode* node = tree->find(id);
    // Only a department found in the tree is confirmed, with its name on a line under the
    // question. Declining exits with ExitUsage and nothing is deleted.
    if (node) {
        const QString question = app::LangText(QStringLiteral("Message"), QStringLiteral("Msg80"),
                                               QStringLiteral(" 确定要删除当前选择的部门吗？")) +
                                 u'\n' + node->name;
        if (!Confirm(question, options.isSet(QStringLiteral("yes"))))
            return ExitUsage;
    }
    const auto result = personnel::DeleteDepartment(session->db(), id);
    if (!result.ok())
        return refused(options, result);
    // The line comes from the tree read before the delete, since the department is no longer in
    // the database.
    out() << listLine(*node) << "\n";
    return ExitSuccess;
}

int runMove(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    if (!ReadDepartments(*session))
        return ExitFailure;
    // Personnel numbers are strings with no range; only --dept is checked as a number.
    const QStringList userids = options.values(kId);
    const auto result = personnel::MovePersons(session->db(), userids, int(options.integer(kDept)));
    if (!result.ok())
        return refused(options, result);
    std::vector<personnel::Person> moved;
    // Persons are read again after the move, so the lines come from the stored records; a person
    // that cannot be read is left out of the output.
    for (const QString& userid : userids) {
        if (const auto read = personnel::ReadPerson(session->db(), userid); read.person)
            moved.push_back(*read.person);
    }
    const auto lines = PersonLines(*session, moved);
    if (!lines)
        return ExitFailure;
    for (const QString& line : *lines)
        out() << line << "\n";
    return ExitSuccess;
}

int runList(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto tree = ReadDepartments(*session);
    if (!tree)
        return ExitFailure;
    // Printed in the order nodes() gives, which the list summary calls tree order.
    for (const personnel::DepartmentNode& node : tree->nodes())
        out() << listLine(node) << "\n";
    return ExitSuccess;
}

// Required and only checked as a number; the personnel functions judge whether the department
// exists.
Option idOption() {
    return {.name = kId,
            .valueName = QStringLiteral("ID"),
            .description = QStringLiteral("Department."),
            .required = true,
            .range = kAnyInt};
}

Option nameOption() {
    return {.name = kName,
            .valueName = QStringLiteral("T"),
            .description = QStringLiteral("Department name."),
            .required = true};
}

} // namespace

const Command& DeptCommand() {
    // The dept command itself has no run function, so it only dispatches to its five sub-commands.
    // add's --parent is optional and falls back to the default department.
    static const Command command{
        .name = QStringLiteral("dept"),
        .summary = QStringLiteral("add, rename, delete and list departments; move persons"),
        .subCommands = {
            {.name = QStringLiteral("add"),
             .summary = QStringLiteral("add a department"),
             .options = {nameOption(),
                         {.name = kParent,
                          .valueName = QStringLiteral("ID"),
                          .description = QStringLiteral("The department above it (default: "
                                                        "the top-level department, made by "
                                                        "the program: \"总公司\" in a new "
                                                        "database)."),
                          .range = kParentIds}},
             .run = runAdd},
            {.name = QStringLiteral("rename"),
             .summary = QStringLiteral("rename a department"),
             .options = {idOption(), nameOption()},
             .run = runRename},
            {.name = QStringLiteral("delete"),
             .summary = QStringLiteral("delete a department without sub-departments; its "
                                       "persons move to the department above"),
             .options = {idOption(), YesOption()},
             .run = runDelete},
            {.name = QStringLiteral("move"),
             .summary = QStringLiteral("move persons to a department"),
             .options = {{.name = kId,
                          .valueName = QStringLiteral("N"),
                          .description = QStringLiteral("Personnel number; repeat for several."),
                          .repeatable = true,
                          .required = true},
                         {.name = kDept,
                          .valueName = QStringLiteral("ID"),
                          .description = QStringLiteral("The department to move to."),
                          .required = true,
                          .range = kAnyInt}},
             .run = runMove},
            {.name = QStringLiteral("list"),
             .summary = QStringLiteral("list the departments in tree order: id, name, parent id"),
             .run = runList}}};
    return command;
}

} // namespace tavrel::cli
