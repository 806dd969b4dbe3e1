// The start's rules that need no window: the command line, the command frame, the
// program's identity and the choice of tab for a handed-over file.
#include "CommandFrame.h"
#include "CommandLine.h"
#include "ProgramIdentity.h"
#include "TabChoice.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using CommandLine::Message;
using Messages = std::vector<Message>;
// Lets a whole message list be one data column, so that a row states the number, order and
// contents of its messages together.
Q_DECLARE_METATYPE(Messages)

class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Runs before the data functions' rows are used. Some rows depend on what exists here:
    // missing.tex and a.tex are deliberately absent from the list, and "folder" is a directory,
    // not a file.
    void initTestCase() {
        QVERIFY(dir.isValid());
        for (const char* name : {"file.tex", "b.tex", "한글 이름.tex"}) {
            QFile f(dir.filePath(s(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }

    // The codes as the rows show them: 1 is a file, 2 the text of -C, 3 the text of -L, and 4 a
    // file named by an inverse search, sent in place of code 1.
    void handOff_data() {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<Messages>("expected");
        const QString d = dir.path() + u'/';
        QTest::newRow("nothing") << QStringList() << Messages{};
        QTest::newRow("one file, expanded against the second start's folder")
            << QStringList{s("file.tex")} << Messages{{1, d + s("file.tex")}};
        QTest::newRow("file then options in order, lower-case letters")
            << QStringList{s("file.tex"), s("-c12"), s("-L30")}
            << Messages{{1, d + s("file.tex")}, {2, s("12")}, {3, s("30")}};
        // The file moves to the front, while the options keep their own order: -L10 -C3 b.tex
        // gives codes 1, 3, 2.
        QTest::newRow("options before the file still follow its code 1")
            << QStringList{s("-L10"), s("-C3"), s("b.tex")}
            << Messages{{1, d + s("b.tex")}, {3, s("10")}, {2, s("3")}};
        // The message is sent even without a number; ReadInteger turns such an empty text into 0.
        QTest::newRow("bare -C sends an empty column")
            << QStringList{s("-C")} << Messages{{2, QString()}};
        // The cut counts the characters after the option letter, so 19 digits become the first 15.
        QTest::newRow("option text cut to 15 characters")
            << QStringList{s("-L1234567890123456789")} << Messages{{3, s("123456789012345")}};
        QTest::newRow("a file that does not exist yet is sent, a folder not")
            << QStringList{s("missing.tex"), s("folder"), s("한글 이름.tex")}
            << Messages{{1, d + s("missing.tex")}, {1, d + s("한글 이름.tex")}};
        // Unlike a plain file name, which is sent even when missing, the name is dropped here; the
        // -L7 after it still goes out.
        QTest::newRow("an inverse search into a missing file sends no file")
            << QStringList{s("--inverse-search"), s("missing.tex"), s("-L7")}
            << Messages{{3, s("7")}};
        QTest::newRow("absolute and dotted names are cleaned")
            << QStringList{d + s("folder/../b.tex")} << Messages{{1, d + s("b.tex")}};
        QTest::newRow("a viewer's inverse search shows its file")
            << QStringList{s("--inverse-search"), s("b.tex"), s("-L7")}
            << Messages{{4, d + s("b.tex")}, {3, s("7")}};
    }
    // The temporary folder plays the second start's working directory. Sizes are compared first
    // because a failed QCOMPARE leaves the function, which keeps the loop from indexing past the
    // end of expected.
    void handOff() {
        QFETCH(QStringList, parameters);
        QFETCH(Messages, expected);
        const Messages got = CommandLine::HandOffMessages(parameters, dir.path());
        QCOMPARE(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].code, expected[i].code);
            QCOMPARE(got[i].text, expected[i].text);
        }
    }

    // A first start has no window to send to, so the file comes back as a path of its own and
    // caret holds just the option messages, with the same codes as a hand-off.
    void firstStart_data() {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("file");
        QTest::addColumn<Messages>("caret");
        const QString d = dir.path() + u'/';
        QTest::newRow("no parameters opens an empty name")
            << QStringList() << QString() << Messages{};
        QTest::newRow("-L10 before the file is an option, not the file")
            << QStringList{s("-L10"), s("file.tex")} << d + s("file.tex") << Messages{{3, s("10")}};
        // a.tex does not exist in the folder, yet it is still the file to open; b.tex is dropped
        // rather than opened second.
        QTest::newRow("only the first file is opened")
            << QStringList{s("a.tex"), s("b.tex"), s("-c4")} << d + s("a.tex")
            << Messages{{2, s("4")}};
        QTest::newRow("a lone option applies too")
            << QStringList{s("-l7")} << QString() << Messages{{3, s("7")}};
        QTest::newRow("an inverse search with no window yet opens its file")
            << QStringList{s("--inverse-search"), s("b.tex"), s("-L2")} << d + s("b.tex")
            << Messages{{3, s("2")}};
    }

    // Which tab shows a file asked for from outside it.
    void tabChoice_data() {
        // The rows give an order of precedence: a tab that already holds the file wins even if
        // modified, then an untouched active tab, even with newTabs set. After that a hand-off may
        // reuse an unmodified tab if newTabs is off, while navigation takes a new one.
        QTest::addColumn<bool>("navigation");
        QTest::addColumn<bool>("inATab");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("untouched");
        QTest::addColumn<bool>("newTabs");
        QTest::addColumn<int>("where");
        using W = TabChoice::Where;
        QTest::newRow("hand-off: a file in a tab is shown there")
            << false << true << true << false << true << int(W::ItsTab);
        QTest::newRow("hand-off: an unmodified tab takes the file")
            << false << false << false << false << false << int(W::ActiveTab);
        QTest::newRow("hand-off: unsaved text is never replaced")
            << false << false << true << false << false << int(W::NewTab);
        QTest::newRow("hand-off: every file in a tab of its own")
            << false << false << false << false << true << int(W::NewTab);
        QTest::newRow("hand-off: the untouched first tab is used")
            << false << false << false << true << true << int(W::ActiveTab);
        QTest::newRow("navigation: an open file's tab")
            << true << true << false << false << false << int(W::ItsTab);
        QTest::newRow("navigation: never in the active tab")
            << true << false << false << false << false << int(W::NewTab);
        QTest::newRow("navigation: the untouched first tab is used")
            << true << false << false << true << false << int(W::ActiveTab);
    }
    void tabChoice() {
        QFETCH(bool, navigation);
        QFETCH(bool, inATab);
        QFETCH(bool, modified);
        QFETCH(bool, untouched);
        QFETCH(bool, newTabs);
        QFETCH(int, where);
        TabChoice::Tabs tabs;
        tabs.fileInATab = inATab;
        tabs.activeModified = modified;
        tabs.activeUntouched = untouched;
        // The enum results travel as int in the table, so Where needs no meta-type declaration;
        // the purpose is rebuilt here from a bool.
        const auto purpose =
            navigation ? TabChoice::Purpose::Navigation : TabChoice::Purpose::HandOff;
        QCOMPARE(int(TabChoice::Choose(purpose, tabs, newTabs)), where);
    }
    void firstStart() {
        QFETCH(QStringList, parameters);
        QFETCH(QString, file);
        QFETCH(Messages, caret);
        const CommandLine::FirstStart plan = CommandLine::PlanFirstStart(parameters, dir.path());
        QCOMPARE(plan.fileName, file);
        QCOMPARE(plan.caret.size(), caret.size());
        for (size_t i = 0; i < caret.size(); ++i)
            QVERIFY(plan.caret[i] == caret[i]);
    }

    // The whole text must be a number that fits 32 bits, otherwise the result is 0: "12abc" does
    // not give 12, and 2147483648, one above the largest int, does not wrap to a negative value.
    void readInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << s("12") << 12;
        QTest::newRow("negative") << s("-3") << -3;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << s("12abc") << 0;
        QTest::newRow("largest") << s("2147483647") << 2147483647;
        QTest::newRow("too large for 32 bits") << s("2147483648") << 0;
        // Fifteen characters is the longest text an option can hand over, so this is the largest
        // number that can arrive that way.
        QTest::newRow("15 nines") << s("999999999999999") << 0;
    }
    void readInteger() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(CommandLine::ReadInteger(text), value);
    }

    // A copy-data frame is three little-endian 32-bit numbers (kind, code, text length) and then
    // the text with a closing zero that the length includes. "30" therefore has length 3 and makes
    // a frame of 15 bytes.
    void frames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("parse");
        QTest::addColumn<QByteArray>("text");
        using CommandFrame::Parse;
        const QByteArray good = CommandFrame::EncodeCopyData(3, "30");
        QTest::newRow("complete") << good << int(Parse::Complete) << QByteArray("30");
        QTest::newRow("empty text is one zero byte")
            << CommandFrame::EncodeCopyData(2, {}) << int(Parse::Complete) << QByteArray();
        // The length is 5 for the bytes 61 62 00 63 00. The text stops at "ab", but all 17 bytes
        // must be consumed, or the rest would be taken for the next frame.
        QTest::newRow("text ends at its first zero")
            << QByteArray::fromHex("01000000010000000500000061620063") + QByteArray(1, '\0')
            << int(Parse::Complete) << QByteArray("ab");
        QTest::newRow("short header") << good.left(6) << int(Parse::NeedMore) << QByteArray();
        // Just the closing zero is missing. The length promises one more byte, so the answer is
        // NeedMore; in the next row all promised bytes are there without a zero, and more input
        // could not mend that.
        QTest::newRow("short text")
            << good.left(good.size() - 1) << int(Parse::NeedMore) << QByteArray();
        QTest::newRow("zero-less text") << QByteArray::fromHex("0100000001000000020000006162")
                                        << int(Parse::Malformed) << QByteArray();
        QTest::newRow("cbData zero") << QByteArray::fromHex("010000000100000000000000")
                                     << int(Parse::Malformed) << QByteArray();
        // FFFF0100 is 0x0001FFFF, a length of 131071. It is refused from the header alone, without
        // waiting for the bytes to arrive.
        QTest::newRow("oversized") << QByteArray::fromHex("0100000001000000FFFF0100")
                                   << int(Parse::Malformed) << QByteArray();
        QTest::newRow("unknown kind")
            << QByteArray::fromHex("09000000") << int(Parse::Malformed) << QByteArray();
        QTest::newRow("show") << CommandFrame::EncodeSimple(CommandFrame::Kind::Show)
                              << int(Parse::Complete) << QByteArray();
    }
    // Consumed size and text are checked for complete frames alone; in the other rows the text
    // column is a filler.
    void frames() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, parse);
        QFETCH(QByteArray, text);
        CommandFrame::Request request;
        qsizetype consumed = 0;
        QCOMPARE(int(CommandFrame::DecodeRequest(bytes, request, consumed)), parse);
        if (parse == int(CommandFrame::Parse::Complete)) {
            QCOMPARE(consumed, bytes.size());
            QCOMPARE(request.text, text);
        }
    }

    // The 1 taken off leaves room for the closing zero, so the frame comes to exactly
    // MaxFrameSize. Decoding two frames joined together shows that one call takes one frame and
    // reports where the next begins.
    void largestFrameFits() {
        const QByteArray text(CommandFrame::MaxFrameSize - CommandFrame::CopyDataHeaderSize - 1,
                              'x');
        const QByteArray frame = CommandFrame::EncodeCopyData(1, text);
        QCOMPARE(frame.size(), CommandFrame::MaxFrameSize);
        CommandFrame::Request request;
        qsizetype consumed = 0;
        QCOMPARE(CommandFrame::DecodeRequest(frame + frame, request, consumed),
                 CommandFrame::Parse::Complete);
        QCOMPARE(consumed, frame.size());
        QCOMPARE(request.code, 1u);
        QCOMPARE(request.text, text);
    }

    // The two flags look at the whole path in any case, so a folder name is enough. The title is
    // the file name up to its first dot with all but the first character lowered: TextViewer gives
    // Textviewer, while viewer keeps its small v.
    void identity_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("frontEnd");
        QTest::addColumn<bool>("texLive");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed")
            << s("/usr/lib/texlive-pelravolt/PelRavolt") << true << true << s("Pelravolt");
        QTest::newRow("extension cut at the first dot")
            << s("/opt/PELRAVOLT.Main.exe") << true << false << s("Pelravolt");
        QTest::newRow("name in a folder, any case")
            << s("/home/u/pelRavolt-build/viewer") << true << false << s("viewer");
        QTest::newRow("viewer") << s("/opt/TeXLive/TextViewer") << false << true << s("Textviewer");
    }
    void identity() {
        QFETCH(QString, path);
        QFETCH(bool, frontEnd);
        QFETCH(bool, texLive);
        QFETCH(QString, title);
        QCOMPARE(ProgramIdentity::PathContains(path, s("PELRAVOLT")), frontEnd);
        QCOMPARE(ProgramIdentity::PathContains(path, s("TEXLIVE")), texLive);
        QCOMPARE(ProgramIdentity::DefaultApplicationTitle(path), title);
        // Lowering the title makes programs whose titles differ just in case share one lock name.
        QCOMPARE(ProgramIdentity::LockName(title), title.toLower());
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
