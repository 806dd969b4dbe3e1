// The encodings of text files: the UTF-8 test, the loads, line breaks and the saves.
#include "TestSupport.h"
#include "TextCodec.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using TextCodec::LineBreak;
// Makes the enum known to Qt's meta-type system, through which QFETCH reads the lineBreak column
// back. The macro has to stand at global scope, outside any namespace or class.
Q_DECLARE_METATYPE(TextCodec::LineBreak)

class TestCodec : public QObject {
    Q_OBJECT
private slots:
    // True means the bytes prove UTF-8, not merely that they are valid: pure ASCII and empty input
    // answer false. A leading mark settles the answer, even with an invalid FF right behind it.
    void isUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("mark, then anything") << QByteArray("\xEF\xBB\xBF\xFF") << true;
        QTest::newRow("plain ASCII") << QByteArray("\\section{a}\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("Hangul") << s("한글").toUtf8() << true;
        QTest::newRow("code page 949") << Hangul949 << false;
        // The sole non-ASCII character starts at byte 20000, past 16384, so a test that sampled
        // just the first 16 KiB would see plain ASCII and answer false.
        QTest::newRow("first non-ASCII after 16 KiB")
            << QByteArray(20000, 'a') + s("한").toUtf8() << true;
        // The reverse trap: EC 9D B4 is a valid three-byte sequence, and the bytes that rule UTF-8
        // out come 20000 letters later, so one good character must not end the scan.
        QTest::newRow("949 whose first bytes look like UTF-8")
            << QByteArray("\xEC\x9D\xB4") + QByteArray(20000, 'a') + Hangul949 << false;
        QTest::newRow("one stray byte late in UTF-8")
            << s("한").toUtf8() + QByteArray(100, 'a') + QByteArray("\xA0") << false;
        // C0 AF would decode to U+002F, a slash that has a one-byte form. The next rows hold the
        // other range limits: E0 80 80 is overlong too, ED A0 80 would be U+D800 and F4 90 80 80
        // would be U+110000.
        QTest::newRow("overlong C0") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("E0 needs A0..BF") << QByteArray("\xE0\x80\x80") << false;
        QTest::newRow("surrogate ED A0") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("F4 above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
        // ED 95 is the start of a three-byte character with its last byte gone; an unfinished
        // sequence at the end counts as invalid.
        QTest::newRow("cut off at the end") << QByteArray("ab\xED\x95") << false;
        QTest::newRow("extra continuation") << QByteArray("\xC3\xA9\x80") << false;
    }
    void isUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QCOMPARE(TextCodec::IsUtf8(bytes), utf8);
    }

