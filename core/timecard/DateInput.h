#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace tavrel::timecard {

// "YYYY-MM-DD", a date that exists; nothing for anything else.
std::optional<QDate> ParseDay(const QString& text);
// "YYYY-MM", month 01 to 12: its first day; nothing for anything else.
std::optional<QDate> ParseMonth(const QString& text);

} // namespace tavrel::timecard
