#pragma once

#include "app/DatabaseConnection.h"
#include "protocol/RecordCountsPayload.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tavrel::fleet {

// How full a terminal may get, as the administrator sets it; unset: not judged.
struct Capacity {
    std::optional<int> users;
    std::optional<int> templates;
    std::optional<int> records;
};

// One terminal's health as the database keeps it, beside its registry entry.
struct FleetRow {
    QString number; // `ClientNumber`
    QString name;
    QDateTime lastContact; // invalid: never reached
    QDateTime lastDownload;
    int lastDownloadCount = 0;
    int failureStreak = 0;
    QString lastFailure;
    QDateTime lastFailureTime;
    std::optional<protocol::RecordCounts> counts; // the last ones a terminal told
    QDateTime countsTime;
    Capacity capacity;
    std::optional<int> recordAlarm; // the terminal's own record alarm threshold
};

// What one terminal's turn in an operation learnt.
struct TurnReport {
    QString number;
    QDateTime at;
    bool reached = false; // it did what was asked, or was stopped while doing it
    QString failureLine;  // the last line written for it, when not reached
    std::optional<protocol::RecordCounts> counts; // the last counts it told
    std::optional<int> recordAlarm;
    std::optional<int> downloaded; // records a finished download brought
    QDateTime lastReply;           // its last reply in the turn; invalid: it never answered
    bool stopped = false;          // cut short by a stop
};

// Folds a turn into the terminal's row in one short transaction: a reached terminal ends
// its failure streak, an unreached one extends it, and the last contact is the time of its
// last reply (a connection that brought no reply is no contact). A turn stopped before the
// terminal answered changes neither. False (and logged by the caller) when the database
// refused; nothing is then changed.
bool RecordTurn(const app::DatabaseConnection& db, const TurnReport& turn);

// The administrator's capacity for a terminal; values not given are left as they are.
bool SetCapacity(const app::DatabaseConnection& db, const QString& number,
                 const Capacity& capacity);

// Every registered terminal with its health (an empty one when nothing is known yet), in no
// particular order; nothing when the database cannot be read.
std::optional<std::vector<FleetRow>> LoadFleet(const app::DatabaseConnection& db);

} // namespace tavrel::fleet
