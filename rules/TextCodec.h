#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing text files in the encodings the window offers: UTF-8 (with or
// without its mark), UTF-16 little- or big-endian with their marks, and code page 949
// (the Korean system code page, a superset of EUC-KR, where byte 0x5C is the
// backslash). The editor holds text with "\n" between lines; the file's own kind of
// line break is remembered and written back.
namespace TextCodec {

enum class LineBreak { CrLf, Lf, Cr, LineSeparator };

struct Decoded {
    QString text; // lines joined by "\n"
    LineBreak lineBreak = LineBreak::CrLf;
    bool lossless = true; // false: some bytes did not decode and were replaced
    int firstBadLine = 0; // 1-based line of the first such byte, when known
    QString encoding = QStringLiteral("UTF-8"); // or UTF-16LE, UTF-16BE, CP949
    bool mark = false;                          // the file began with a byte-order mark
};

// Whether the file is UTF-8: it starts with the mark EF BB BF, or holds bytes from
// 0x80 up and every multi-byte sequence in the whole file is well-formed (no
// overlongs, no surrogates, nothing above U+10FFFF). Plain ASCII is not UTF-8.
bool IsUtf8(const QByteArray& bytes);

// A file that is UTF-8 but for a few bytes (a stray byte, a sequence cut off, an
// overlong form): its well-formed multi-byte sequences are at least four times as
// many as its broken ones. Read as code page 949 such a file would lose every
// syllable, where read as UTF-8 it loses only the broken bytes; a real code-page-949
// file is almost never mostly well-formed UTF-8 (its Hangul lead bytes B0-C8 are mostly
// no UTF-8 lead bytes at all).
bool IsMostlyUtf8(const QByteArray& bytes);

// The UTF-8 load: a leading mark is skipped, the rest decoded as UTF-8; broken bytes
// become U+FFFD, clear lossless and give firstBadLine.
Decoded LoadUtf8(const QByteArray& bytes);

// The general load: FF FE is UTF-16 LE, FE FF UTF-16 BE, EF BB BF UTF-8; without a
// mark the bytes are code page 949, but for plain ASCII, which reads the same in every
// encoding and is given UTF-8 (without mark) as its own, the encoding TeX reads.
// Throws std::runtime_error for UTF-16 of odd length.
Decoded LoadGeneral(const QByteArray& bytes);

// The load a file opened in a tab gets: a file that is UTF-8 but for a few broken
// bytes is read as UTF-8 with only those bytes replaced, not as code page 949 with
// every syllable garbled; codePage949 (the EUC-KR open) always takes the general load.
Decoded Load(const QByteArray& bytes, bool codePage949 = false);

// The length of the line break at raw[i]: 2 for CR LF, 1 for a lone CR, LF or U+2028,
// 0 for any other character.
inline int LineBreakAt(const QString& raw, qsizetype i) {
    const QChar c = raw[i];
    if (c == u'\r')
        return i + 1 < raw.size() && raw[i + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == QChar(0x2028) ? 1 : 0;
}

// Splits at CR LF, LF, CR and U+2028 (LineBreakAt); the kind is U+2028 if one occurs, else CR if
// there is CR and no LF, else LF if there is LF and no CR, else CR LF.
Decoded SplitLines(const QString& raw);

// Joins the editor's lines with the kind of break, trimming the blanks at line ends.
QString JoinLines(const QString& text, LineBreak lineBreak);

QByteArray EncodeUtf8WithMark(const QString& text);

// A file's text exactly as it stands, line breaks and all, with what writing it back
// byte for byte needs: the encoding Load chooses for it and whether it began with a
// mark (plain ASCII counts as UTF-8 here). Used to change a few lines of a file that is
// in no tab.
struct Exact {
    QString text;
    QString encoding = QStringLiteral("UTF-8"); // or UTF-16LE, UTF-16BE, CP949
    bool mark = false;                          // a byte-order mark came first
    bool lossless = true;
};
// Throws std::runtime_error for UTF-16 of odd length.
Exact DecodeExact(const QByteArray& bytes);
// The bytes of text in its encoding, with its mark if it had one; characters code page
// 949 cannot represent are counted in unrepresentable.
QByteArray EncodeExact(const Exact& text, int* unrepresentable = nullptr);

// Code page 949 bytes; a character it cannot represent is written as "?" and counted.
QByteArray EncodeCp949(const QString& text, int* unrepresentable = nullptr);

// Code page 949 to text; bytes that do not decode become U+FFFD and clear lossless
// (a lead byte cut off by the end of the file included).
QString DecodeCp949(const QByteArray& bytes, bool* lossless = nullptr);

} // namespace TextCodec
