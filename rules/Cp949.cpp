// Code page 949 through iconv (Linux: glibc's CP949, the Unified Hangul Code).
#include "TextCodec.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace TextCodec {
namespace {

// Makes room for at least `needed` more bytes after dst in out.
void grow(QByteArray& out, char*& dst, size_t& dstLeft, size_t needed) {
    if (dstLeft >= needed)
        return;
    // The resize may move the bytes, so the position is kept as an offset and dst is set again
    // from it.
    const qsizetype used = dst - out.data();
    out.resize(qMax(out.size() * 2, used + qsizetype(needed)));
    dst = out.data() + used;
    dstLeft = size_t(out.size() - used);
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // A constructor that throws runs no destructor, so the failed handle is never passed to
        // iconv_close.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("Code page 949 is not available.");
    }
    ~Iconv() { iconv_close(cd_); }
    // A copy would close the same handle twice.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

QByteArray EncodeCp949(const QString& text, int* unrepresentable) {
    Iconv cd("CP949", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.resize(in.size() * 2 + 16);
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    int bad = 0;
    while (srcLeft > 0) {
        // iconv moves src and dst and lowers both counts even when it stops early, so each pass
        // goes on from the place of the error. Any result but -1 means the whole input was taken.
        if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // One character it cannot represent: a question mark, and go on after it.
            const auto lead = static_cast<unsigned char>(*src);
            // The lead byte tells the length of the UTF-8 character: 0xE2 gives 3, so the whole
            // character becomes one question mark and counts once in bad.
            const int len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const int skip = int(qMin<size_t>(size_t(len), srcLeft));
            src += skip;
            srcLeft -= size_t(skip);
            grow(out, dst, dstLeft, 1);
            *dst++ = '?';
            --dstLeft;
            ++bad;
        } else if (errno == E2BIG) {
            // Asking for more than dstLeft makes grow enlarge the array; with a smaller request it
            // would return at once and the loop would never end.
            grow(out, dst, dstLeft, dstLeft + 16);
        } else {
            throw std::runtime_error("Cannot encode the text in code page 949.");
        }
    }
    // Cuts off the spare room that was never written.
    out.resize(dst - out.data());
    if (unrepresentable)
        *unrepresentable = bad;
    return out;
}

QString DecodeCp949(const QByteArray& bytes, bool* lossless) {
    Iconv cd("UTF-8", "CP949");
    QByteArray in = bytes;
    QByteArray out;
    // A first guess that replacements can exceed: 20 invalid bytes need 60 bytes of U+FFFD, but 20
    // * 2 + 16 gives 56.
    out.resize(in.size() * 2 + 16);
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    bool clean = true;
    while (srcLeft > 0) {
        if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            grow(out, dst, dstLeft, dstLeft + 16);
            continue;
        }
        // An invalid byte, or a lead byte cut off by the end: U+FFFD in its place.
        clean = false;
        // Only one byte is skipped, so the byte after it gets its own chance to start a character.
        ++src;
        --srcLeft;
        grow(out, dst, dstLeft, 3);
        memcpy(dst, "\xEF\xBF\xBD", 3);
        dst += 3;
        dstLeft -= 3;
    }
    out.resize(dst - out.data());
    if (lossless)
        *lossless = clean;
    return QString::fromUtf8(out);
}

} // namespace TextCodec
