/*
 * Handles reading and writing users, fingerprint templates, and deleting users. Each of the two
 * user formats has its own read and write command codes. All four codes share readUsers and
 * writeUsers, which answer unsupported unless the code belongs to the format that UserFormatOf
 * gives for this terminal. A template write also sets userList.kept.
 */
#include "CommandTable.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/CommandCodes.h"

namespace tavrel::sim {
namespace {

using personnel::UserFormat;

// The user commands of the other format are unknown to a terminal.
bool SpeaksFormatOf(const SimTerminalState& state, std::uint8_t command) {
    const UserFormat format = UserFormatOf(state);
    // A request that carries the other format's code matches neither and is answered like an
    // unknown command.
    return command == personnel::ReadUsersCommand(format) ||
           command == personnel::WriteUsersCommand(format);
}

HandlerResult readUsers(SimTerminalState& state, const protocol::Request& request) {
    if (!SpeaksFormatOf(state, request.command))
        return {kStatusUnsupported, {}};
    if (request.data.size() < 2)
        return {kStatusRefused, {}};
    const auto block =
        ReadUserBlock(state, std::uint8_t(request.data[0]), std::uint8_t(request.data[1]));
    if (!block)
        return {kStatusRefused, {}};
    return {kStatusSuccess, personnel::EncodeUserBlock(*block)};
}

HandlerResult writeUsers(SimTerminalState& state, const protocol::Request& request) {
    if (!SpeaksFormatOf(state, request.command))
        return {kStatusUnsupported, {}};
    const UserFormat format = UserFormatOf(state);
    const auto records = personnel::SplitUserBlock(format, request.data);
    // Byte 0 is the record count, and the length must be exactly that many records of this format
    // after it: with 40-byte records, a count of 2 needs 81 bytes.
    const qsizetype count = request.data.isEmpty() ? 0 : std::uint8_t(request.data[0]);
    if (count < 1 || count > personnel::kMaxUsersPerBlock ||
        request.data.size() != 1 + count * personnel::UserRecordSize(format))
        return {kStatusRefused, {}};
    const std::uint16_t stored = StoreUsers(state, records);
    // stored has one bit per record, in order; with count 3, all kept is 0b111 = (1 << 3) - 1. No
    // bits set is a refusal, and any other mask goes back with kStatusPartlyStored.
    if (stored == (1u << count) - 1)
        return {kStatusSuccess, {}};
    if (stored == 0)
        return {kStatusRefused, {}};
    return {kStatusPartlyStored, personnel::EncodeStoredMask(stored)};
}

// Slot 1 or 2 after the number; nothing for any other byte.
std::optional<int> SlotIndex(const QByteArray& data) {
    // The slot byte follows the personnel number; a request too short to reach it reads as slot 0,
    // which is refused.
    const int slot = data.size() > personnel::kPersonnelNumberSize
                         ? std::uint8_t(data[personnel::kPersonnelNumberSize])
                         : 0;
    return slot == 1 || slot == 2 ? std::optional(slot - 1) : std::nullopt;
}

HandlerResult readTemplate(SimTerminalState& state, const protocol::Request& request) {
    const auto slot = SlotIndex(request.data);
    if (!slot)
        return {kStatusRefused, {}};
    const SimUser* user = FindUser(state, personnel::DecodePersonnelNumber(request.data));
    // A missing user and an empty slot get the same answer, kStatusNoTemplate.
    if (!user || user->templates[std::size_t(*slot)].isEmpty())
        return {kStatusNoTemplate, {}};
    return {kStatusSuccess, user->templates[std::size_t(*slot)]};
}

HandlerResult writeTemplate(SimTerminalState& state, const protocol::Request& request) {
    const auto write = personnel::DecodeTemplateWriteRequest(request.data);
    const auto slot = SlotIndex(request.data);
    // The user is looked up only when the request decodes; an undecodable request and an unknown
    // number are both refused.
    SimUser* user = write ? FindUser(state, write->number) : nullptr;
    if (!slot || !user)
        return {kStatusRefused, {}};
    user->templates[std::size_t(*slot)] = write->templateBytes;
    state.userList.kept = true;
    return {};
}

HandlerResult deleteUser(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() < personnel::kPersonnelNumberSize)
        return {kStatusRefused, {}};
    return {DeleteUser(state, personnel::DecodePersonnelNumber(request.data)) ? kStatusSuccess
                                                                              : kStatusRefused,
            {}};
}

} // namespace

void AddUserCommands(CommandTable& table) {
    table.add(protocol::Command::ReadUsers27, readUsers);
    table.add(protocol::Command::ReadUsers30, readUsers);
    table.add(protocol::Command::WriteUsers27, writeUsers);
    table.add(protocol::Command::WriteUsers30, writeUsers);
    table.add(protocol::Command::ReadTemplate, readTemplate);
    table.add(protocol::Command::WriteTemplate, writeTemplate);
    table.add(protocol::Command::DeleteUser, deleteUser);
}

} // namespace tavrel::sim
