#pragma once

#include "personnel/UserRecord.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrel::sim {

inline constexpr int kDefaultUserCapacity = 3000;

// One user as the terminal keeps it: the record as it was written, in the terminal's format,
// and up to two templates (empty = that finger is not enrolled).
struct SimUser {
    QByteArray record;
    std::array<QByteArray, 2> templates;

    std::uint64_t number() const;
    friend bool operator==(const SimUser&, const SimUser&) = default;
};

// The terminal's user memory and where the block-wise user read stands.
struct SimUserList {
    QList<SimUser> users;
    // How many users the memory holds; a full terminal still takes changes to its users.
    qsizetype capacity = kDefaultUserCapacity;
    // Set once users have been written, deleted or given templates: from then on the counts
    // the terminal reports are those of this list rather than the configured numbers.
    bool kept = false;
    // Numbers the terminal will not store, as a terminal whose memory slot for them is
    // damaged: a batch holding them is answered with the mask of the others.
    QList<std::uint64_t> refusedNumbers;
    bool readActive = false;
    qsizetype blockStart = 0;
    qsizetype blockEnd = 0;

    friend bool operator==(const SimUserList&, const SimUserList&) = default;
};

// Users a terminal holds from the start: numbers 1 to count, each with a card, a name, a
// password for every second one, and the given number of templates (0 to 2).
struct UserGeneration {
    int count = 0;
    int fingerprints = 0;
    int capacity = kDefaultUserCapacity;

    friend bool operator==(const UserGeneration&, const UserGeneration&) = default;
};

struct SimTerminalState;

void GenerateUsers(SimTerminalState& state, const UserGeneration& generation);
// The template generated users carry in a slot (0 or 1): different for every user and slot.
QByteArray GeneratedTemplate(std::uint32_t number, int slot);

// The format the terminal's model and firmware give it.
personnel::UserFormat UserFormatOf(const SimTerminalState& state);

// One block of the user read, in the terminal's format with the fingerprint byte telling
// which templates it holds; nothing for an unknown mode, a count outside 1..12, or a
// continuation with no first block before it.
std::optional<std::vector<QByteArray>> ReadUserBlock(SimTerminalState& state, std::uint8_t mode,
                                                     int count);

// Stores the records of a write (a new number is added, a known one replaced); bit k of the
// result is set when record k was stored.
std::uint16_t StoreUsers(SimTerminalState& state, const std::vector<QByteArrayView>& records);

SimUser* FindUser(SimTerminalState& state, std::uint64_t number);
bool DeleteUser(SimTerminalState& state, std::uint64_t number);

// Users, fingerprints, passwords and cards of the list, as the count command reports them.
struct RecordCounts;
RecordCounts CountUsers(const SimUserList& list);

} // namespace tavrel::sim
