// Shown runs in the main window's console: live output, input to the program, pages
// kept after the run.
#include "ConsoleDock.h"
#include "DocumentContext.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "ProcessLife.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs programs through a real TEditor_F window's TTeX driver and reads the results off the tab
// pages of its console. Programs run as child processes, so their output and the continuation
// callbacks arrive through the event loop and are awaited with QTRY_VERIFY, while page counts are
// checked directly after the call. initTestCase must come first: it puts a recorder named xelatex
// at the front of PATH and creates the document folder. The last test takes that PATH entry away
// again to reach the real XeLaTeX.
class TestConsole : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // The name holds Hangul and a blank, so each run here also has to cope with such a working
    // folder.
    QString docs;

    // The index is the tab's present position, so it shifts down once an earlier page is closed.
    static QString pageText(QTabWidget* pages, int index) {
        return pages->widget(index)->findChild<QPlainTextEdit*>(s("output"))->toPlainText();
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        const QString bin = tmp.filePath(s("bin"));
        QDir().mkpath(bin);
        QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + s("/xelatex")));
        // Being first in PATH is what makes the link win over an installed xelatex;
        // realXeLaTeXOnAKoreanDocument relies on that position too.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(tmp.filePath(s("record.log"))));
        docs = tmp.filePath(s("문서 폴더"));
        QDir().mkpath(docs);
        QFile f(docs + s("/a.tex"));
        // Opening for writing creates the empty file; BuildTarget::For gives no file name for one
        // that does not exist.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void shownRunsGetAPageEach() {
        ProcessLife life(s("/opt/viewer/TextViewer"));
        TEditor_F window(life, {});
        TTeX& tex = Peek(window).Driver();
        tex.DistFolder.clear();
        const BuildTarget target =
            DocumentContext().Take(BuildTarget::For(docs + s("/a.tex"))).target;
        QTabWidget* pages = Peek(window).ConsolePages()->Pages();
        QCOMPARE(pages->count(), 0);

        // A build's run: its session reads it, its page shows it.
        qputenv("RECORD_OUTPUT", "This is XeTeX, 한글\\n");
        tex.RunToolShown(target, s("tex"), s("xelatex"), s(" -file-line-error a.tex"), true);
        // Unset at once, so that later runs do not inherit the text.
        qunsetenv("RECORD_OUTPUT");
        QCOMPARE(pages->count(), 1);
        // Two blanks: one joins program and arguments, the other is the leading blank of the
        // arguments themselves.
        QCOMPARE(pages->tabText(0), s("xelatex  -file-line-error a.tex"));
        QTRY_VERIFY(pageText(pages, 0).contains(s("[finished with exit code 0]")));
        QVERIFY(pageText(pages, 0).contains(s("This is XeTeX, 한글")));
        QFile log(tmp.filePath(s("record.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("stdin=open\n"));

        // Typed text reaches a waiting program's standard input.
        bool followed = false;
        tex.RunToolShown(target, s("tex"), s("bash"), s("-c \"read x; echo got:$x\""), true,
                         [&] { followed = true; });
        QCOMPARE(pages->count(), 2);
        auto* input = pages->widget(1)->findChild<QLineEdit*>(s("input"));
        input->setText(s("r"));
        // The program answers "got:r", which neither the command's own "got:$x" nor the typed "r"
        // contains, so a match can only be real output.
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY(pageText(pages, 1).contains(s("got:r")));
        QTRY_VERIFY(followed);

        // Unwaited shown runs get a page too; the user closes pages.
        tex.RunToolShown(target, s("tex"), s("bash"), s("-c \"echo later\""), false);
        QCOMPARE(pages->count(), 3);
        QTRY_VERIFY(pageText(pages, 2).contains(s("later")));
        emit pages->tabCloseRequested(0);
        QCOMPARE(pages->count(), 2);
        // Page 0 is gone and the reading bash has moved from index 1 to 0.
        QCOMPARE(pages->tabText(0), s("bash -c \"read x; echo got:$x\""));

        // Hidden runs have none.
        followed = false;
        // Waiting for the continuation first gives a wrongly made page time to appear before the
        // count is checked.
        tex.RunTool(target, s("tex"), s("xelatex"), s("hidden"), true, false,
                    [&] { followed = true; });
        QTRY_VERIFY(followed);
        QCOMPARE(pages->count(), 2);
    }

    void realXeLaTeXOnAKoreanDocument() {
        ProcessLife life(s("/opt/viewer/TextViewer"));
        TEditor_F window(life, {});
        TTeX& tex = Peek(window).Driver();
        tex.DistFolder = s(PELRAVOLT_DIST);
        QFile doc(docs + s("/한글 문서.tex"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("\\documentclass{xvelmont}\\begin{document}\n한글 문서입니다.\\end{document}\n");
        doc.close();
        const BuildTarget target = DocumentContext().Take(BuildTarget::For(doc.fileName())).target;
        const QByteArray path = qgetenv("PATH");
        // Drops the first entry, the recorder's folder: "bin:/usr/bin:/bin" becomes
        // "/usr/bin:/bin".
        qputenv("PATH", path.mid(path.indexOf(':') + 1)); // the real xelatex
        bool followed = false;
        tex.RunToolShown(target, s("tex"), s("xelatex"),
                         s(" -interaction=nonstopmode ") + s("\"한글 문서.tex\""), true,
                         [&] { followed = true; });
        qputenv("PATH", path);
        // Four minutes, since a real TeX run can outlast the five seconds QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(followed, 240000);
        QVERIFY(QFile::exists(docs + s("/한글 문서.pdf")));
        QTabWidget* pages = Peek(window).ConsolePages()->Pages();
        QTRY_VERIFY(pageText(pages, pages->count() - 1).contains(s("[finished with exit code 0]")));
        QVERIFY(pageText(pages, pages->count() - 1).contains(s("This is XeTeX")));
    }
};

// Creates a QApplication, which the window and its widgets need.
QTEST_MAIN(TestConsole)
#include "tst_console.moc"
