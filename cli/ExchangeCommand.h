#pragma once

#include <QStringList>

namespace tavrel::cli {

// `exchange`: sends one command to one terminal and prints the reply frame in hex, for field
// engineers checking a line or a terminal by hand.
int RunExchangeCommand(const QStringList& arguments);

} // namespace tavrel::cli
