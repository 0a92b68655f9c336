/*
 * Runs each settings operation against one terminal session and writes its result line through
 * writeResult. Ask sends a command with a reply buffer sized for that command and returns the
 * reply data only when the request succeeded. The payloads come from the encoders of the sibling
 * settings modules, and a refused encoding is reported without sending anything. UpdateParameters
 * and UpdateStatusList read the terminal first and write back the changed values, so a failed read
 * sends nothing. The bell schedule and message loops check session.running() before each step, so
 * stopping the operation ends them between commands.
 */
#include "SettingsOperations.h"

#include "protocol/CommandCodes.h"
#include "terminal/TerminalCapabilities.h"
#include "terminal/TerminalInfo.h"

namespace tavrel::settings {
namespace {

using terminal::MessageText;
using terminal::TerminalSession;

// text() resolves the key through MessageText each time a line is written; defaultText is given as
// UTF-8.
struct Text {
    const char* key;
    const char* defaultText;
    QString text() const { return MessageText(key, QString::fromUtf8(defaultText)); }
};

constexpr Text kParametersUnread{"Msg46", "获取终端参数失败"};
constexpr Text kNoConnection{"Msg42", "连接不到机器"};
// These two share the key "Msg13" and differ only in their default text.
constexpr Text kBlock1Failed{"Msg13", "设置考勤机高级参数失败"};
constexpr Text kBlock2Failed{"Msg13", "设置考勤机参数失败"};
constexpr Text kParametersWritten{"Msg14", "设置考勤机参数成功"};
constexpr Text kFileNotSaved{"MachineInfoNotSaved", "终端设置文件 MachineInfo.dat 无法保存"};
constexpr Text kNetworkUnread{"Msg123", "获取网络参数失败"};
constexpr Text kNetworkFailed{"Msg36", "设置网络参数失败"};
constexpr Text kNetworkWritten{"Msg37", "设置网络参数成功"};
constexpr Text kNotThisModel{"Msg99", "该机型无此功能"};
constexpr Text kBellFailed{"Msg7", "设置打铃时间失败"};
constexpr Text kBellWritten{"Msg8", "设置打铃时间成功"};
constexpr Text kZoneFailed{"Msg9", "设置开门时间段失败"};
constexpr Text kZoneWritten{"Msg10", "设置开门时间段成功"};
constexpr Text kGroupFailed{"Msg11", "设置组失败"};
constexpr Text kGroupWritten{"Msg12", "设置组成功"};
constexpr Text kStatusUnread{"Msg166", "获取终端状态列表失败"};
constexpr Text kStatusFailed{"Msg170", "设置终端状态列表失败"};
constexpr Text kStatusWritten{"Msg171", "设置终端状态列表成功"};
constexpr Text kIndexFailed{"Msg103", "读取消息索引失败"};
constexpr Text kIndexRead{"Msg104", "读取消息索引完成"};
constexpr Text kMessageFailed{"Msg140", "增加消息失败"};
constexpr Text kMessageAdded{"Msg141", "增加消息成功"};
constexpr Text kMessageTextUnread{"MessageTextUnread", "读取消息内容失败：序号 %d"};

// The command's reply data when the terminal carried it out.
std::optional<QByteArray> Ask(TerminalSession& session, std::uint8_t command,
                              QByteArrayView data = {}) {
    // The reply data is copied out of the frame before it goes out of scope. An accepted command
    // with empty reply data still gives a present, empty array, so callers that only test the
    // optional treat it as success.
    protocol::ReplyFrame reply(protocol::BufferSizeFor(command));
    if (!session.request(command, data, reply))
        return std::nullopt;
    return reply.data().toByteArray();
}

// Sends encoded data, or nothing when the encoder refused; one line either way.
template <typename Refusal>
bool SendAndReport(TerminalSession& session, std::uint8_t command,
                   const std::variant<QByteArray, Refusal>& data, Text success, Text failure) {
    // A refusal short-circuits before Ask, so nothing is sent and the failure line is written.
    const bool ok = std::holds_alternative<QByteArray>(data) &&
                    Ask(session, command, std::get<QByteArray>(data));
    session.writeResult((ok ? success : failure).text());
    return ok;
}

} // namespace

std::optional<TerminalParameters> ReadParameters(TerminalSession& session) {
    // The first parameter block is the slice of the terminal information starting at
    // kParameterBlock1Offset; the second block is requested only after the information was read.
    const auto info = terminal::ReadTerminalInfo(session);
    if (!info)
        return std::nullopt;
    const auto block2 = Ask(session, protocol::Command::ReadParameterBlock2);
    const auto parameters =
        block2 ? DecodeParameters(info->sliced(kParameterBlock1Offset), *block2) : std::nullopt;
    // A failed information read has already returned, so this line is written only when block 2
    // cannot be read or the two blocks do not decode.
    if (!parameters)
        session.writeResult(kParametersUnread.text());
    return parameters;
}

LoadedParameters LoadParameters(TerminalSession& session, const MachineInfoFile& file) {
    const auto read = ReadParameters(session);
    // The list item's reached flag follows the read before either source is chosen.
    session.item().reached = read.has_value();
    if (read)
        return {*read, true};
    session.writeResult(kNoConnection.text());
    return {file.readParameters(), false};
}

bool WriteParameters(TerminalSession& session, const TerminalParameters& parameters,
                     MachineInfoFile& file) {
    // The std::get calls below rely on the encoders producing bytes for parameters that
    // CheckParameters has passed.
    if (const auto refusal = CheckParameters(parameters)) {
        session.writeResult(ParameterRefusalText(*refusal));
        return false;
    }
    // Block 1 goes first; if it fails, block 2 is never sent.
    if (!Ask(session, protocol::Command::WriteParameterBlock1,
             std::get<QByteArray>(EncodeParameterBlock1(parameters)))) {
        session.writeResult(kBlock1Failed.text());
        return false;
    }
    if (!Ask(session, protocol::Command::WriteParameterBlock2,
             std::get<QByteArray>(EncodeParameterBlock2(parameters)))) {
        session.writeResult(kBlock2Failed.text());
        return false;
    }
    // The file is written only after both blocks were accepted. A failed save adds its own line
    // but the write still reports success and returns true.
    if (!file.writeParameters(parameters))
        session.writeResult(kFileNotSaved.text());
    session.writeResult(kParametersWritten.text());
    return true;
}

bool UpdateParameters(TerminalSession& session,
                      const std::function<TerminalParameters(const TerminalParameters&)>& change,
                      MachineInfoFile& file) {
    const auto held = ReadParameters(session);
    // When the read fails, `change` is never called and false is returned.
    return held && WriteParameters(session, change(*held), file);
}

std::optional<NetworkBlock> ReadNetwork(TerminalSession& session) {
    const auto data = Ask(session, protocol::Command::ReadNetworkParameters);
    // Decode gives nothing for a reply shorter than 27 bytes, which then gets the same "Msg123"
    // line as a failed request.
    auto block = data ? NetworkBlock::Decode(*data) : std::nullopt;
    if (!block)
        session.writeResult(kNetworkUnread.text());
    return block;
}

bool WriteNetwork(TerminalSession& session, const NetworkBlock& read,
                  const NetworkChanges& changes) {
    const auto block = EncodeNetworkBlock(read, changes);
    if (const auto* refusal = std::get_if<NetworkRefusal>(&block)) {
        session.writeResult(NetworkRefusalText(*refusal));
        return false;
    }
    return SendAndReport(session, protocol::Command::WriteNetworkParameters, block, kNetworkWritten,
                         kNetworkFailed);
}

ModelCheck CheckExtendedModel(TerminalSession& session) {
    // No line is written here when the model cannot be read.
    if (!terminal::ReadModelCached(session))
        return ModelCheck::Unread;
    if (terminal::IsExtendedModel(session.machine().Model))
        return ModelCheck::Extended;
    // The model name is appended directly after the "Msg99" text.
    session.writeResult(kNotThisModel.text() + session.machine().Model);
    return ModelCheck::Other;
}

bool WriteBellSchedule(TerminalSession& session, const std::vector<BellSlot>& schedule) {
    for (const BellSlot& slot : schedule) {
        // The stop check comes before each slot; returning here writes no line, and the slots
        // already sent stay on the terminal. An empty schedule writes "Msg8" and returns true.
        if (!session.running())
            return false;
        const auto data = EncodeBellSlot(slot);
        // A slot the encoder refuses and a slot the terminal rejects both end the loop with
        // "Msg7".
        if (!std::holds_alternative<QByteArray>(data) ||
            !Ask(session, protocol::Command::WriteBellTime, std::get<QByteArray>(data))) {
            session.writeResult(kBellFailed.text());
            return false;
        }
    }
    session.writeResult(kBellWritten.text());
    return true;
}

bool WriteDoorTimeZone(TerminalSession& session, const DoorTimeZone& zone) {
    return SendAndReport(session, protocol::Command::WriteDoorTimeZone, EncodeDoorTimeZone(zone),
                         kZoneWritten, kZoneFailed);
}

bool WriteDoorGroup(TerminalSession& session, const DoorGroup& group) {
    return SendAndReport(session, protocol::Command::WriteGroup, EncodeDoorGroup(group),
                         kGroupWritten, kGroupFailed);
}

std::optional<QStringList> ReadStatusList(TerminalSession& session) {
    const auto data = Ask(session, protocol::Command::ReadStatusList);
    auto names = data ? DecodeStatusList(*data) : std::nullopt;
    if (!names)
        session.writeResult(kStatusUnread.text());
    return names;
}

bool WriteStatusList(TerminalSession& session, const QStringList& texts) {
    if (const auto refusal = CheckStatusNames(texts)) {
        session.writeResult(StatusNameRefusalText(*refusal));
        return false;
    }
    return SendAndReport(session, protocol::Command::WriteStatusList,
                         std::variant<QByteArray, std::monostate>(EncodeStatusList(texts)),
                         kStatusWritten, kStatusFailed);
}

bool UpdateStatusList(TerminalSession& session, const QStringList& texts) {
    const auto held = ReadStatusList(session);
    return held && WriteStatusList(session, MergeStatusTexts(texts, *held));
}

std::optional<std::vector<MessageSlot>> ReadMessageIndex(TerminalSession& session) {
    const auto data = Ask(session, protocol::Command::ReadMessageIndex);
    auto used = data ? DecodeMessageIndex(*data) : std::nullopt;
    // Both outcomes write a line, unlike ReadMessage below.
    session.writeResult((used ? kIndexRead : kIndexFailed).text());
    return used;
}

std::optional<TerminalMessage> ReadMessage(TerminalSession& session, int slot) {
    // A slot out of range gets nothing back and no command is sent; a valid slot travels as a
    // single byte.
    if (slot < 0 || slot >= kMessageSlotCount)
        return std::nullopt;
    const auto data =
        Ask(session, protocol::Command::ReadMessage, QByteArray(1, static_cast<char>(slot)));
    return data ? DecodeMessage(*data) : std::nullopt;
}

bool AddMessage(TerminalSession& session, const TerminalMessage& message) {
    return SendAndReport(session, protocol::Command::AddMessage, EncodeMessage(message),
                         kMessageAdded, kMessageFailed);
}

bool DeleteMessage(TerminalSession& session, int slot) {
    const auto data = EncodeMessageDelete(slot);
    // An encoder refusal returns false without sending anything.
    return std::holds_alternative<QByteArray>(data) &&
           Ask(session, protocol::Command::DeleteMessage, std::get<QByteArray>(data));
}

std::optional<std::vector<MessageSlot>> ReadMessages(TerminalSession& session, int* unread) {
    auto index = ReadMessageIndex(session);
    if (!index)
        return std::nullopt;
    int missing = 0;
    // Texts are filled into the index entries in place. Once the operation is stopped, each
    // remaining entry is counted as missing but gets no line.
    for (MessageSlot& entry : *index) {
        if (!session.running()) {
            ++missing;
            continue;
        }
        if (const auto message = ReadMessage(session, entry.slot)) {
            entry.header.text = message->text;
        } else {
            ++missing;
            // The slot number replaces "%d", so slot 7 puts 7 in that place.
            session.writeResult(kMessageTextUnread.text().replace(QStringLiteral("%d"),
                                                                  QString::number(entry.slot)));
        }
    }
    if (unread)
        *unread = missing;
    return index;
}

int DeleteMessages(TerminalSession& session, const std::vector<int>& messageSlots) {
    int deleted = 0;
    for (const int slot : messageSlots) {
        // Deletion stops at the first failure or stop. For example, slots 3, 5 and 9 where 5 fails
        // give 1, and 9 is never tried.
        if (!session.running() || !DeleteMessage(session, slot))
            break;
        ++deleted;
    }
    return deleted;
}

} // namespace tavrel::settings
