// The live preview's shadow folder, without a window: which part of a main file a run
// started ahead reads before it waits.
#include "LiveShadow.h"
#include "TestSupport.h"

#include <QTest>

class TestLiveShadow : public QObject {
    Q_OBJECT
private slots:
    // The part read ahead ends after the last line that loads a class or a package or
    // sets up a font, once its braces are closed; comments do not count; the lines after
    // it (macros, title) are read with the body.
    void readAheadEndsAfterWhatLoads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ahead"); // the part read ahead
        const QString body = s("\\begin{document}\n본문\n\\end{document}\n");
        QTest::newRow("macros after the packages")
            << s("\\documentclass{article}\n\\usepackage{kotex}\n\\newcommand{\\x}{y}\n") + body
            << s("\\documentclass{article}\n\\usepackage{kotex}\n");
        QTest::newRow("a package's options over lines")
            << s("\\documentclass{article}\n\\usepackage[\n  a,\n  b]{geometry}\n\\title{T}\n") +
                   body
            << s("\\documentclass{article}\n\\usepackage[\n  a,\n  b]{geometry}\n");
        QTest::newRow("a font set up") << s("\\documentclass{article}\n\\usepackage{fontspec}\n"
                                            "\\setmainhangulfont{NanumMyeongjo}\n\\author{A}\n") +
                                              body
                                       << s("\\documentclass{article}\n\\usepackage{fontspec}\n"
                                            "\\setmainhangulfont{NanumMyeongjo}\n");
        QTest::newRow("a package in a comment")
            << s("\\documentclass{article}\n% \\usepackage{x}\n\\def\\y{z}\n") + body
            << s("\\documentclass{article}\n");
        QTest::newRow("a brace in a comment")
            << s("\\documentclass{article}\n\\usepackage{kotex} % {\n\\def\\y{z}\n") + body
            << s("\\documentclass{article}\n\\usepackage{kotex} % {\n");
        QTest::newRow("nothing loads") << s("\\relax\n") + body << QString();
    }
    void readAheadEndsAfterWhatLoads() {
        QFETCH(QString, text);
        QFETCH(QString, ahead);
        const qsizetype end = LiveShadow::ReadAheadEnd(text);
        QCOMPARE(text.left(end), ahead);
        // The copy a run reads after it keeps every line where it was.
        const QString copy = LiveShadow::WithReadAheadBlank(text);
        QCOMPARE(copy.size(), text.size());
        QCOMPARE(copy.count(u'\n'), text.count(u'\n'));
        QCOMPARE(copy.mid(end), text.mid(end));
        QVERIFY(copy.left(end).trimmed().isEmpty());
    }

    void noBodyNoReadAhead() {
        QCOMPARE(LiveShadow::ReadAheadEnd(s("\\documentclass{article}\n\\usepackage{kotex}\n")),
                 -1);
    }
};

QTEST_GUILESS_MAIN(TestLiveShadow)
#include "tst_liveshadow.moc"
