#pragma once

#include <QByteArray>
#include <QTime>
#include <array>
#include <optional>
#include <variant>

namespace tavrel::settings {

inline constexpr int kDoorTimeZoneCount = 32;
inline constexpr int kFirstDoorGroup = 2; // group 1 is the terminal's own
inline constexpr int kLastDoorGroup = 16;
inline constexpr int kZonesPerGroup = 4;
inline constexpr int kDaysPerWeek = 7;

// When the door may be opened on one day; seconds do not travel.
struct DaySpan {
    QTime start{0, 0};
    QTime end{0, 0};
    friend bool operator==(const DaySpan&, const DaySpan&) = default;
};

// A door time zone: one span per day, Monday first.
struct DoorTimeZone {
    int zone = 1;
    std::array<DaySpan, kDaysPerWeek> days{};
    friend bool operator==(const DoorTimeZone&, const DoorTimeZone&) = default;
};

// A group of up to four time zones; 0 is no zone.
struct DoorGroup {
    int group = kFirstDoorGroup;
    std::array<int, kZonesPerGroup> zones{};
    friend bool operator==(const DoorGroup&, const DoorGroup&) = default;
};

enum class DoorRefusal { ZoneNumber, GroupNumber, Time };

// 29 data bytes: the zone, then start hour, start minute, end hour, end minute per day.
std::variant<QByteArray, DoorRefusal> EncodeDoorTimeZone(const DoorTimeZone& zone);
// 5 data bytes: the group, then its four zones.
std::variant<QByteArray, DoorRefusal> EncodeDoorGroup(const DoorGroup& group);

// The simulated terminal keeps what it was sent; these read the same bytes back.
std::optional<DoorTimeZone> DecodeDoorTimeZone(QByteArrayView data);
std::optional<DoorGroup> DecodeDoorGroup(QByteArrayView data);

} // namespace tavrel::settings
