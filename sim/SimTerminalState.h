#pragma once

#include "SimSettings.h"
#include "SimUsers.h"
#include "protocol/AttendanceRecordPayload.h"
#include "protocol/Frame.h"
#include "protocol/RecordTime.h"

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
// The record memory of a large terminal. A full terminal takes no further records until it
// is cleared, rather than overwriting old ones, so that positions in the list stay valid
// for a download that is under way.
inline constexpr qsizetype kMaxStoredRecords = 100000;

// The four counts a terminal reports besides its record counts: the configured numbers until
// users are written to the terminal (SimUserList::kept), then those of its user list. The
// record counts come from the record list itself.
struct RecordCounts {
    std::uint32_t users = 0;
    std::uint32_t fingerprints = 0;
    std::uint32_t passwords = 0;
    std::uint32_t cards = 0;

    friend bool operator==(const RecordCounts&, const RecordCounts&) = default;
};

// One stored attendance record and its mark: new until the program reports it collected.
struct SimRecord {
    protocol::AttendanceRecord record;
    bool isNew = true;

    friend bool operator==(const SimRecord&, const SimRecord&) = default;
};

// Where the block-wise record read stands. Positions are indices into the record list, which
// only ever grows at its end or is emptied, so they stay valid between blocks.
struct RecordReadCursor {
    // False until a first block has been asked for, and again after the records are cleared.
    bool active = false;
    // Whether the read started at the new records and so skips records already read.
    bool newOnly = false;
    // List positions of the last block: where its search began and one past its last record.
    qsizetype blockStart = 0;
    qsizetype blockEnd = 0;

    friend bool operator==(const RecordReadCursor&, const RecordReadCursor&) = default;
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
    // Oldest first.
    QList<SimRecord> records;
    RecordReadCursor recordCursor;
    SimUserList userList;
    SimSettings settings;

    int initialisations = 0;
    int doorOpenings = 0;
    int administratorClearings = 0;

    // Requests addressed to this terminal, oldest first, whether answered or not.
    QList<protocol::Request> receivedCommands;

    QDateTime clock() const;
    // How the firmware stores record times, decided by the firmware version text.
    protocol::RecordTimeEncoding recordTimeEncoding() const;
    void setClock(const QDateTime& terminalTime);

    // What initialising a terminal wipes.
    void eraseStoredData();

    void logCommand(const protocol::Request& request);
};

} // namespace tavrel::sim
