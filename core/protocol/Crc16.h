#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel::protocol {

// CRC-16/MCRF4XX: reflected polynomial 0x8408, initial value 0xFFFF, no final XOR.
// Check value over "123456789" is 0x6F91. Frames carry it low byte first.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t count);

} // namespace tavrel::protocol
