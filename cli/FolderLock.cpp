/*
 * Keeps the ProgramLock only if tryLock succeeds; otherwise prints its refusal to standard error
 * and returns null.
 */
#include "FolderLock.h"

#include <QTextStream>

namespace tavrel::cli {

std::unique_ptr<app::ProgramLock> LockProgramFolder(const QString& folder) {
    auto lock = std::make_unique<app::ProgramLock>(folder);
    if (lock->tryLock())
        return lock;
    QTextStream(stderr) << lock->refusal() << "\n";
    return nullptr;
}

} // namespace tavrel::cli
