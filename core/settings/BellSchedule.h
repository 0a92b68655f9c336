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

// The weekdays of a mask by name, Monday first, in the active language: "一二三四五" in the
// built-in texts; with a language whose "WeekdayRange" is set, three or more days in a row
// as a range and the rest listed ("Mon–Fri", "Mon, Wed, Fri–Sun"). Empty for no day.
QString WeekdayNames(int weekdays);

// What an empty slot is written with: 00:00 on no weekday.
BellEntry EmptyBellEntry();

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

// One slot changed in the saved schedule, which is a list without gaps (its first empty slot
// ends it): the list afterwards and the slots to send, so that a terminal that held the old
// list holds the new one.
struct BellSlotChange {
    std::vector<BellEntry> entries;
    std::vector<BellSlot> toSend;
};
// `entry` empty, or with no weekday, empties the slot. As in the schedule dialog, a time takes
// a slot within the list or the one right after it (nothing for a slot further on), and
// emptying a slot within the list deletes its time: the later times move up one slot and the
// list's old last slot is emptied. Emptying a slot beyond the list sends just that slot.
std::optional<BellSlotChange> ChangeBellSlot(const std::vector<BellEntry>& saved, int slot,
                                             const std::optional<BellEntry>& entry);

} // namespace tavrel::settings
