/*
 * Names the one-byte command codes of the terminal protocol and derives a reply's code from its
 * command by setting bit 7. For several reads and writes of the same data, the two commands sit on
 * neighbouring codes with the read on the even one, as ReadTemplate 0x44 and WriteTemplate 0x45 or
 * ReadUsers30 0x72 and WriteUsers30 0x73.
 */
#pragma once

#include <cstdint>

namespace tavrel::protocol {

// Every command the program sends to a terminal. A reply carries the command code with
// bit 7 set; kInterimReply is the terminal's "still working" reply, never an answer.
namespace Command {
inline constexpr std::uint8_t ReadTerminalInfo = 0x30;
inline constexpr std::uint8_t WriteParameterBlock1 = 0x31;
inline constexpr std::uint8_t ReadParameterBlock2 = 0x32;
inline constexpr std::uint8_t WriteParameterBlock2 = 0x33;
inline constexpr std::uint8_t ProbePort = 0x38;
inline constexpr std::uint8_t SetClock = 0x39;
inline constexpr std::uint8_t ReadNetworkParameters = 0x3A;
inline constexpr std::uint8_t WriteNetworkParameters = 0x3B;
inline constexpr std::uint8_t ReadRecordCounts = 0x3C;
inline constexpr std::uint8_t ClearAdministrators = 0x3D;
inline constexpr std::uint8_t ReadRecords = 0x40;
inline constexpr std::uint8_t WriteRecord = 0x41;
inline constexpr std::uint8_t ReadUsers27 = 0x42;
inline constexpr std::uint8_t WriteUsers27 = 0x43;
inline constexpr std::uint8_t ReadTemplate = 0x44;
inline constexpr std::uint8_t WriteTemplate = 0x45;
inline constexpr std::uint8_t ReadModel = 0x48;
inline constexpr std::uint8_t DeleteUser = 0x4C;
inline constexpr std::uint8_t ClearOrMarkRecords = 0x4E;
inline constexpr std::uint8_t InitialiseTerminal = 0x4F;
inline constexpr std::uint8_t WriteDoorTimeZone = 0x51;
inline constexpr std::uint8_t WriteGroup = 0x53;
inline constexpr std::uint8_t WriteBellTime = 0x55;
inline constexpr std::uint8_t ReadMessage = 0x56;
inline constexpr std::uint8_t AddMessage = 0x57;
// This is the one command whose frames get the 562-byte buffers in BufferSizeFor; every other
// command gets 512.
inline constexpr std::uint8_t ReadMessageIndex = 0x58;
inline constexpr std::uint8_t DeleteMessage = 0x59;
inline constexpr std::uint8_t OpenDoor = 0x5E;
inline constexpr std::uint8_t ReadStatusList = 0x70;
inline constexpr std::uint8_t WriteStatusList = 0x71;
inline constexpr std::uint8_t ReadUsers30 = 0x72;
inline constexpr std::uint8_t WriteUsers30 = 0x73;
} // namespace Command

inline constexpr std::uint8_t kReplyBit = 0x80;
// 0xDF is 0x5F with bit 7 set, and no command here uses 0x5F, so an interim reply never looks like
// the answer to a listed command.
inline constexpr std::uint8_t kInterimReply = 0xDF;

// This is an OR rather than an addition, so SetClock 0x39 gives 0xB9, and a code that already has
// bit 7 set comes back unchanged.
constexpr std::uint8_t ReplyCodeFor(std::uint8_t command) {
    return static_cast<std::uint8_t>(command | kReplyBit);
}

} // namespace tavrel::protocol
