/*
 * Packs door time zones and door groups into the data bytes of a terminal write and reads such
 * bytes back, with the same number and time checks in both directions.
 */
#include "DoorAccess.h"

namespace tavrel::settings {
namespace {

// 29 bytes for a zone (its number, then four bytes per day) and 5 for a group.
constexpr int kZonePayloadSize = 1 + 4 * kDaysPerWeek;
constexpr int kGroupPayloadSize = 1 + kZonesPerGroup;

bool ValidZone(int zone) {
    return zone >= 1 && zone <= kDoorTimeZoneCount;
}

bool ValidGroup(int group) {
    return group >= kFirstDoorGroup && group <= kLastDoorGroup;
}

int ByteAt(QByteArrayView bytes, int offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

void AppendTime(QByteArray& data, QTime time) {
    data.append(static_cast<char>(time.hour()));
    data.append(static_cast<char>(time.minute()));
}

} // namespace

std::variant<QByteArray, DoorRefusal> EncodeDoorTimeZone(const DoorTimeZone& zone) {
    if (!ValidZone(zone.zone))
        return DoorRefusal::ZoneNumber;
    QByteArray data(1, static_cast<char>(zone.zone));
    // Each day adds its start hour and minute, then its end hour and minute; seconds are dropped.
    for (const DaySpan& day : zone.days) {
        if (!day.start.isValid() || !day.end.isValid())
            return DoorRefusal::Time;
        AppendTime(data, day.start);
        AppendTime(data, day.end);
    }
    return data;
}

std::variant<QByteArray, DoorRefusal> EncodeDoorGroup(const DoorGroup& group) {
    if (!ValidGroup(group.group))
        return DoorRefusal::GroupNumber;
    QByteArray data(1, static_cast<char>(group.group));
    for (const int zone : group.zones) {
        // 0 marks an unused position in the group and passes through unchanged.
        if (zone != 0 && !ValidZone(zone))
            return DoorRefusal::ZoneNumber;
        data.append(static_cast<char>(zone));
    }
    return data;
}

std::optional<DoorTimeZone> DecodeDoorTimeZone(QByteArrayView data) {
    // Bytes past the payload size are ignored, and a short payload or a zone outside 1 to 32 gives
    // nothing.
    if (data.size() < kZonePayloadSize || !ValidZone(ByteAt(data, 0)))
        return std::nullopt;
    DoorTimeZone zone;
    zone.zone = ByteAt(data, 0);
    for (int d = 0; d < kDaysPerWeek; ++d) {
        const int at = 1 + 4 * d;
        const QTime start(ByteAt(data, at), ByteAt(data, at + 1));
        const QTime end(ByteAt(data, at + 2), ByteAt(data, at + 3));
        // An hour byte of 24 or more, or a minute of 60 or more, makes an invalid QTime and
        // rejects the whole zone.
        if (!start.isValid() || !end.isValid())
            return std::nullopt;
        zone.days[size_t(d)] = {start, end};
    }
    return zone;
}

std::optional<DoorGroup> DecodeDoorGroup(QByteArrayView data) {
    if (data.size() < kGroupPayloadSize || !ValidGroup(ByteAt(data, 0)))
        return std::nullopt;
    DoorGroup group;
    group.group = ByteAt(data, 0);
    for (int k = 0; k < kZonesPerGroup; ++k) {
        const int zone = ByteAt(data, 1 + k);
        if (zone != 0 && !ValidZone(zone))
            return std::nullopt;
        group.zones[size_t(k)] = zone;
    }
    return group;
}

} // namespace tavrel::settings
