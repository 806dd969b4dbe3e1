// The command frames a window's socket reads: any bytes, fed in pieces.
#include "CommandFrame.h"

// Parses after each added byte, so the decoder meets every unfinished prefix of a frame before the
// whole one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray buffer;
    for (size_t i = 0; i < size; ++i) {
        buffer.append(char(data[i]));
        CommandFrame::Request request;
        qsizetype consumed = 0;
        const auto parse = CommandFrame::DecodeRequest(buffer, request, consumed);
        if (parse == CommandFrame::Parse::Malformed)
            return 0;
        if (parse == CommandFrame::Parse::Complete) {
            // Consuming nothing would leave the same frame at the front of the buffer; consuming
            // more than it holds would claim bytes not yet fed.
            if (consumed <= 0 || consumed > buffer.size() || consumed > CommandFrame::MaxFrameSize)
                __builtin_trap();
            buffer.remove(0, consumed);
        }
    }
    return 0;
}
