#pragma once

#include "Prompter.h"
#include "app/DatabaseConnection.h"
#include "app/StatusTable.h"
#include "app/SystemSettings.h"
#include "engine/OperationRunner.h"

#include <QSize>
#include <functional>
#include <memory>
#include <optional>

namespace tavrel::ui {

// What the window starts from: the program folder, its settings, the language they name, the
// database (when it opened) with its status rows, and the terminal list.
struct ProgramContext {
    QString folder;
    app::SystemSettings settings;
    app::WindowSettings window;
    std::unique_ptr<app::DatabaseConnection> database; // null: the program goes on without
    std::optional<app::StatusTable> statuses;
    engine::TerminalList terminals;
    // The administrator login failed: the program ends before it takes any command.
    bool loginFailed = false;
};

// Asks for the administrator password; true when it was given. The desktop program shows the
// login dialog; tests answer it themselves.
using LoginFunction = std::function<bool(const QString& adminPwd, app::RibbonStyle style)>;
bool ShowLoginDialog(const QString& adminPwd, app::RibbonStyle style);

// The start-up sequence for `folder` (resolved and locked by the caller): settings, working
// folders, language, database with its schema, terminal list and status rows. A database
// that does not open costs the "LinkDBError" notice; everything that needs it is skipped.
// `screen` bounds the window size taken from the settings. With a password set, `login` is
// asked before the database is opened; when it fails nothing after it is done.
std::unique_ptr<ProgramContext> StartProgram(const QString& folder, QSize screen,
                                             Prompter& prompter,
                                             const LoginFunction& login = &ShowLoginDialog);

} // namespace tavrel::ui
