#include "BellSchedule.h"

#include <QTime>

namespace tavrel::settings {

BellEntry EmptyBellEntry() {
    return {QStringLiteral("00:00"), 0};
}

std::variant<QByteArray, BellRefusal> EncodeBellSlot(const BellSlot& slot) {
    if (slot.slot < 1 || slot.slot > kBellSlotCount)
        return BellRefusal::Slot;
    const QTime time = QTime::fromString(slot.entry.time, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return BellRefusal::Time;
    if (slot.entry.weekdays < 0 || slot.entry.weekdays > 0x7F)
        return BellRefusal::Weekdays;
    QByteArray data;
    data.append(static_cast<char>(slot.slot));
    data.append(static_cast<char>(time.hour()));
    data.append(static_cast<char>(time.minute()));
    data.append(static_cast<char>(slot.entry.weekdays));
    return data;
}

std::optional<BellSlot> DecodeBellSlot(QByteArrayView data) {
    if (data.size() < 4)
        return std::nullopt;
    const auto byte = [&data](int i) { return int(static_cast<std::uint8_t>(data[i])); };
    const QTime time(byte(1), byte(2));
    BellSlot slot{byte(0), {time.toString(QStringLiteral("HH:mm")), byte(3)}};
    if (!time.isValid() || std::holds_alternative<BellRefusal>(EncodeBellSlot(slot)))
        return std::nullopt;
    return slot;
}

std::vector<BellSlot> BellSlotsToWrite(const std::vector<BellEntry>& entries, int previousEnd) {
    std::vector<BellSlot> written;
    for (int slot = 1; slot <= kBellSlotCount; ++slot) {
        if (size_t(slot) <= entries.size())
            written.push_back({slot, entries[size_t(slot - 1)]});
        else if (slot <= previousEnd)
            written.push_back({slot, EmptyBellEntry()});
        else
            break;
    }
    return written;
}

std::optional<BellSlotChange> ChangeBellSlot(const std::vector<BellEntry>& saved, int slot,
                                             const std::optional<BellEntry>& entry) {
    if (slot < 1 || slot > kBellSlotCount)
        return std::nullopt;
    const std::size_t index = std::size_t(slot - 1);
    BellSlotChange change{saved, {}};
    if (entry && entry->weekdays != 0) {
        if (index > saved.size())
            return std::nullopt;
        if (index == saved.size())
            change.entries.push_back(*entry);
        else
            change.entries[index] = *entry;
        change.toSend.push_back({slot, *entry});
        return change;
    }
    if (index >= saved.size()) {
        change.toSend.push_back({slot, EmptyBellEntry()});
        return change;
    }
    change.entries.erase(change.entries.begin() + std::ptrdiff_t(index));
    for (const BellSlot& written : BellSlotsToWrite(change.entries, int(saved.size()))) {
        if (written.slot >= slot)
            change.toSend.push_back(written);
    }
    return change;
}

} // namespace tavrel::settings
