#pragma once

#include <QStringList>

namespace tavrel::cli {

// `terminal add|change|delete|list`: the terminal registry, with the desktop program's rules
// and messages.
int RunTerminalCommand(const QStringList& arguments);

} // namespace tavrel::cli
