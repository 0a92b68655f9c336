#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace tavrel::sim {

// Gaps used when a plan asks for interim replies or noise but names no gap of its own.
inline constexpr int kDefaultInterimGapMs = 100;
inline constexpr int kDefaultNoiseGapMs = 20;
inline constexpr int kDefaultShortCountBy = 5;

// How a terminal misbehaves on the wire. Every reply goes through the plan in this order:
// wait delayMs, send interimReplies interim frames (each followed by interimGapMs), send the
// noise bytes as a write of their own (followed by noiseGapMs), then the reply itself, in
// pieces of pieceSize bytes with pieceGapMs between them (pieceSize 0 = one write).
struct FaultPlan {
    bool badCrc = false;
    int interimReplies = 0;
    int interimGapMs = kDefaultInterimGapMs;
    // After the interim replies, one more every interimGapMs and never the answer, as a
    // terminal stuck at its work, until the next request it hears.
    bool endlessInterimReplies = false;
    QByteArray noise;
    int noiseGapMs = kDefaultNoiseGapMs;
    int delayMs = 0;
    int pieceSize = 0;
    int pieceGapMs = 0;
    // The request is heard (it shows in the command log) but neither carried out nor answered.
    bool silent = false;
    // Like silent, but a TCP terminal closes the connection after delayMs. A pseudo-terminal
    // has no connection to close, so there it is the same as silent.
    bool dropConnection = false;
    // Answer requests addressed to this id instead of the terminal's own serial number, as a
    // terminal whose serial number was mistyped in the registry would.
    std::optional<std::uint32_t> answerToSerial;
    // Refuse every command with this status (not 0) instead of carrying it out, as a
    // terminal does with a command it cannot take.
    std::optional<std::uint8_t> refuseStatus;
    // Refuse this one command with status 1 and carry out every other, as a terminal does
    // with a write whose values it does not take: the second of two writes can fail alone.
    std::optional<std::uint8_t> refusedCommand;

    // Faults of the record read (0x40) alone, for the program's block repetition. The first
    // recordReadsBeforeFault requests are answered normally; after them the next
    // badCrcRecordReads replies carry a bad CRC (the block is still read, so asking for it
    // again gets it whole), and after those the next silentRecordReads requests are heard but
    // neither carried out nor answered. Each counter goes down as it is used, so a test can
    // let block 1 through, damage block 2 three times and let its fourth try succeed.
    int recordReadsBeforeFault = 0;
    int badCrcRecordReads = 0;
    int silentRecordReads = 0;
    // After those, the next shortCountRecordReads replies carry every record of the block but
    // a count byte shortCountBy lower (not below 0), as a terminal with that firmware fault
    // sends them.
    int shortCountRecordReads = 0;
    int shortCountBy = kDefaultShortCountBy;

    // The same faults for the user read (0x42 / 0x72), for the program's repetition of a user
    // block: userReadsBeforeFault answered, then badCrcUserReads damaged, then
    // silentUserReads unanswered.
    int userReadsBeforeFault = 0;
    int badCrcUserReads = 0;
    int silentUserReads = 0;

    // Refusals (status 1) of the user and template commands, each counted off as it is used:
    // the next refusedUserWrites user writes (0x43 / 0x73) fail as a whole batch, the next
    // refusedTemplateReads template reads (0x44) and refusedTemplateWrites template writes
    // (0x45) fail. Nothing of a refused command is carried out.
    int refusedUserWrites = 0;
    int refusedTemplateReads = 0;
    int refusedTemplateWrites = 0;

    // How long the terminal takes to answer a record read, on top of delayMs: a real terminal
    // needs tens of milliseconds to gather a block, which a download over loopback hides.
    int recordReadDelayMs = 0;
    // After those, the next lateRecordReads requests get an interim reply at once and their
    // real reply lateReplyMs after it, as a terminal that takes longer than the program waits.
    int lateRecordReads = 0;
    int lateReplyMs = 0;

    friend bool operator==(const FaultPlan&, const FaultPlan&) = default;
};

} // namespace tavrel::sim
