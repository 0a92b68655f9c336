#include "SimSettings.h"

namespace tavrel::sim {

namespace {
constexpr int kMacSerialOffset = 11; // the last three MAC bytes carry the serial number
}

void SimSettings::setMacFor(std::uint32_t serial) {
    for (int i = 0; i < 3; ++i)
        network[kMacSerialOffset + i] = static_cast<char>(serial >> (16 - 8 * i));
}

} // namespace tavrel::sim
