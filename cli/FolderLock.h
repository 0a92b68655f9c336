#pragma once

#include "app/ProgramLock.h"

#include <QString>
#include <memory>

namespace tavrel::cli {

// Takes the program folder's lock for a command that talks to terminals or changes the
// registry; says on standard error who holds it and gives nothing when it is taken.
std::unique_ptr<app::ProgramLock> LockProgramFolder(const QString& folder);

} // namespace tavrel::cli
