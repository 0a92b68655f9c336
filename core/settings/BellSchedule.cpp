/*
 * Converts bell schedules between their saved list form, the slot writes sent to a terminal, and
 * display text. EncodeBellSlot and DecodeBellSlot turn one slot into four data bytes and back,
 * with the decoder reusing the encoder's checks. BellSlotsToWrite and ChangeBellSlot work out
 * which slots to send so that a terminal's slots match a gapless list of entries.
 */
#include "BellSchedule.h"

#include "app/ActiveLanguage.h"

#include <QStringList>
#include <QTime>

namespace tavrel::settings {

namespace {

constexpr int kDaysInWeek = 7;
constexpr int kShortestRange = 3;

QString DayText(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("FrmSetRing"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

} // namespace

QString WeekdayNames(int weekdays) {
    // Monday first; the mask counts from Sunday.
    const QStringList names = DayText("WeekdayNames", "一,二,三,四,五,六,日").split(u',');
    const QString range = DayText("WeekdayRange", "");
    const QString separator = range.isEmpty() ? QString() : QStringLiteral(", ");
    // Maps the Monday-first index to the Sunday-first mask bit: day 0 (Monday) reads bit 1 and day
    // 6 (Sunday) reads bit 0. Indexes of 7 and above are never chosen, which ends the run search
    // below.
    const auto chosen = [weekdays](int day) {
        return day < kDaysInWeek && (weekdays >> ((day + 1) % kDaysInWeek) & 1);
    };
    QStringList parts;
    // A translation that does not give exactly seven names yields an empty result instead of
    // indexing past the list.
    for (int day = 0; day < kDaysInWeek && names.size() == kDaysInWeek;) {
        if (!chosen(day)) {
            ++day;
            continue;
        }
        int last = day;
        while (chosen(last + 1))
            ++last;
        // Example: mask 0x3E (Monday to Friday) with a range pattern makes one part from day 0 to
        // day 4, while a run of only two days is listed name by name.
        if (!range.isEmpty() && last - day + 1 >= kShortestRange) {
            parts << QString(range)
                         .replace(QStringLiteral("%s"), names[day])
                         .replace(QStringLiteral("%e"), names[last]);
        } else {
            for (int d = day; d <= last; ++d)
                parts << names[d];
        }
        day = last + 1;
    }
    return parts.join(separator);
}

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
    // Bytes are read unsigned, so values above 127 stay large and are refused rather than turning
    // negative; bytes after the fourth are ignored.
    const auto byte = [&data](int i) { return int(static_cast<std::uint8_t>(data[i])); };
    const QTime time(byte(1), byte(2));
    BellSlot slot{byte(0), {time.toString(QStringLiteral("HH:mm")), byte(3)}};
    // Encoding the decoded slot applies the same slot and mask checks as a write, so decoding
    // succeeds only for what EncodeBellSlot would send.
    if (!time.isValid() || std::holds_alternative<BellRefusal>(EncodeBellSlot(slot)))
        return std::nullopt;
    return slot;
}

std::vector<BellSlot> BellSlotsToWrite(const std::vector<BellEntry>& entries, int previousEnd) {
    std::vector<BellSlot> written;
    for (int slot = 1; slot <= kBellSlotCount; ++slot) {
        // Example: three entries with previousEnd 6 give slots 1 to 3 from the entries and slots 4
        // to 6 empty, and the loop stops at 7.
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
    // Example: five saved entries with slot 2 emptied leave four entries. Passing the old size 5
    // adds an empty slot 5, so slots 2 to 5 are sent and slot 1 is left alone.
    for (const BellSlot& written : BellSlotsToWrite(change.entries, int(saved.size()))) {
        if (written.slot >= slot)
            change.toSend.push_back(written);
    }
    return change;
}

} // namespace tavrel::settings
