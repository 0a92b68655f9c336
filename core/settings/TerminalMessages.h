#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavrel::settings {

inline constexpr int kMessageSlotCount = 50;
inline constexpr int kMessageHeaderSize = 11;
inline constexpr int kMessageTextSize = 48;
inline constexpr int kMessageSize = kMessageHeaderSize + kMessageTextSize;
inline constexpr int kMessageIndexSize = kMessageSlotCount * kMessageHeaderSize;
// The slot number that deletes every message.
inline constexpr int kAllMessageSlots = 255;
// Personnel numbers travel as 40 bits; all five bytes 0xFF mark an empty slot.
inline constexpr std::uint64_t kMaxMessagePerson = 0xFFFFFFFFFEULL;

// A message as the terminal keeps it: for one person, or for everybody when the person is
// 0, shown between two dates.
struct TerminalMessage {
    std::uint64_t person = 0;
    QDate start;
    QDate end;
    QString text;
    friend bool operator==(const TerminalMessage&, const TerminalMessage&) = default;
};

// A used slot of the index: its header, without the text.
struct MessageSlot {
    int slot = 0;
    TerminalMessage header;
    friend bool operator==(const MessageSlot&, const MessageSlot&) = default;
};

enum class MessageRefusal { Person, Dates, Slot, Text };

// The 59 data bytes of the add command. Dates outside 2000 to 2099, numbers beyond 40 bits
// and a text that the terminal cannot hold whole (over 48 bytes, or with a character its
// code page lacks; see protocol::FitTextField) are refused.
std::variant<QByteArray, MessageRefusal> EncodeMessage(const TerminalMessage& message);
// The header and text of a message read (or of an add command's data); nothing when short.
// A date that does not exist decodes as a null date.
std::optional<TerminalMessage> DecodeMessage(QByteArrayView data);

// The used slots of an index read, slot 0 first; nothing when fewer than 550 bytes arrived.
std::optional<std::vector<MessageSlot>> DecodeMessageIndex(QByteArrayView data);
// The index as a terminal sends it: the used slots' headers, 0xFF elsewhere.
QByteArray EncodeMessageIndex(const std::vector<MessageSlot>& messages);

// The delete command's byte: a slot 0 to 49, or 255 for all.
std::variant<QByteArray, MessageRefusal> EncodeMessageDelete(int slot);

// "公共消息" for everybody's messages, "私人消息" for one person's, in the active language.
QString MessageKindText(const TerminalMessage& message);
// A date as the message list shows it, 2024-03-05.
QString MessageDateText(const QDate& date);

} // namespace tavrel::settings
