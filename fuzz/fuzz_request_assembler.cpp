// The simulator's side of framing: arbitrary bytes from a client must never crash it, and
// every request it accepts must encode back to the bytes it came from.
#include "protocol/Frame.h"
#include "protocol/RequestAssembler.h"

#include <cstdlib>

using namespace tavrel::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RequestAssembler assembler;
    const std::size_t half = size / 2;
    assembler.addBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(half)));
    int taken = 0;
    auto drain = [&] {
        while (auto request = assembler.takeRequest()) {
            ++taken;
            const auto again = EncodeRequest(request->terminalId, request->command, request->data);
            if (request->data.size() + kRequestOverhead <= BufferSizeFor(request->command) &&
                (!again || DecodeRequest(*again)->data != request->data))
                std::abort();
        }
    };
    drain();
    assembler.addBytes(
        QByteArrayView(reinterpret_cast<const char*>(data + half), qsizetype(size - half)));
    drain();
    if (assembler.pendingBytes() > int(size) || taken > int(size / kRequestOverhead) + 1)
        std::abort();
    return 0;
}
