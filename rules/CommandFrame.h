#pragma once

#include <QByteArray>

#include <cstdint>

// The frames a main window's socket understands. They stand in for the Windows
// messages WM_COPYDATA, ShowWindow and SetForegroundWindow, so that any program of
// the same user can send a command to a running window.
//
// Every integer is an unsigned 32-bit little-endian number.
//
//   request   := kind [payload]
//   kind 1    COPYDATA:   code (dwData), cbData, then cbData bytes of text.
//                         cbData is at least 1 and the bytes hold a zero byte; the
//                         text is the bytes before the first zero (locale encoding,
//                         UTF-8). Codes: 1 open a file, 2 caret column, 3 caret line.
//   kind 2    SHOW:       no payload; the window is shown.
//   kind 3    FOREGROUND: no payload; the window is raised and activated.
//   reply     := result   (always 0), written once the receiver's handler returned.
//
// A request is at most 65,536 bytes. A connection may carry several requests one
// after the other; the sender waits for each reply before sending the next. A frame
// that is oversized, carries an unknown kind, or whose text has no zero byte is
// malformed: the receiver closes the connection without a reply.
namespace CommandFrame {

enum class Kind : std::uint32_t { CopyData = 1, Show = 2, Foreground = 3 };

constexpr qsizetype MaxFrameSize = 65536;
constexpr qsizetype CopyDataHeaderSize = 12;

struct Request {
    Kind kind = Kind::CopyData;
    std::uint32_t code = 0;
    QByteArray text; // without its terminating zero
};

enum class Parse { NeedMore, Complete, Malformed };

QByteArray EncodeCopyData(std::uint32_t code, const QByteArray& text);
QByteArray EncodeSimple(Kind kind);
QByteArray EncodeReply(std::uint32_t result);

// Reads one request from the front of buffer. On Complete, consumed is its size.
Parse DecodeRequest(const QByteArray& buffer, Request& request, qsizetype& consumed);

} // namespace CommandFrame
