#pragma once

#include <QString>

namespace tavrel::cli {

// Asks the question on the terminal; without a terminal to ask on, only --yes confirms.
// `assumeYes` is --yes. Returns whether to go on; prints why not.
bool Confirm(const QString& question, bool assumeYes);

} // namespace tavrel::cli
