/*
 * Keeps the terminal's user memory as a list of raw records plus templates. Reads are block-wise,
 * with the position kept in SimUserList, so FirstBlock must come before NextBlock or
 * SameBlockAgain. Writes and deletes change the list in place and set kept, after which CountUsers
 * supplies the reported counts.
 */
#include "SimUsers.h"

#include "SimTerminalState.h"
#include "personnel/UserTransferPayload.h"
#include "terminal/TerminalCapabilities.h"

namespace tavrel::sim {
namespace {

constexpr int kPasswordOffset = 5;
constexpr int kCardOffset = 8;
constexpr char kNone = '\xFF';

// The fingerprint byte: the name ends 10 bytes after it begins, then come department, group,
// mode, fingerprint byte 1 and this one.
int FingerprintByteOffset(personnel::UserFormat format) {
    return format == personnel::UserFormat::UserRecord27 ? 25 : 26;
}

QByteArray RecordAsRead(const SimUser& user, personnel::UserFormat format) {
    QByteArray record = user.record;
    const int offset = FingerprintByteOffset(format);
    // Clears the byte before the fingerprint byte and rebuilds the fingerprint byte from the
    // stored templates: bit 0 for slot 0 and bit 1 for slot 1. A user with only the second finger
    // enrolled reads as 2, whatever the written record held.
    record[offset - 1] = '\0';
    record[offset] =
        char((user.templates[0].isEmpty() ? 0 : 1) | (user.templates[1].isEmpty() ? 0 : 2));
    return record;
}

} // namespace

std::uint64_t SimUser::number() const {
    return personnel::DecodePersonnelNumber(record);
}

personnel::UserFormat UserFormatOf(const SimTerminalState& state) {
    return terminal::UsesNewUserFormats(state.model, state.firmware)
               ? personnel::UserFormat::UserRecord30
               : personnel::UserFormat::UserRecord27;
}

std::optional<std::vector<QByteArray>> ReadUserBlock(SimTerminalState& state, std::uint8_t mode,
                                                     int count) {
    SimUserList& list = state.userList;
    // A rejected count leaves the read position unchanged.
    if (count < 1 || count > personnel::kMaxUsersPerBlock)
        return std::nullopt;
    switch (mode) {
    case personnel::UserRead::FirstBlock:
        list.blockStart = 0;
        list.readActive = true;
        break;
    case personnel::UserRead::NextBlock:
        if (!list.readActive)
            return std::nullopt;
        list.blockStart = list.blockEnd;
        break;
    // Repeats from the same start, with the new count deciding where the block ends.
    case personnel::UserRead::SameBlockAgain:
        if (!list.readActive)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // Clamping keeps positions inside a list that may have shrunk. With 25 users and count 12,
    // FirstBlock returns positions 0 to 11, NextBlock returns 12 to 23, then 24, and then an empty
    // block.
    list.blockStart = std::min(list.blockStart, list.users.size());
    list.blockEnd = std::min(list.blockStart + count, list.users.size());
    std::vector<QByteArray> records;
    for (qsizetype i = list.blockStart; i < list.blockEnd; ++i)
        records.push_back(RecordAsRead(list.users[i], UserFormatOf(state)));
    return records;
}

SimUser* FindUser(SimTerminalState& state, std::uint64_t number) {
    for (SimUser& user : state.userList.users) {
        if (user.number() == number)
            return &user;
    }
    return nullptr;
}

std::uint16_t StoreUsers(SimTerminalState& state, const std::vector<QByteArrayView>& records) {
    SimUserList& list = state.userList;
    list.kept = true;
    std::uint16_t stored = 0;
    // A batch is capped at 16 records, one per result bit. A refused number, or a new number once
    // the list holds capacity users, leaves its bit clear. A known number is replaced even when
    // the list is full, and a number repeated in the batch replaces its earlier copy.
    for (std::size_t k = 0; k < records.size() && k < 16; ++k) {
        const QByteArray record = records[k].toByteArray();
        if (list.refusedNumbers.contains(personnel::DecodePersonnelNumber(record)))
            continue;
        if (SimUser* known = FindUser(state, personnel::DecodePersonnelNumber(record))) {
            known->record = record;
        } else if (list.users.size() < list.capacity) {
            list.users.append(SimUser{record, {}});
        } else {
            continue;
        }
        stored = std::uint16_t(stored | 1u << k);
    }
    return stored;
}

bool DeleteUser(SimTerminalState& state, std::uint64_t number) {
    SimUserList& list = state.userList;
    list.kept = true;
    const auto removed =
        list.users.removeIf([number](const SimUser& user) { return user.number() == number; });
    // Positions of a read under way would no longer be those of its blocks.
    list.readActive = false;
    return removed > 0;
}

QByteArray GeneratedTemplate(std::uint32_t number, int slot) {
    QByteArray bytes(personnel::kTemplateSize, '\0');
    // The seed differs for each user and slot (user 3 slot 1 seeds 8, user 4 slot 0 seeds 9), and
    // each byte is the top 8 bits of a linear congruential step.
    std::uint32_t value = number * 2 + std::uint32_t(slot) + 1;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = char(value >> 24);
    }
    return bytes;
}

void GenerateUsers(SimTerminalState& state, const UserGeneration& generation) {
    SimUserList& list = state.userList;
    list.capacity = generation.capacity;
    const personnel::UserFormat format = UserFormatOf(state);
    for (int n = 1; n <= generation.count; ++n) {
        // Odd numbers get an empty second field, so only even-numbered users carry a password; the
        // byte field cycles from 0 to 16 as n % 17.
        const personnel::PersonToSend person{QString::number(n),
                                             n % 2 ? QString() : QString::number(n),
                                             QString::number(100000 + n),
                                             QStringLiteral("User%1").arg(n),
                                             std::uint8_t(n % 17),
                                             0,
                                             1};
        SimUser user{std::get<QByteArray>(personnel::EncodeUserRecord(format, person)), {}};
        // A fingerprints value above 2 is treated as 2, and zero or a negative value generates
        // none.
        for (int slot = 0; slot < std::min(generation.fingerprints, 2); ++slot)
            user.templates[std::size_t(slot)] = GeneratedTemplate(std::uint32_t(n), slot);
        list.users.append(user);
    }
    // With no generated users, the configured counts stay in force until a write.
    list.kept = generation.count > 0;
}

RecordCounts CountUsers(const SimUserList& list) {
    RecordCounts counts;
    counts.users = std::uint32_t(list.users.size());
    for (const SimUser& user : list.users) {
        for (const QByteArray& fingerprint : user.templates)
            counts.fingerprints += fingerprint.isEmpty() ? 0 : 1;
        // A 0xFF byte at the password or card position means the user has none; at() requires
        // records of at least 9 bytes.
        counts.passwords += user.record.at(kPasswordOffset) == kNone ? 0 : 1;
        counts.cards += user.record.at(kCardOffset) == kNone ? 0 : 1;
    }
    return counts;
}

} // namespace tavrel::sim
