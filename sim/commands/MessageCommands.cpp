/*
 * Keeps the terminal's message slots in state.settings.messages, each either empty or the raw
 * bytes of one message. Reads and deletes use the slot number in the request's first byte. Adds
 * take the first free slot, and a delete clears one slot, or every slot when given
 * kAllMessageSlots.
 */
#include "CommandTable.h"
#include "protocol/CommandCodes.h"

namespace tavrel::sim {
namespace {

using namespace tavrel::settings;

HandlerResult refused() {
    return {kStatusRefused, {}};
}

// An empty request yields no slot, and both callers refuse that.
std::optional<int> slotOf(const protocol::Request& request) {
    if (request.data.isEmpty())
        return std::nullopt;
    return int(static_cast<std::uint8_t>(request.data[0]));
}

HandlerResult readIndex(SimTerminalState& state, const protocol::Request&) {
    std::vector<MessageSlot> used;
    for (int k = 0; k < kMessageSlotCount; ++k) {
        const auto& stored = state.settings.messages[size_t(k)];
        // A stored slot whose bytes do not decode is left out of the index; it does not fail the
        // whole reply.
        if (const auto message = stored ? DecodeMessage(*stored) : std::nullopt)
            used.push_back({k, *message});
    }
    return {kStatusSuccess, EncodeMessageIndex(used)};
}

HandlerResult readMessage(SimTerminalState& state, const protocol::Request& request) {
    const auto slot = slotOf(request);
    if (!slot || *slot >= kMessageSlotCount || !state.settings.messages[size_t(*slot)])
        return refused();
    return {kStatusSuccess, *state.settings.messages[size_t(*slot)]};
}

// The terminal takes the first free slot; a full terminal refuses.
HandlerResult addMessage(SimTerminalState& state, const protocol::Request& request) {
    const auto message = DecodeMessage(request.data);
    if (!message || message->person > kMaxMessagePerson)
        return refused();
    for (auto& slot : state.settings.messages) {
        if (!slot) {
            // Only the first kMessageSize bytes are kept, so any bytes after the message are
            // dropped.
            slot = request.data.first(kMessageSize);
            return {};
        }
    }
    return refused();
}

HandlerResult deleteMessage(SimTerminalState& state, const protocol::Request& request) {
    const auto slot = slotOf(request);
    // Comparing an empty optional with kAllMessageSlots gives false, so a request with no slot
    // falls through to the refusal.
    if (slot == kAllMessageSlots)
        state.settings.messages.fill(std::nullopt);
    else if (slot && *slot < kMessageSlotCount)
        state.settings.messages[size_t(*slot)].reset();
    else
        return refused();
    return {};
}

} // namespace

void AddMessageCommands(CommandTable& table) {
    table.add(protocol::Command::ReadMessageIndex, readIndex);
    table.add(protocol::Command::ReadMessage, readMessage);
    table.add(protocol::Command::AddMessage, addMessage);
    table.add(protocol::Command::DeleteMessage, deleteMessage);
}

} // namespace tavrel::sim
