#pragma once

#include "protocol/Frame.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

namespace tavrel::sim {

inline constexpr int kModelNameSize = 8;
inline constexpr int kFirmwareVersionSize = 8;
inline constexpr int kParameterBlock1Size = 8;
// Counts travel as 24-bit numbers.
inline constexpr std::uint32_t kMaxCount = 0xFFFFFF;
// A long demo session must not grow without bound; the oldest entries go first.
inline constexpr int kMaxLoggedCommands = 10000;

// The six counts a terminal reports. They are plain numbers until the terminal keeps real
// user and record lists; then they will be derived from those lists.
struct RecordCounts {
    std::uint32_t users = 0;
    std::uint32_t fingerprints = 0;
    std::uint32_t passwords = 0;
    std::uint32_t cards = 0;
    std::uint32_t allRecords = 0;
    std::uint32_t newRecords = 0;

    friend bool operator==(const RecordCounts&, const RecordCounts&) = default;
};

// Everything a simulated terminal remembers. Handlers change it; tests read copies of it.
struct SimTerminalState {
    std::uint32_t serial = 0;
    QString model;
    QString firmware;
    QByteArray parameterBlock1 = QByteArray(kParameterBlock1Size, '\0');
    // The terminal's clock runs with the PC's, shifted by what the last clock command set.
    qint64 clockOffsetMs = 0;
    RecordCounts counts;

    int initialisations = 0;
    int doorOpenings = 0;
    int administratorClearings = 0;

    // Requests addressed to this terminal, oldest first, whether answered or not.
    QList<protocol::Request> receivedCommands;

    QDateTime clock() const;
    void setClock(const QDateTime& terminalTime);

    // What initialising a terminal wipes.
    void eraseStoredData();

    void logCommand(const protocol::Request& request);
};

} // namespace tavrel::sim
