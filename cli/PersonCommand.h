#pragma once

#include "CliContext.h"
#include "CommandOptions.h"
#include "personnel/DepartmentTree.h"
#include "personnel/Person.h"

#include <optional>

namespace tavrel::cli {

// `person add|change|delete|list|pair|copy-power|import|export`: the personnel editor, the search
// and the permission dialogs without windows, with their rules and messages.
const Command& PersonCommand();

// `person import` and `person export`: personnel files.
Command PersonImportCommand();
Command PersonExportCommand();

// --id, --name, --terminal and --dept of `person list`, and the persons they choose (after
// saying why when they cannot be read).
QList<Option> PersonSearchOptions();
std::optional<std::vector<personnel::Person>> SearchedPersons(const ParsedOptions& options,
                                                              const CliSession& session);

// One line per person, tab-separated: number, name, card, group, verify mode, authority
// (`MgFlag`), department name, fingerprint 1 and 2 present (0/1), paired terminals joined
// with ",". Nothing when the departments or pairings cannot be read.
std::optional<QStringList> PersonLines(const CliSession& session,
                                       const std::vector<personnel::Person>& persons);

// The department tree; a fresh database gets its top-level department first (id 1), so that
// a command can name it. Nothing, after saying so, when it cannot be read.
std::optional<personnel::DepartmentTree> ReadDepartments(const CliSession& session);

} // namespace tavrel::cli
