// The encodings of text files: the UTF-8 test, the loads, line breaks and the saves.
#include "ProjectReplace.h"
#include "TestSupport.h"
#include "TextCodec.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using TextCodec::LineBreak;
Q_DECLARE_METATYPE(TextCodec::LineBreak)

namespace {
// "한글" in code page 949; 0x5C stays the backslash. "똠" exists only in the UHC part.
const QByteArray Hangul949("\xC7\xD1\xB1\xDB");
const QByteArray Ttom949("\x8C\x63");
} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void isUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("mark, then anything") << QByteArray("\xEF\xBB\xBF\xFF") << true;
        QTest::newRow("plain ASCII") << QByteArray("\\section{a}\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("Hangul") << s("한글").toUtf8() << true;
        QTest::newRow("code page 949") << Hangul949 << false;
        QTest::newRow("first non-ASCII after 16 KiB")
            << QByteArray(20000, 'a') + s("한").toUtf8() << true;
        QTest::newRow("949 whose first bytes look like UTF-8")
            << QByteArray("\xEC\x9D\xB4") + QByteArray(20000, 'a') + Hangul949 << false;
        QTest::newRow("one stray byte late in UTF-8")
            << s("한").toUtf8() + QByteArray(100, 'a') + QByteArray("\xA0") << false;
        QTest::newRow("overlong C0") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("E0 needs A0..BF") << QByteArray("\xE0\x80\x80") << false;
        QTest::newRow("surrogate ED A0") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("F4 above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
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
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE\x5C\x00\x5C\xD5\x0A\x00", 8) << false
                                   << s("\\한\n") << LineBreak::Lf << true;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\xD5\x5C\x00\x0D", 6) << false
                                   << s("한\n") << LineBreak::Cr << true;
        QTest::newRow("code page 949, backslash kept, UHC")
            << QByteArray("\\section{") + Hangul949 + Ttom949 + "}\r\n"
            << false << s("\\section{한글똠}\n") << LineBreak::CrLf << true;
        QTest::newRow("949 with a cut-off lead byte")
            << Hangul949 + QByteArray("\xC7") << false << s("한글\uFFFD") << LineBreak::CrLf
            << false;
        QTest::newRow("ASCII through the general load")
            << QByteArray("a\nb") << false << s("a\nb") << LineBreak::Lf << true;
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

    void oddUtf16IsAnError() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TextCodec::LoadGeneral(QByteArray("\xFF\xFE\x41", 3)));
    }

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

    void savesTrimLineEnds() {
        QCOMPARE(TextCodec::JoinLines(s("a  \n\tb\t\n  "), LineBreak::Lf), s("a\n\tb\n"));
    }

    void cp949Encoding() {
        int bad = -1;
        QCOMPARE(TextCodec::EncodeCp949(s("\\section{한글똠}"), &bad),
                 QByteArray("\\section{") + Hangul949 + Ttom949 + "}");
        QCOMPARE(bad, 0);
        QCOMPARE(TextCodec::EncodeCp949(s("a😀b€"), &bad), QByteArray("a?b\xA2\xE6"));
        QCOMPARE(bad, 1);
        QCOMPARE(TextCodec::EncodeUtf8WithMark(s("x")), QByteArray("\xEF\xBB\xBFx"));
    }

    // A file in no tab changed in some lines: every other byte stays, its encoding, mark
    // and each line's own break included; a file that cannot be written back faithfully
    // is left as it was, with the reason.
    void changesLinesOfAFileInPlace_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("after"); // the new second line
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("error");
        const auto utf16 = [](const char* marker, QStringEncoder::Encoding e, const QString& t) {
            QStringEncoder encoder(e);
            return QByteArray(marker, 2) + QByteArray(encoder(t));
        };
        QTest::newRow("ASCII gets UTF-8")
            << QByteArray("a\r\nold\r\n") << s("새") << s("a\r\n새\r\n").toUtf8() << QString();
        QTest::newRow("UTF-8, mixed breaks, blanks at line ends")
            << s("가  \r\nold\nc \r").toUtf8() << s("새") << s("가  \r\n새\nc \r").toUtf8()
            << QString();
        QTest::newRow("UTF-8 with its mark, no final break") << QByteArray("\xEF\xBB\xBF"
                                                                           "a\nold")
                                                             << s("새")
                                                             << QByteArray("\xEF\xBB\xBF"
                                                                           "a\n") +
                                                                    s("새").toUtf8()
                                                             << QString();
        QTest::newRow("UTF-16 LE")
            << utf16("\xFF\xFE", QStringEncoder::Utf16LE, s("가\r\nold\r\n")) << s("새")
            << utf16("\xFF\xFE", QStringEncoder::Utf16LE, s("가\r\n새\r\n")) << QString();
        QTest::newRow("UTF-16 BE, U+2028")
            << utf16("\xFE\xFF", QStringEncoder::Utf16BE, s("가\u2028old")) << s("😀")
            << utf16("\xFE\xFF", QStringEncoder::Utf16BE, s("가\u2028😀")) << QString();
        QTest::newRow("code page 949")
            << QByteArray(Hangul949 + "\r\nold\r\n") << s("똠")
            << QByteArray(Hangul949 + "\r\n" + Ttom949 + "\r\n") << QString();
        QTest::newRow("code page 949 cannot hold the new text")
            << QByteArray(Hangul949 + "\nold\n") << s("😀") << QByteArray(Hangul949 + "\nold\n")
            << s("1 character(s) of the new text cannot be written in EUC-KR");
        QTest::newRow("a byte UTF-8 cannot read")
            << QByteArray("\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xFF\nold") << s("x")
            << QByteArray("\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xFF\nold")
            << s("it holds bytes that are not valid in its encoding (UTF-8)");
        QTest::newRow("the line changed meanwhile")
            << QByteArray("a\nolder\n") << s("x") << QByteArray("a\nolder\n")
            << s("line 2 has changed since the preview");
        QTest::newRow("the file lost the line") << QByteArray("a") << s("x") << QByteArray("a")
                                                << s("line 2 has changed since the preview");
    }
    void changesLinesOfAFileInPlace() {
        QFETCH(QByteArray, file);
        QFETCH(QString, after);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString name = dir.filePath(s("f.tex"));
        writeFile(name, file);
        const ProjectReplace::FileChange change{name, {{2, s("old"), after}}, 1};
        QCOMPARE(ProjectReplace::ApplyToFile(change), error);
        QCOMPARE(readAll(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
