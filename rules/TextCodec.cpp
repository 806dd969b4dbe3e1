/*
 * Decides how a file's bytes are encoded, turns them into text and turns text back into bytes. The
 * choice rests on a leading mark and on counts of well-formed and broken UTF-8 sequences. From
 * there two paths lead on: Load and its two variants split the text into lines for the editor and
 * note the kind of break, while DecodeExact leaves the breaks in place so that EncodeExact can
 * write them back. Both paths share decodeUtf8 and decodeGeneral, and the encoding name set at
 * decoding is what EncodeExact chooses by.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <stdexcept>

namespace TextCodec {
namespace {

bool isCont(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

// Length of the well-formed UTF-8 sequence at i, or 0.
int sequenceLength(const QByteArray& b, qsizetype i) {
    // Plain char may be signed, so bytes are compared as unsigned; otherwise those from 0x80 up
    // could be negative and miss every range below.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const qsizetype n = b.size();
    const unsigned char c = at(i);
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    // C0 and C1 are left out because they could start nothing but overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c == 0xE0) {
        // After E0 a second byte below A0 would be an overlong form of a character under U+0800.
        len = 3, lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        len = 3;
    } else if (c == 0xED) {
        // ED A0 and up would encode the surrogates from U+D800.
        len = 3, hi = 0x9F;
    } else if (c == 0xF0) {
        // F0 with a second byte below 90 would be an overlong form of a character under U+10000.
        len = 4, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        len = 4;
    } else if (c == 0xF4) {
        // F4 90 would already lie above U+10FFFF.
        len = 4, hi = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the reads below, which would run past the end on a sequence cut off
    // there.
    if (i + len > n)
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if (!isCont(at(i + k)))
            return 0;
    return len;
}

QString decodeUtf8(const QByteArray& bytes, bool* lossless) {
    // Stateless makes a sequence cut off at the end an error instead of input held back for a next
    // call. ConvertInitialBom keeps a U+FEFF as text, since the callers have already removed the
    // file's mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (lossless)
        *lossless = !decoder.hasError();
    return text;
}

QString decodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding encoding, bool* lossless) {
    if (bytes.size() % 2 != 0)
        throw std::runtime_error("The UTF-16 file has an odd number of bytes.");
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    *lossless = !decoder.hasError();
    // Qt keeps unpaired surrogates, which no encoding can write back.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A proper pair is stepped over whole, so its low half is not taken for an unpaired one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
            *lossless = false;
        }
    }
    return text;
}

} // namespace

namespace {

struct Utf8Counts {
    qsizetype wellFormed = 0; // well-formed multi-byte sequences
    qsizetype broken = 0;     // bytes from 0x80 up that start none
};

// Counts the multi-byte sequences; with stopAtBroken the count ends at the first
// broken byte.
Utf8Counts countSequences(const QByteArray& bytes, bool stopAtBroken) {
    Utf8Counts counts;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int len = sequenceLength(bytes, i);
        if (len == 0) {
            ++counts.broken;
            if (stopAtBroken)
                break;
            // Moves one byte on, so the rest of a failed sequence is judged afresh: E2 82 41
            // counts two broken bytes, then an ASCII one.
            ++i;
        } else {
            ++counts.wellFormed;
            i += len;
        }
    }
    return counts;
}

} // namespace

bool IsMostlyUtf8(const QByteArray& bytes) {
    // A UTF-16 mark settles the matter, and the file is left to decodeGeneral.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    const Utf8Counts counts = countSequences(bytes, false);
    // With 2 broken bytes, 8 well-formed sequences are enough and 7 are not. A file without broken
    // bytes gets false here, as IsUtf8 answers for it.
    return counts.broken > 0 && counts.wellFormed >= 4 * counts.broken;
}

bool IsUtf8(const QByteArray& bytes) {
    // The mark decides alone, even if broken bytes follow; LoadUtf8 then reports them.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    // One broken byte is enough for a no, so the count may stop there.
    const Utf8Counts counts = countSequences(bytes, true);
    return counts.broken == 0 && counts.wellFormed > 0;
}

Decoded SplitLines(const QString& raw) {
    Decoded out;
    bool cr = false, lf = false, ls = false;
    QString text;
    text.reserve(raw.size());
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = raw[i];
        const int eol = LineBreakAt(raw, i);
        if (eol == 0) {
            text += c;
            continue;
        }
        text += u'\n';
        cr = cr || c == u'\r';
        // A CR LF arrives with c as the CR, so its LF has to be noted through eol; both flags set
        // then give CrLf. Text without a break gives CrLf too.
        lf = lf || c == u'\n' || eol == 2;
        ls = ls || c == QChar(0x2028);
        // The loop adds one itself, so this skips just the LF of a CR LF.
        i += eol - 1;
    }
    out.text = text;
    out.lineBreak = ls            ? LineBreak::LineSeparator
                    : (cr && !lf) ? LineBreak::Cr
                    : (lf && !cr) ? LineBreak::Lf
                                  : LineBreak::CrLf;
    return out;
}

Decoded LoadUtf8(const QByteArray& bytes) {
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    bool lossless = true;
    Decoded out = SplitLines(decodeUtf8(body, &lossless));
    out.lossless = lossless;
    out.mark = body.size() != bytes.size();
    if (!lossless) {
        // The line of the first broken byte: line breaks before it, CR LF counted once.
        qsizetype i = 0;
        // Walks whole sequences, so that i stops on the first byte that starts none.
        while (i < body.size() &&
               (static_cast<unsigned char>(body[i]) < 0x80 || sequenceLength(body, i) > 0))
            i += static_cast<unsigned char>(body[i]) < 0x80 ? 1 : sequenceLength(body, i);
        int line = 1;
        // In "a", CR, LF, "b", FF the broken byte is at 4; the CR is passed over, the LF counts,
        // and the line is 2.
        for (qsizetype k = 0; k < i; ++k)
            if (body[k] == '\n' || (body[k] == '\r' && (k + 1 >= i || body[k + 1] != '\n')))
                ++line;
        out.firstBadLine = line;
    }
    return out;
}

namespace {
// Plain ASCII reads the same in every encoding offered; text added to it is written as
// UTF-8, which TeX reads.
bool isPlainAscii(const QByteArray& bytes) {
    // Empty input passes as ASCII too, and so ends up as UTF-8.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Which load a file gets, without the EUC-KR open.
bool loadsAsUtf8(const QByteArray& bytes) {
    return IsUtf8(bytes) || IsMostlyUtf8(bytes);
}
} // namespace

Decoded Load(const QByteArray& bytes, bool codePage949) {
    // Plain ASCII also goes to LoadGeneral, because neither UTF-8 test accepts it.
    return !codePage949 && loadsAsUtf8(bytes) ? LoadUtf8(bytes) : LoadGeneral(bytes);
}

namespace {
// The general choice without line splitting: FF FE is UTF-16 LE, FE FF UTF-16 BE, EF BB
// BF UTF-8, each with its mark; without a mark the bytes are code page 949.
Exact decodeGeneral(const QByteArray& bytes) {
    Exact out;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        out.mark = true;
        out.text =
            decodeUtf16(bytes.mid(2), little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                        &out.lossless);
        // The UTF-8 branch below sets no name, since Exact starts out with that one.
        out.encoding = little ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.mark = true;
        out.text = decodeUtf8(bytes.mid(3), &out.lossless);
    } else {
        out.text = DecodeCp949(bytes, &out.lossless);
        out.encoding = QStringLiteral("CP949");
    }
    return out;
}
} // namespace

Exact DecodeExact(const QByteArray& bytes) {
    // ASCII is kept away from decodeGeneral, which would name it CP949; characters added later are
    // then written as UTF-8.
    if (!isPlainAscii(bytes) && !loadsAsUtf8(bytes))
        return decodeGeneral(bytes);
    Exact out;
    out.mark = bytes.startsWith("\xEF\xBB\xBF");
    out.text = decodeUtf8(out.mark ? bytes.mid(3) : bytes, &out.lossless);
    return out;
}

QByteArray EncodeExact(const Exact& text, int* unrepresentable) {
    // The UTF branches do not touch the count, so it is cleared here for them.
    if (unrepresentable)
        *unrepresentable = 0;
    if (text.encoding == QStringLiteral("CP949"))
        return EncodeCp949(text.text, unrepresentable);
    if (text.encoding.startsWith(QStringLiteral("UTF-16"))) {
        const bool little = text.encoding == QStringLiteral("UTF-16LE");
        QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        // The encoder writes no mark by default, so it is put in front by hand. The mark field
        // need not be asked, as decodeGeneral sets it for all UTF-16.
        return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF", 2) + QByteArray(encoder(text.text));
    }
    return text.mark ? EncodeUtf8WithMark(text.text) : text.text.toUtf8();
}

Decoded LoadGeneral(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return LoadUtf8(bytes); // which finds the line of a broken byte
    const Exact exact = decodeGeneral(bytes);
    Decoded out = SplitLines(exact.text);
    out.lossless = exact.lossless;
    out.encoding = exact.encoding;
    out.mark = exact.mark;
    // decodeGeneral names unmarked bytes CP949, ASCII included, so the name is corrected here.
    if (out.encoding == u"CP949" && isPlainAscii(bytes))
        out.encoding = QStringLiteral("UTF-8");
    return out;
}

QString JoinLines(const QString& text, LineBreak lineBreak) {
    const QString eol = lineBreak == LineBreak::CrLf ? QStringLiteral("\r\n")
                        : lineBreak == LineBreak::Lf ? QStringLiteral("\n")
                        : lineBreak == LineBreak::Cr ? QStringLiteral("\r")
                                                     : QString(QChar(0x2028));
    QString out;
    // The extra fortieth leaves room for breaks longer than the single "\n"; the string still
    // grows if that is too little.
    out.reserve(text.size() + text.size() / 40);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        qsizetype trimmed = end;
        // Stopping at start keeps the index valid on a line of blanks alone, which becomes empty.
        // With CrLf, "a \nb\t" turns into "a", CR LF, "b".
        while (trimmed > start && (text[trimmed - 1] == u' ' || text[trimmed - 1] == u'\t'))
            --trimmed;
        out += QStringView(text).mid(start, trimmed - start);
        // The last piece gets no break. For text ending in "\n" that piece is empty, so the final
        // break is kept and none is added.
        if (last)
            break;
        out += eol;
        start = end + 1;
    }
    return out;
}

QByteArray EncodeUtf8WithMark(const QString& text) {
    return "\xEF\xBB\xBF" + text.toUtf8();
}

} // namespace TextCodec
