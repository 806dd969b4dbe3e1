// Shown runs in the main window's console: live output, input to the program, pages
// kept after the run.
#include "ConsoleDock.h"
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

class TestConsole : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString docs;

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
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(tmp.filePath(s("record.log"))));
        docs = tmp.filePath(s("문서 폴더"));
        QDir().mkpath(docs);
        QFile f(docs + s("/a.tex"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void shownRunsGetAPageEach() {
        ProcessLife life(s("/opt/viewer/TextViewer"));
        TEditor_F window(life, {});
        TTeX& tex = Peek(window).Driver();
        tex.DistFolder.clear();
        tex.SetCurrentFile(docs + s("/a.tex"));
        QTabWidget* pages = Peek(window).ConsolePages()->Pages();
        QCOMPARE(pages->count(), 0);

        qputenv("RECORD_OUTPUT", "This is XeTeX, 한글\\n");
        tex.RunToolShown(s("tex"), s("xelatex"), s(" -file-line-error a.tex"), true);
        qunsetenv("RECORD_OUTPUT");
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), s("xelatex  -file-line-error a.tex"));
        QTRY_VERIFY(pageText(pages, 0).contains(s("[finished with exit code 0]")));
        QVERIFY(pageText(pages, 0).contains(s("This is XeTeX, 한글")));
        QFile log(tmp.filePath(s("record.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("stdin=open\n"));

        // Typed text reaches a waiting program's standard input.
        QTimer::singleShot(500, [&] {
            auto* input = pages->widget(1)->findChild<QLineEdit*>(s("input"));
            input->setText(s("r"));
            QTest::keyClick(input, Qt::Key_Return);
        });
        tex.RunAndWait(s("bash"), s("-c \"read x; echo got:$x\""), true);
        QCOMPARE(pages->count(), 2);
        QTRY_VERIFY(pageText(pages, 1).contains(s("got:r")));

        // Unwaited shown runs get a page too; the user closes pages.
        tex.RunToolShown(s("tex"), s("bash"), s("-c \"echo later\""), false);
        QCOMPARE(pages->count(), 3);
        QTRY_VERIFY(pageText(pages, 2).contains(s("later")));
        emit pages->tabCloseRequested(0);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), s("bash -c \"read x; echo got:$x\""));

        // Hidden runs have none.
        tex.RunTool(s("tex"), s("xelatex"), s("hidden"), true, false);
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
        tex.SetCurrentFile(doc.fileName());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", path.mid(path.indexOf(':') + 1)); // the real xelatex
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(100);
        tex.RunToolShown(s("tex"), s("xelatex"),
                         s(" -interaction=nonstopmode ") + s("\"한글 문서.tex\""), true);
        qputenv("PATH", path);
        QVERIFY(QFile::exists(docs + s("/한글 문서.pdf")));
        QTabWidget* pages = Peek(window).ConsolePages()->Pages();
        QTRY_VERIFY(pageText(pages, pages->count() - 1).contains(s("[finished with exit code 0]")));
        QVERIFY(pageText(pages, pages->count() - 1).contains(s("This is XeTeX")));
        QVERIFY(ticks > 0);
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
