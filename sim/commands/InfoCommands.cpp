/*
 * Serves the probe, terminal-info and model commands, each built from the state's identity fields
 * in fixed-width form.
 */
#include "CommandTable.h"
#include "protocol/CommandCodes.h"

namespace tavrel::sim {
namespace {

constexpr int kProbeTrailingZeros = 2;

// Texts are Latin-1 on the wire; they are cut or filled to the field's width.
QByteArray fixedText(const QString& text, int width, char fill) {
    // A longer text is cut and a shorter one padded: at width 5 with fill ' ', "SIM" becomes "SIM
    // " and "ABCDEFG" becomes "ABCDE".
    QByteArray bytes = text.toLatin1().left(width);
    bytes.append(QByteArray(width - bytes.size(), fill));
    return bytes;
}

HandlerResult probe(SimTerminalState& state, const protocol::Request&) {
    HandlerResult result;
    // The serial goes out big-endian, followed by two zero bytes: serial 0x01020304 replies 01 02
    // 03 04 00 00.
    result.data.append(static_cast<char>(state.serial >> 24));
    result.data.append(static_cast<char>(state.serial >> 16));
    result.data.append(static_cast<char>(state.serial >> 8));
    result.data.append(static_cast<char>(state.serial));
    result.data.append(QByteArray(kProbeTrailingZeros, '\0'));
    return result;
}

HandlerResult readTerminalInfo(SimTerminalState& state, const protocol::Request&) {
    HandlerResult result;
    result.data = fixedText(state.firmware, kFirmwareVersionSize, ' ');
    // A stored block of any other length is cut or zero-padded, so the reply is always the
    // firmware width plus kParameterBlock1Size bytes.
    result.data.append(
        state.parameterBlock1.left(kParameterBlock1Size).leftJustified(kParameterBlock1Size, '\0'));
    return result;
}

HandlerResult readModel(SimTerminalState& state, const protocol::Request&) {
    return {kStatusSuccess, fixedText(state.model, kModelNameSize, '\0')};
}

} // namespace

void AddInfoCommands(CommandTable& table) {
    table.add(protocol::Command::ProbePort, probe);
    table.add(protocol::Command::ReadTerminalInfo, readTerminalInfo);
    table.add(protocol::Command::ReadModel, readModel);
}

} // namespace tavrel::sim
