#pragma once

#include "DatabaseConnection.h"

#include <QString>
#include <array>
#include <optional>

namespace tavrel::app {

struct StatusEntry {
    QString number;     // the status number in decimal
    QString statusChar; // `StatusChar`, what goes into `Checkinout`.`CheckType`
    QString statusText; // `StatusText`
};

// The 16 attendance states as stored in table `Status`.
class StatusTable {
public:
    static constexpr int kStatusCount = 16;

    // The defaults a missing row gets: "I" for 0, "O" for 1, the number itself otherwise, and
    // the DefaultText.
    static StatusEntry DefaultEntry(int status);
    // The meaning of the statuses terminals offer from the start (0 to 5: check in and out,
    // break out and in, overtime in and out) in the active language; the number for the
    // others, which means "unnamed": a status list sent ends before the first of them.
    static QString DefaultText(int status);

    // Nothing for a status number outside 0..15: a terminal may report one, and a record
    // must never be stored under another state's character because of it.
    const StatusEntry* entry(int status) const;
    void setEntry(int status, StatusEntry entry);

private:
    std::array<StatusEntry, kStatusCount> m_entries;
};

struct StatusRowsResult {
    std::optional<StatusTable> table;
    QString error; // set when table is empty (for instance `Status` is missing)
};

// Makes sure a `Status` row exists for every status number, inserting the default for a
// missing one and never changing one that exists, and returns the table as stored. Safe
// when two connections run it at once: a row another one inserted meanwhile is read back.
StatusRowsResult EnsureStatusRows(const DatabaseConnection& connection);

} // namespace tavrel::app
