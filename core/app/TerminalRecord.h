#pragma once

#include <QString>

namespace tavrel::app {

// `Linkmode` values of `FingerClient`, the same numbers the link uses.
inline constexpr int kLinkModeUsb = 0;
inline constexpr int kLinkModeNetwork = 1;
inline constexpr int kLinkModeRs485 = 2;

// `Baudrate` as the registry writes it: a code, shown in the list only.
inline constexpr char kUsbBaudrateCode[] = "5";
inline constexpr char kRs485BaudrateCode[] = "1";
inline constexpr int kRegistryMachineType = 103;
inline constexpr int kFloorCount = 5;

// `RecStatus`: how record storage treats the status a terminal reports.
inline constexpr int kRecStatusAsReported = 0;
inline constexpr int kRecStatusOnDuty = 1;
inline constexpr int kRecStatusOffDuty = 2;

// One `FingerClient` row.
struct TerminalRecord {
    QString clientNumber; // `ClientNumber`: the administrator's number, decimal text
    QString clientid;     // `Clientid`: the serial number, decimal text
    QString clientName;
    int linkMode = kLinkModeUsb;
    QString ipAddress; // network: the address; RS485: the COM port number
    QString baudrate;
    int recStatus = kRecStatusAsReported;
    int floorId = 0; // 0..4, shown as groups 1..5
    int machineType = kRegistryMachineType;

    friend bool operator==(const TerminalRecord&, const TerminalRecord&) = default;
};

} // namespace tavrel::app
