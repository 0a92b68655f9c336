#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavrel::settings {

inline constexpr int kBellSlotCount = 30;
// Bit 0 Sunday, bit 1 Monday ... bit 6 Saturday.
inline constexpr std::uint8_t kMondayToFriday = 0x3E;

// One ring: a time of day "HH:MM" on the weekdays of the mask.
struct BellEntry {
    QString time;
    int weekdays = 0;
    friend bool operator==(const BellEntry&, const BellEntry&) = default;
};

// What one slot write carries; slots are numbered 1 to 30.
struct BellSlot {
    int slot = 0;
    BellEntry entry;
    friend bool operator==(const BellSlot&, const BellSlot&) = default;
};

enum class BellRefusal { Slot, Time, Weekdays };

// The 4 data bytes of a slot write. Times beyond 23:59, a mask with bit 7 set and slots
// outside 1 to 30 are refused: the terminal would ring at no time anybody chose.
std::variant<QByteArray, BellRefusal> EncodeBellSlot(const BellSlot& slot);
// What the terminal makes of a slot write; nothing for one it would refuse.
std::optional<BellSlot> DecodeBellSlot(QByteArrayView data);

// The slots a schedule takes: one per entry, then empty ones (00:00, mask 0) up to and
// including `previousEnd`, the first slot after the previous schedule (31 when it filled all
// 30), so that whatever the old schedule left beyond the new one's end stops ringing. At
// most 30 slots.
std::vector<BellSlot> BellSlotsToWrite(const std::vector<BellEntry>& entries, int previousEnd);

} // namespace tavrel::settings
