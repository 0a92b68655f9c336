/*
 * Converts terminal short messages between their in-memory form and the byte layouts of the add,
 * read, index and delete commands, and gives the texts the message list shows. Each message is an
 * 11-byte header (five-byte personnel number, then start and end dates) followed by a 48-byte
 * text, and the index is fifty bare headers. EncodeHeader and DecodeHeader serve both the
 * single-message and the index paths, so a change to the header layout changes both.
 */
#include "TerminalMessages.h"

#include "app/ActiveLanguage.h"
#include "protocol/TextField.h"

namespace tavrel::settings {
namespace {

constexpr int kPersonSize = 5;
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2099;

// Reads the byte as 0 to 255; a plain char would turn bytes above 0x7F negative.
int ByteAt(QByteArrayView bytes, int offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

bool ValidDate(const QDate& date) {
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

// Callers pass only dates that ValidDate accepted, so the year offset stays within 0 to 99 and
// fits a byte; 2024-03-05 becomes 24, 3, 5.
void AppendDate(QByteArray& data, const QDate& date) {
    data.append(static_cast<char>(date.year() - kFirstYear));
    data.append(static_cast<char>(date.month()));
    data.append(static_cast<char>(date.day()));
}

QDate DateAt(QByteArrayView bytes, int offset) {
    return QDate(kFirstYear + ByteAt(bytes, offset), ByteAt(bytes, offset + 1),
                 ByteAt(bytes, offset + 2));
}

QByteArray EncodeHeader(const TerminalMessage& message) {
    QByteArray data;
    // Writes the 40-bit number most significant byte first, with shifts 32, 24, 16, 8 and 0, so
    // 0x0102030405 becomes 01 02 03 04 05.
    for (int shift = (kPersonSize - 1) * 8; shift >= 0; shift -= 8)
        data.append(static_cast<char>((message.person >> shift) & 0xFF));
    AppendDate(data, message.start);
    AppendDate(data, message.end);
    return data;
}

bool EmptySlot(QByteArrayView header) {
    // Five 0xFF person bytes mark a free slot, which is why kMaxMessagePerson stops one below that
    // value.
    return header.first(kPersonSize) == QByteArrayView("\xFF\xFF\xFF\xFF\xFF", kPersonSize);
}

TerminalMessage DecodeHeader(QByteArrayView header) {
    TerminalMessage message;
    for (int i = 0; i < kPersonSize; ++i)
        message.person = message.person << 8 | std::uint64_t(ByteAt(header, i));
    message.start = DateAt(header, kPersonSize);
    message.end = DateAt(header, kPersonSize + 3);
    return message;
}

} // namespace

std::variant<QByteArray, MessageRefusal> EncodeMessage(const TerminalMessage& message) {
    // The checks run person, dates, text, and only the first failure is reported.
    if (message.person > kMaxMessagePerson)
        return MessageRefusal::Person;
    if (!ValidDate(message.start) || !ValidDate(message.end))
        return MessageRefusal::Dates;
    if (!protocol::FitTextField(message.text).fits(kMessageTextSize))
        return MessageRefusal::Text;
    QByteArray data = EncodeHeader(message);
    const QByteArray text = protocol::LeadingWholeCharacters(message.text, kMessageTextSize);
    data.append(text);
    // Zero padding keeps the data at 59 bytes: a 20-byte text is followed by 28 zeros.
    data.append(QByteArray(kMessageTextSize - text.size(), '\0'));
    return data;
}

std::optional<TerminalMessage> DecodeMessage(QByteArrayView data) {
    if (data.size() < kMessageSize)
        return std::nullopt;
    TerminalMessage message = DecodeHeader(data);
    message.text = protocol::DecodeTextField(data.sliced(kMessageHeaderSize, kMessageTextSize));
    return message;
}

std::optional<std::vector<MessageSlot>> DecodeMessageIndex(QByteArrayView data) {
    if (data.size() < kMessageIndexSize)
        return std::nullopt;
    std::vector<MessageSlot> used;
    // Each entry keeps its index position, so used slots 0 and 3 come back as slots 0 and 3, not 0
    // and 1.
    for (int k = 0; k < kMessageSlotCount; ++k) {
        const QByteArrayView header = data.sliced(k * kMessageHeaderSize, kMessageHeaderSize);
        if (!EmptySlot(header))
            used.push_back({k, DecodeHeader(header)});
    }
    return used;
}

QByteArray EncodeMessageIndex(const std::vector<MessageSlot>& messages) {
    // Starting from all 0xFF leaves every slot not listed reading as empty; slot numbers outside 0
    // to 49 are skipped.
    QByteArray data(kMessageIndexSize, '\xFF');
    for (const MessageSlot& slot : messages) {
        if (slot.slot >= 0 && slot.slot < kMessageSlotCount)
            data.replace(slot.slot * kMessageHeaderSize, kMessageHeaderSize,
                         EncodeHeader(slot.header));
    }
    return data;
}

std::variant<QByteArray, MessageRefusal> EncodeMessageDelete(int slot) {
    if ((slot < 0 || slot >= kMessageSlotCount) && slot != kAllMessageSlots)
        return MessageRefusal::Slot;
    // 255 narrows to the byte 0xFF; slots 0 to 49 go as themselves.
    return QByteArray(1, static_cast<char>(slot));
}

QString MessageKindText(const TerminalMessage& message) {
    return message.person != 0 ? app::LangText(QStringLiteral("Message"), QStringLiteral("Msg144"),
                                               QStringLiteral("私人消息"))
                               : app::LangText(QStringLiteral("Message"), QStringLiteral("Msg143"),
                                               QStringLiteral("公共消息"));
}

QString MessageDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tavrel::settings
