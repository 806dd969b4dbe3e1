/*
 * Turns window commands and replies into little-endian byte frames, and requests back into fields.
 * DecodeRequest looks at the front of the bytes gathered so far and keeps nothing between calls,
 * so after NeedMore it can be called again with a longer buffer. The payload is looked at only
 * once the kind and the size have passed.
 */
#include "CommandFrame.h"

#include <QtEndian>

namespace CommandFrame {
namespace {

void appendU32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

std::uint32_t readU32(const QByteArray& in, qsizetype offset) {
    return qFromLittleEndian<std::uint32_t>(in.constData() + offset);
}

} // namespace

QByteArray EncodeCopyData(std::uint32_t code, const QByteArray& text) {
    QByteArray out;
    appendU32(out, static_cast<std::uint32_t>(Kind::CopyData));
    appendU32(out, code);
    // The size counts the closing zero: "abc" gives 4, and a frame of 16 bytes.
    appendU32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.append(text);
    out.append('\0');
    return out;
}

QByteArray EncodeSimple(Kind kind) {
    QByteArray out;
    appendU32(out, static_cast<std::uint32_t>(kind));
    return out;
}

QByteArray EncodeReply(std::uint32_t result) {
    QByteArray out;
    appendU32(out, result);
    return out;
}

// request and consumed are set only on Complete; otherwise they keep what the caller had in them.
Parse DecodeRequest(const QByteArray& buffer, Request& request, qsizetype& consumed) {
    if (buffer.size() < 4)
        return Parse::NeedMore;
    const std::uint32_t kind = readU32(buffer, 0);
    if (kind == static_cast<std::uint32_t>(Kind::Show) ||
        kind == static_cast<std::uint32_t>(Kind::Foreground)) {
        request = Request{static_cast<Kind>(kind), 0, {}};
        consumed = 4;
        return Parse::Complete;
    }
    if (kind != static_cast<std::uint32_t>(Kind::CopyData))
        return Parse::Malformed;
    if (buffer.size() < CopyDataHeaderSize)
        return Parse::NeedMore;
    const std::uint32_t cbData = readU32(buffer, 8);
    // Judged from the header alone, before any payload is awaited: at most 65536 - 12 = 65524
    // bytes pass.
    if (cbData == 0 || cbData > MaxFrameSize - CopyDataHeaderSize)
        return Parse::Malformed;
    const qsizetype total = CopyDataHeaderSize + qsizetype(cbData);
    if (buffer.size() < total)
        return Parse::NeedMore;
    const QByteArray data = buffer.mid(CopyDataHeaderSize, cbData);
    const qsizetype zero = data.indexOf('\0');
    if (zero < 0)
        return Parse::Malformed;
    // Bytes after the first zero are left out of the text but still count as consumed.
    request = Request{Kind::CopyData, readU32(buffer, 4), data.left(zero)};
    consumed = total;
    return Parse::Complete;
}

} // namespace CommandFrame
