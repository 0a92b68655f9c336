#pragma once

#include "UserRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrel::personnel {

inline constexpr int kMaxUsersPerBlock = 12;
inline constexpr int kTemplateSize = 338;
inline constexpr int kTemplateHalfSize = kTemplateSize / 2;
// The status by which a terminal refuses a user or template command.
inline constexpr std::uint8_t kTransferRefused = 1;

// Modes of the user read (0x42 / 0x72).
namespace UserRead {
inline constexpr std::uint8_t NextBlock = 0x00;
inline constexpr std::uint8_t FirstBlock = 0x01;
inline constexpr std::uint8_t SameBlockAgain = 0x10;
} // namespace UserRead

QByteArray EncodeUserReadRequest(std::uint8_t mode, std::uint8_t count);

// A user block as the read answers it and the write sends it: a count byte, then that many
// records. Only whole records are returned, whatever the count byte claims.
std::vector<QByteArrayView> SplitUserBlock(UserFormat format, QByteArrayView data);
std::vector<MemUser> DecodeUserBlock(UserFormat format, QByteArrayView data);
// The write request's data: the count, then the encoded records (1 to 12 of them).
QByteArray EncodeUserBlock(const std::vector<QByteArray>& records);

// What the terminal kept of a written batch.
struct StoredMask {
    enum class Kind { AllStored, BatchFailed, Mask };
    Kind kind = Kind::BatchFailed;
    std::uint16_t mask = 0; // bit k: the k-th record sent was stored

    bool stored(int index) const {
        return kind == Kind::AllStored || (kind == Kind::Mask && (mask >> index & 1) != 0);
    }
};

// The write's reply, once its reply code has been checked: status 1 failed the batch,
// status 0 stored all, any other status took it with the mask the data carry, if any.
StoredMask InterpretUserWriteReply(std::uint8_t status, QByteArrayView data);
// The terminal's side: the reply data of a batch that was partly stored.
QByteArray EncodeStoredMask(std::uint16_t mask);

// Template read (0x44) and delete (0x4C) requests: the number, then the slot (1 or 2) or
// 0xFF.
QByteArray EncodeTemplateReadRequest(std::uint32_t number, std::uint8_t slot);
QByteArray EncodeDeleteUserRequest(std::uint32_t number);

// What a template read brought: a template, "no template here", or a failure.
struct TemplateReply {
    enum class Kind { Template, NoTemplate, Failed };
    Kind kind = Kind::Failed;
    QByteArray templateBytes; // 338 bytes when kind is Template
};
TemplateReply InterpretTemplateReadReply(std::uint8_t status, QByteArrayView data);

// The template write (0x45): number, slot and the 338 template bytes.
struct TemplateWrite {
    std::uint64_t number = 0;
    std::uint8_t slot = 0;
    QByteArray templateBytes;
};
QByteArray EncodeTemplateWriteRequest(std::uint32_t number, std::uint8_t slot,
                                      QByteArrayView templateBytes);
// The terminal's side; nothing unless all 344 bytes are there.
std::optional<TemplateWrite> DecodeTemplateWriteRequest(QByteArrayView data);

} // namespace tavrel::personnel
