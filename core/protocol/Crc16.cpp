/*
 * Computes the frame checksum byte by byte through a 256-entry table built at compile time from
 * the reflected polynomial, using one table look-up and one shift per input byte.
 */
#include "Crc16.h"

#include <array>

namespace tavrel::protocol {
namespace {

constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) ? (crc >> 1) ^ 0x8408U : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kTable = makeTable();
// Pins a few entries so that any change to the generator fails the build.
static_assert(kTable[1] == 0x1189 && kTable[2] == 0x2312 && kTable[255] == 0x0F78);

} // namespace

std::uint16_t Crc16(const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>(kTable[(data[i] ^ crc) & 0xFFU] ^ (crc >> 8));
    return crc;
}

} // namespace tavrel::protocol
