#pragma once

#include <QString>

namespace tavrel::cli {

// Asks the question on the terminal; without a terminal to ask on, only --yes confirms.
// `assumeYes` is --yes. Returns whether to go on; prints why not.
bool Confirm(const QString& question, bool assumeYes);

// The rule of every export: a file that exists is replaced only when the user confirms the
// question "FileExist" or gave --yes. True when the export may write the file.
bool ConfirmReplacing(const QString& fileName, bool assumeYes);
// --yes of an export.
struct Option;
Option ReplaceOption();

} // namespace tavrel::cli
