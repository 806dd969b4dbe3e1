// Code page 949 as Windows has it (MultiByteToWideChar, WideCharToMultiByte), with
// the same answers as the iconv side: an invalid byte reads as U+FFFD, a character
// the code page cannot hold is written as "?" and counted.
#include "TextCodec.h"

#include <windows.h>

namespace TextCodec {
namespace {

constexpr UINT CodePage = 949;

// The wide text of bytes, or nothing when a byte is invalid.
bool decodeStrict(const char* bytes, int size, std::wstring& out) {
    if (size == 0) {
        out.clear();
        return true;
    }
    const int n = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(size_t(n));
    return MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes, size, out.data(), n) == n;
}

// The bytes of one character (a UTF-16 unit or a pair), or nothing when the code page
// cannot hold it exactly.
bool encodeOne(const wchar_t* unit, int size, QByteArray& out) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, unit, size, bytes,
                                      sizeof bytes, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    out.append(bytes, n);
    return true;
}

} // namespace

QByteArray EncodeCp949(const QString& text, int* unrepresentable) {
    const std::wstring wide = text.toStdWString();
    QByteArray out;
    int bad = 0;
    BOOL usedDefault = FALSE;
    // The whole text at once; one character at a time only when some cannot be held.
    const int n = wide.empty()
                      ? 0
                      : WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                            int(wide.size()), nullptr, 0, nullptr, &usedDefault);
    if (n > 0 && !usedDefault) {
        out.resize(n);
        WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                            out.data(), n, nullptr, nullptr);
    } else {
        for (size_t i = 0; i < wide.size();) {
            const int size = QChar::isHighSurrogate(char16_t(wide[i])) && i + 1 < wide.size() &&
                                     QChar::isLowSurrogate(char16_t(wide[i + 1]))
                                 ? 2
                                 : 1;
            if (!encodeOne(wide.data() + i, size, out)) {
                out.append('?');
                ++bad;
            }
            i += size_t(size);
        }
    }
    if (unrepresentable)
        *unrepresentable = bad;
    return out;
}

QString DecodeCp949(const QByteArray& bytes, bool* lossless) {
    std::wstring wide;
    bool clean = decodeStrict(bytes.constData(), int(bytes.size()), wide);
    if (!clean) {
        // Byte by byte: ASCII alone, else a lead byte with its trail byte; an invalid
        // byte, or a lead byte cut off by the end, gives U+FFFD and the next byte is
        // read afresh.
        wide.clear();
        std::wstring piece;
        for (qsizetype i = 0; i < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            if (lead < 0x80) {
                wide.push_back(wchar_t(lead));
                ++i;
                continue;
            }
            if (i + 1 < bytes.size() && decodeStrict(bytes.constData() + i, 2, piece) &&
                piece.size() == 1) {
                wide += piece;
                i += 2;
                continue;
            }
            wide.push_back(L'\xFFFD');
            ++i;
        }
    }
    if (lossless)
        *lossless = clean;
    return QString::fromStdWString(wide);
}

} // namespace TextCodec
