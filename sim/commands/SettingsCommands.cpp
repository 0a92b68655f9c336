/*
 * Reads and writes the terminal's settings in the state: parameter blocks, network block, bells,
 * door zones and groups, and the status list. Parameter block writes merge byte by byte, where
 * 0xFF keeps the stored byte. The network write replaces everything except the MAC. The other
 * writes store only what the settings decoders accept.
 */
#include "CommandTable.h"
#include "protocol/CommandCodes.h"
#include "settings/NetworkBlock.h"
#include "settings/TerminalParameters.h"

namespace tavrel::sim {
namespace {

using namespace tavrel::settings;

constexpr char kKeep = '\xFF';
constexpr int kMacOffset = 8;
constexpr int kMacSize = 6;
constexpr int kRecordAlarmOffset = 8;
constexpr int kRecordAlarmSize = 3;

HandlerResult refused() {
    return {kStatusRefused, {}};
}

// A field sent as 0xFF leaves the terminal's value as it was; so does a record alarm of
// three 0xFF bytes.
void applyFields(QByteArray& kept, QByteArrayView sent, int first, int end) {
    for (int i = first; i < end; ++i) {
        // Byte by byte over [first, end): stored 01 02 03 merged with sent 09 FF 07 becomes 09 02
        // 07.
        if (sent[i] != kKeep)
            kept[i] = sent[i];
    }
}

HandlerResult writeBlock1(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() < kParameterBlock1Size)
        return refused();
    state.parameterBlock1.replace(0, 3, request.data.first(3)); // the password, always
    // From byte 3 up to kParameterBlock1Size the 0xFF rule applies; any request bytes beyond that
    // are ignored.
    applyFields(state.parameterBlock1, request.data, 3, kParameterBlock1Size);
    return {};
}

HandlerResult readBlock2(SimTerminalState& state, const protocol::Request&) {
    return {kStatusSuccess, state.settings.parameterBlock2};
}

HandlerResult writeBlock2(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() < kParameterBlock2Size)
        return refused();
    QByteArray& kept = state.settings.parameterBlock2;
    applyFields(kept, request.data, 0, kRecordAlarmOffset);
    // The three alarm bytes form one field: FF FF FF keeps the stored alarm, but any other value,
    // even FF 00 FF, replaces all three bytes, so a lone 0xFF here is stored as sent.
    const QByteArray alarm = request.data.mid(kRecordAlarmOffset, kRecordAlarmSize);
    if (alarm != QByteArray(kRecordAlarmSize, kKeep))
        kept.replace(kRecordAlarmOffset, kRecordAlarmSize, alarm);
    applyFields(kept, request.data, kRecordAlarmOffset + kRecordAlarmSize, kParameterBlock2Size);
    return {};
}

HandlerResult readNetwork(SimTerminalState& state, const protocol::Request&) {
    return {kStatusSuccess, state.settings.network};
}

HandlerResult writeNetwork(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() < kNetworkBlockSize)
        return refused();
    QByteArray block = request.data.first(kNetworkBlockSize);
    // Bytes 8..13 always keep the terminal's own MAC: whatever the request sends there is
    // overwritten with the stored MAC before the block is kept.
    block.replace(kMacOffset, kMacSize, state.settings.network.mid(kMacOffset, kMacSize));
    state.settings.network = block;
    return {};
}

HandlerResult writeBell(SimTerminalState& state, const protocol::Request& request) {
    const auto slot = DecodeBellSlot(request.data);
    if (!slot)
        return refused();
    // Slot numbers are one-based here, so slot 1 is stored in bells[0].
    state.settings.bells[size_t(slot->slot - 1)] = slot->entry;
    return {};
}

HandlerResult writeDoorZone(SimTerminalState& state, const protocol::Request& request) {
    const auto zone = DecodeDoorTimeZone(request.data);
    if (!zone)
        return refused();
    // Writing a zone number again replaces what was stored under it; door groups work the same
    // way.
    state.settings.doorZones[zone->zone] = *zone;
    return {};
}

HandlerResult writeDoorGroup(SimTerminalState& state, const protocol::Request& request) {
    const auto group = DecodeDoorGroup(request.data);
    if (!group)
        return refused();
    state.settings.doorGroups[group->group] = *group;
    return {};
}

HandlerResult readStatusList(SimTerminalState& state, const protocol::Request&) {
    return {kStatusSuccess, state.settings.statusList};
}

HandlerResult writeStatusList(SimTerminalState& state, const protocol::Request& request) {
    if (!DecodeStatusList(request.data))
        return refused();
    // Once the list decodes, only its first kStatusListSize bytes are stored.
    state.settings.statusList = request.data.first(kStatusListSize);
    return {};
}

} // namespace

void AddSettingsCommands(CommandTable& table) {
    using namespace protocol::Command;
    table.add(WriteParameterBlock1, writeBlock1);
    table.add(ReadParameterBlock2, readBlock2);
    table.add(WriteParameterBlock2, writeBlock2);
    table.add(ReadNetworkParameters, readNetwork);
    table.add(WriteNetworkParameters, writeNetwork);
    table.add(WriteBellTime, writeBell);
    table.add(WriteDoorTimeZone, writeDoorZone);
    table.add(WriteGroup, writeDoorGroup);
    table.add(ReadStatusList, readStatusList);
    table.add(WriteStatusList, writeStatusList);
}

} // namespace tavrel::sim
