#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <cstdint>

namespace tavrel::sim {

inline constexpr int kDefaultGenerationStepSeconds = 60;
inline constexpr std::uint64_t kDefaultGeneratedUser = 1;

// Records a terminal makes up by itself: some at start, and, while it runs, one every
// intervalMs stamped with the terminal's clock, as if people were clocking in.
struct RecordGeneration {
    int atStart = 0;
    // The oldest of the records made at start that count as already collected.
    int readAtStart = 0;
    // Taken in turn, one per record.
    QList<std::uint64_t> users{kDefaultGeneratedUser};
    QDateTime startTime{QDate(2024, 3, 5), QTime(8, 0)};
    int stepSeconds = kDefaultGenerationStepSeconds;
    // 0 = none while running.
    int intervalMs = 0;

    friend bool operator==(const RecordGeneration&, const RecordGeneration&) = default;
};

} // namespace tavrel::sim
