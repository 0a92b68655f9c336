#pragma once

#include "app/Prompter.h"
#include "app/SystemSettings.h"

#include <QString>

namespace tavrel::ui {

enum class DatabaseCommandOutcome {
    Unchanged,  // the string is the current one: nothing happened
    EndProgram, // the new database opened: end the program at once, without the close steps
    GoOn,       // the new string is stored but does not open: go on without a database
};

inline constexpr char kLinkDbKey[] = "LinkDB";
inline constexpr char kLinkDbDefault[] = "数据库设置成功，需要重新登录软件！";

// Takes the string the connection dialog gave back. A changed string is stored in the
// settings file and in `settings` before it is tried, so that a string that does not open is
// still the one the next start uses; the administrator is told either way.
DatabaseCommandOutcome RunDatabaseCommand(app::SystemSettings& settings, const QString& edited,
                                          const QString& programFolder, Prompter& prompter);

} // namespace tavrel::ui
