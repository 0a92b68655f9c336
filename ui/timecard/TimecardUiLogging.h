#pragma once

#include <QLoggingCategory>

namespace tavrel::ui {

// The attendance reports' tab: its fields, the report's task and the export.
Q_DECLARE_LOGGING_CATEGORY(lcTimecardUi)

} // namespace tavrel::ui
