// The decoders of the settings a terminal reports: parameter blocks, network block, status
// list, message index and messages, and the bell and door payloads the simulator reads.
// None may crash or read outside its input, and whatever decodes and may be written again
// must encode to what reads back the same.
#include "settings/BellSchedule.h"
#include "settings/DoorAccess.h"
#include "settings/NetworkBlock.h"
#include "settings/StatusList.h"
#include "settings/TerminalMessages.h"
#include "settings/TerminalParameters.h"

#include <cstdlib>

using namespace tavrel::settings;

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void Parameters(QByteArrayView bytes) {
    if (bytes.size() < kParameterBlock1Size)
        return;
    const auto read =
        DecodeParameters(bytes.first(kParameterBlock1Size), bytes.sliced(kParameterBlock1Size));
    if (!read || CheckParameters(*read))
        return;
    const auto first = EncodeParameterBlock1(*read);
    const auto second = EncodeParameterBlock2(*read);
    Require(std::holds_alternative<QByteArray>(first) &&
            std::holds_alternative<QByteArray>(second));
    Require(DecodeParameters(std::get<QByteArray>(first), std::get<QByteArray>(second)) == read);
}

void Network(QByteArrayView bytes) {
    const auto read = NetworkBlock::Decode(bytes);
    if (!read)
        return;
    const auto unchanged = EncodeNetworkBlock(*read, {});
    Require(std::holds_alternative<QByteArray>(unchanged));
    const QByteArray& sent = std::get<QByteArray>(unchanged);
    Require(sent.size() == kNetworkBlockSize && sent.first(23) == bytes.first(23) &&
            sent[26] == bytes[26] && sent.mid(23, 3) == QByteArray("\x13\x92\x00", 3));
    // Writing back the addresses as shown changes nothing, unless one of them is the
    // all-ones address, which is refused.
    const auto same = EncodeNetworkBlock(
        *read, {read->ipAddress(), read->gateway(), read->subnetMask(), read->serverAddress()});
    Require(std::holds_alternative<NetworkRefusal>(same) || std::get<QByteArray>(same) == sent);
    Require(read->macAddress().size() == 17);
}

void Statuses(QByteArrayView bytes) {
    const auto names = DecodeStatusList(bytes);
    if (!names)
        return;
    Require(names->size() <= kStatusCount && names->size() == std::uint8_t(bytes[0]));
    const QByteArray block = EncodeStatusList(StatusTextsFromList(*names));
    Require(block.size() == kStatusListSize && std::uint8_t(block[0]) <= names->size());
}

void Messages(QByteArrayView bytes) {
    if (const auto used = DecodeMessageIndex(bytes)) {
        Require(used->size() <= size_t(kMessageSlotCount));
        for (size_t i = 1; i < used->size(); ++i)
            Require((*used)[i - 1].slot < (*used)[i].slot);
        Require(DecodeMessageIndex(EncodeMessageIndex(*used)) == used);
    }
    if (const auto message = DecodeMessage(bytes)) {
        // Texts that are no valid GBK come back with replacement characters; the header
        // must survive unchanged.
        const auto encoded = EncodeMessage(*message);
        if (std::holds_alternative<QByteArray>(encoded)) {
            const QByteArray& sent = std::get<QByteArray>(encoded);
            Require(sent.size() == kMessageSize &&
                    sent.first(kMessageHeaderSize) == bytes.first(kMessageHeaderSize));
        }
    }
}

void Schedules(QByteArrayView bytes) {
    if (const auto slot = DecodeBellSlot(bytes))
        Require(std::get<QByteArray>(EncodeBellSlot(*slot)) == bytes.first(4));
    if (const auto zone = DecodeDoorTimeZone(bytes))
        Require(std::get<QByteArray>(EncodeDoorTimeZone(*zone)) == bytes.first(29));
    if (const auto group = DecodeDoorGroup(bytes))
        Require(std::get<QByteArray>(EncodeDoorGroup(*group)) == bytes.first(5));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Parameters(bytes);
    Network(bytes);
    Statuses(bytes);
    Messages(bytes);
    Schedules(bytes);
    return 0;
}
