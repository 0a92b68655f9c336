#pragma once

#include "CommandOptions.h"

// The terminal settings commands: each reads or writes one kind of setting on the chosen
// terminals, the writes as batches after their confirmation, the reads on one terminal
// printed as "key=value" lines a script can read back.
namespace tavrel::cli {

Command ParamsCommand();     // params show | set
Command NetworkCommand();    // network show | set
Command BellCommand();       // bell set
Command DoorZoneCommand();   // door-zone set
Command DoorGroupCommand();  // door-group set
Command StatusListCommand(); // status-list show | set
Command MessagesCommand();   // messages list | add | delete

} // namespace tavrel::cli
