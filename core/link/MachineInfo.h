#pragma once

#include <QString>
#include <cstdint>

namespace tavrel::link {

enum class Transport : int {
    Usb = 0,    // a virtual COM port, found by probing at every connect
    Tcp = 1,    // the terminal's IP address, optionally with ":port"
    Serial = 2, // a fixed COM port number, also used for RS485 buses
};

// The terminal being talked to. Operations fill it from the terminal list before connecting;
// the link reads the addressing fields and writes back the port it found in USB mode.
struct TMachineInfo {
    std::int32_t TerminalNo = 0; // registry number, for database rows; never sent in frames
    std::int64_t SerialNo = 0;   // as an unsigned 32-bit number, the id in every frame
    QString Name;
    Transport LinkMode = Transport::Tcp;
    QString Address; // COM port number as decimal text, or host[:port] for TCP
    bool Connected = false;
    bool SecondsTimestamps = false;
    QString Model;
    bool NewRecordsOnly = false;
};

} // namespace tavrel::link
