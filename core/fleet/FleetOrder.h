#pragma once

#include "FleetHealth.h"

namespace tavrel::fleet {

// Memory use is "nearly full" from this share of a capacity on.
inline constexpr double kNearlyFull = 0.9;

// The largest share of a set capacity (users, templates, records) that the terminal's last
// counts take; 0 without counts or capacities. The record alarm threshold is no capacity: the
// terminal warns there, with room left, so it does not count here.
double MemoryFill(const FleetRow& row);

// MemoryFill as a whole percentage ("95%"); "-" without counts.
QString MemoryUseText(const FleetRow& row);

// The terminal's last counts hold as many records as its own record alarm threshold, or more.
bool PastRecordAlarm(const FleetRow& row);

// Not reached by its last operation, or never reached at all.
bool Unreachable(const FleetRow& row);

// What the list says of a terminal at a glance.
enum class Health {
    Unknown,     // no operation has met it yet
    Unreachable, // its last operation did not reach it
    NearlyFull,  // reached, its memory at kNearlyFull or more
    RecordAlarm, // reached, its records past its record alarm threshold
    Ok,
};
Health HealthOf(const FleetRow& row);

// One part of a terminal's memory.
enum class Memory { Users, Templates, Records, NewRecords };
// How much of it is used, "used/capacity" when a capacity is set; "-" without counts.
QString UsageText(const FleetRow& row, Memory memory);

// Hours since the terminal last answered; nothing when it never did.
std::optional<double> HoursSinceContact(const FleetRow& row, const QDateTime& now);

// Most trouble first: unreachable terminals, the one silent for longest first (never reached
// before all); then terminals holding new records, the one waiting longest since its last
// download first; then by memory use, fullest first; ties by terminal number.
std::vector<FleetRow> SortByTrouble(std::vector<FleetRow> rows);

} // namespace tavrel::fleet
