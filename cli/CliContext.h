#pragma once

#include "app/DatabaseConnection.h"
#include "app/ProgramLock.h"
#include "app/StatusTable.h"
#include "app/SystemSettings.h"

#include <QString>
#include <memory>
#include <optional>

namespace tavrel::cli {

// What every database command of tavrel-cli starts from, as the desktop program does at
// start-up: the program folder, its settings, the language they name and the database with
// the same start-up steps (created or upgraded when needed, its status rows made).
struct CliContext {
    QString folder;
    app::SystemSettings settings;
    std::unique_ptr<app::DatabaseConnection> database;
    std::optional<app::StatusTable> statuses; // nothing when the status rows cannot be read
};

// Prints why the database cannot be used and returns nothing.
std::unique_ptr<CliContext> OpenCliContext(const QString& homeOption);

// The context of a command, under the program folder's lock when the command writes: a change
// must not meet a running operation, and a refused one does not touch the database either, so
// the lock comes first. Nothing, after saying why, when either cannot be had.
struct CliSession {
    std::unique_ptr<app::ProgramLock> lock;
    std::unique_ptr<CliContext> context;
    const app::DatabaseConnection& db() const { return *context->database; }
};
std::optional<CliSession> OpenCliSession(const QString& homeOption, bool locked);

} // namespace tavrel::cli
