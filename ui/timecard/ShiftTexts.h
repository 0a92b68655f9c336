#pragma once

#include "timecard/Shift.h"
#include "timecard/StoreResult.h"

#include <QLoggingCategory>
#include <QString>
#include <initializer_list>

namespace tavrel::ui {

Q_DECLARE_LOGGING_CATEGORY(lcShiftWindow)

// The language section of the shift and holiday dialog and of the shift chooser; the menu
// entries of the personnel panel are in the main window's.
inline const QString kShiftForm = QStringLiteral("FrmShift");

QString ShiftText(const char* key, const char* defaultText);
// The text with each "%s" or "%d" in turn replaced by the next of `values`.
QString ShiftText(const char* key, const char* defaultText, std::initializer_list<QString> values);

// What a change of the time card's tables was refused for, in the window's language: the
// store's reason with the name, date or numbers it gave. `holiday` tells which table was
// changed, for the store names either by the same outcome.
QString ShiftRefusal(const timecard::StoreResult& result, bool holiday = false);

// How the chooser and the shift list show a shift's hours: "08:30-17:30".
QString ShiftHours(const timecard::Shift& shift);

// Whether a name can be stored as it stands: the lists of the command line are separated by
// tabs and lines, so a name holds neither.
bool PlainName(const QString& name);

} // namespace tavrel::ui