    void loads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8Load");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("UTF-8 mark skipped")
            << QByteArray("\xEF\xBB\xBF\\a\r\nb") << true << s("\\a\nb") << LineBreak::CrLf << true;
        QTest::newRow("general: UTF-8 mark")
            << QByteArray("\xEF\xBB\xBFx\n") << false << s("x\n") << LineBreak::Lf << true;
        // The length is passed because the data holds zero bytes; without it QByteArray would stop
        // at the first one and keep three bytes. 5C D5 is U+D55C, low byte first.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE\x5C\x00\x5C\xD5\x0A\x00", 8) << false
                                   << s("\\한\n") << LineBreak::Lf << true;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\xD5\x5C\x00\x0D", 6) << false
                                   << s("한\n") << LineBreak::Cr << true;
        QTest::newRow("code page 949, backslash kept, UHC")
            << QByteArray("\\section{") + Hangul949 + Ttom949 + "}\r\n"
            << false << s("\\section{한글똠}\n") << LineBreak::CrLf << true;
        // The lone lead byte becomes U+FFFD and clears lossless, so a caller can tell that saving
        // would not give back the same bytes.
        QTest::newRow("949 with a cut-off lead byte")
            << Hangul949 + QByteArray("\xC7") << false << s("한글\uFFFD") << LineBreak::CrLf
            << false;
        QTest::newRow("ASCII through the general load")
            << QByteArray("a\nb") << false << s("a\nb") << LineBreak::Lf << true;
        // One U+2028 outweighs the CR LF pair beside it. In the text each kind of break becomes a
        // plain \n.
        QTest::newRow("U+2028 wins") << s("a\u2028b\r\nc").toUtf8() << true << s("a\nb\nc")
                                     << LineBreak::LineSeparator << true;
        QTest::newRow("mixed CR and LF is CR LF")
            << QByteArray("a\rb\nc") << true << s("a\nb\nc") << LineBreak::CrLf << true;
        QTest::newRow("no line break is CR LF")
            << QByteArray("a") << true << s("a") << LineBreak::CrLf << true;
        QTest::newRow("empty") << QByteArray() << false << QString() << LineBreak::CrLf << true;
        QTest::newRow("UTF-16 with an unpaired surrogate")
            << QByteArray("\xFE\xFF\xDB\xFF\x00\x61", 6) << false << s("\uFFFDa") << LineBreak::CrLf
            << false;
        QTest::newRow("UTF-16 text starting with U+FEFF keeps it")
            << QByteArray("\xFE\xFF\xFE\xFF\x00\x61", 6) << false << QString(QChar(0xFEFF)) + u'a'
            << LineBreak::CrLf << true;
        // The literal is split because a hex escape takes in all hex digits that follow: "\xBFa"
        // would be read as one escape. Just the first mark is dropped; the second stays as text.
        QTest::newRow("UTF-8 text starting with U+FEFF after the mark keeps it")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a")
            << true << QString(QChar(0xFEFF)) + u'a' << LineBreak::CrLf << true;
        QTest::newRow("invalid UTF-8 after the mark") << QByteArray("\xEF\xBB\xBFok\xFF") << true
                                                      << s("ok\uFFFD") << LineBreak::CrLf << false;
    }
    void loads() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8Load);
        QFETCH(QString, text);
        QFETCH(LineBreak, lineBreak);
        QFETCH(bool, lossless);
        const TextCodec::Decoded d =
            utf8Load ? TextCodec::LoadUtf8(bytes) : TextCodec::LoadGeneral(bytes);
        QCOMPARE(d.text, text);
        QCOMPARE(d.lineBreak, lineBreak);
        QCOMPARE(d.lossless, lossless);
    }

    // Three bytes are the mark and half a code unit. This throws, unlike an unpaired surrogate,
    // which loads as U+FFFD with lossless false.
    void oddUtf16IsAnError() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TextCodec::LoadGeneral(QByteArray("\xFF\xFE\x41", 3)));
    }

    // Each file uses a single kind of break and has no blanks at line ends; mixed breaks or
    // trailing blanks would not come back byte for byte.
    void roundTrips_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("CR LF with a final break") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF without a final break") << QByteArray("a\nb");
        QTest::newRow("CR") << QByteArray("a\rb\r");
        QTest::newRow("U+2028") << s("a\u2028b").toUtf8();
        QTest::newRow("empty lines") << QByteArray("\n\n");
    }
    void roundTrips() {
        QFETCH(QByteArray, file);
        const TextCodec::Decoded d = TextCodec::LoadUtf8(file);
        QCOMPARE(TextCodec::JoinLines(d.text, d.lineBreak).toUtf8(), file);
    }

    // Blanks and tabs go from the end of each line, while the leading tab stays. The last line
    // becomes empty, but the break before it is kept.
    void savesTrimLineEnds() {
        QCOMPARE(TextCodec::JoinLines(s("a  \n\tb\t\n  "), LineBreak::Lf), s("a\n\tb\n"));
    }

    // bad starts at -1 so that the 0 below proves the call wrote it. The emoji is two UTF-16 units
    // yet gives one '?' and a bad of 1; the euro sign has a code of its own, A2 E6.
    void cp949Encoding() {
        int bad = -1;
        QCOMPARE(TextCodec::EncodeCp949(s("\\section{한글똠}"), &bad),
                 QByteArray("\\section{") + Hangul949 + Ttom949 + "}");
        QCOMPARE(bad, 0);
        QCOMPARE(TextCodec::EncodeCp949(s("a😀b€"), &bad), QByteArray("a?b\xA2\xE6"));
        QCOMPARE(bad, 1);
        QCOMPARE(TextCodec::EncodeUtf8WithMark(s("x")), QByteArray("\xEF\xBB\xBFx"));
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
