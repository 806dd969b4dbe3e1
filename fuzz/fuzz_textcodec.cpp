// The UTF-8 test and the loads; what a load gives, saved and loaded again, stays; a
// file read exactly and written back without a change is the same bytes.
#include "TextCodec.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const bool utf8 = TextCodec::IsUtf8(bytes);
        const TextCodec::Decoded decoded =
            utf8 ? TextCodec::LoadUtf8(bytes) : TextCodec::LoadGeneral(bytes);
        const QString saved = TextCodec::JoinLines(decoded.text, decoded.lineBreak);
        const TextCodec::Decoded again = TextCodec::LoadUtf8(TextCodec::EncodeUtf8WithMark(saved));
        if (decoded.lossless && again.text != TextCodec::SplitLines(saved).text)
            __builtin_trap();
        int bad = 0;
        TextCodec::EncodeCp949(decoded.text, &bad);
        const TextCodec::Exact exact = TextCodec::DecodeExact(bytes);
        if (exact.lossless && TextCodec::EncodeExact(exact, &bad) != bytes)
            __builtin_trap();
    } catch (const std::runtime_error&) {
        // Odd-length UTF-16 is reported, not read.
    }
    return 0;
}
