// The document the build commands act on: the main-project marker, what a command
// leaves as the document for the next, and the path rules every command line uses.
#include "BuildTarget.h"
#include "DocumentContext.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "RecoveryOffer.h"
#include "SafeGuard.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how a file name becomes a BuildTarget and how a DocumentContext carries one document over
// to the next command. BuildTarget::For works out the main file, PDF and working folder from the
// name and the file's text; Take then either adopts that target or falls back on what it
// remembers. The tests share a tree of small files written once by initTestCase, and those with
// relative names first make its root the current folder. The remaining tests cover plain helpers:
// path quoting, extension changes, shared guards, the recovery preview and tab titles.
class TestDocument : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The folder the process started in. cleanupTestCase goes back to it before the temporary
    // folder is removed, because some systems refuse to delete a folder that is still current.
    QString startFolder;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Viewing a PDF asks TeX Live's kpsewhich for the fonts' configuration; where it
        // is not there (the Windows suite) the box that says so is answered here.
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        startFolder = QDir::currentPath();
        const QString d = dir.path() + u'/';
        writeFile(d + s("thesis.tex"), "\\documentclass{article}\n");
        writeFile(d + s("chap/a.tex"), "%PROJECTMAIN = ../thesis.tex\n\\section{A}\n");
        // Ends without a newline, so the marker must also be read from an unfinished last line.
        writeFile(d + s("chap/line2.tex"), "% chapter\n% projectmain=../thesis.tex");
        writeFile(d + s("chap/line3.tex"), "one\ntwo\n%PROJECTMAIN=../thesis.tex\n");
        writeFile(d + s("chap/both.tex"), "%PROJECTMAIN=../thesis.tex\n%PROJECTMAIN=other.tex\n");
        // Has to exist for the second marker of both.tex to count; the marker's value is taken
        // relative to chap, the folder of the file that holds it.
        writeFile(d + s("chap/other.tex"), "x");
        writeFile(d + s("chap/quoted.tex"), "%PROJECTMAIN = \"../thesis.tex\"\n");
        writeFile(d + s("chap/missing.tex"), "%PROJECTMAIN = ../nothing.tex\n");
        writeFile(d + s("chap/afterfirst.tex"), "% a=b PROJECTMAIN=main.tex\n");
        // The odd name is exactly what afterfirst.tex yields: in "% a=b PROJECTMAIN=main.tex" the
        // first = stands after a, so the value is "b PROJECTMAIN=main.tex".
        writeFile(d + s("chap/b PROJECTMAIN=main.tex"), "named by the value after the first =");
        writeFile(d + s("chap/crlf.tex"), "% x\r\n%PROJECTMAIN=../thesis.tex\r\nbody\r\n");
        writeFile(d + s("chap/empty.tex"), "");
        writeFile(d + s("my docs/my paper.tex"), "x");
        writeFile(d + s("a.b.tex"), "x");
        writeFile(d + s("noext"), "x");
        writeFile(d + s("한글/문서.tex"), "x");
    }
    void cleanupTestCase() { QDir::setCurrent(startFolder); }

    // Columns: the name given, then the main file, its base name and the edited file expected. The
    // names under chap are relative and need the current folder that setCurrentFile sets; the
    // expected paths are absolute.
    void setCurrentFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("edited");
        const QString d = dir.path() + u'/';
        const QString thesis = d + s("thesis.tex");
        QTest::newRow("marker on line 1")
            << s("chap/a.tex") << thesis << s("thesis") << d + s("chap/a.tex");
        QTest::newRow("marker on line 2 of a two-line file, any case")
            << s("chap/line2.tex") << thesis << s("thesis") << d + s("chap/line2.tex");
        QTest::newRow("marker on line 3 is ignored")
            << s("chap/line3.tex") << d + s("chap/line3.tex") << s("line3")
            << d + s("chap/line3.tex");
        // Both markers name existing files, so the result depends on order alone: other.tex
        // replaces ../thesis.tex.
        QTest::newRow("second marker wins") << s("chap/both.tex") << d + s("chap/other.tex")
                                            << s("other") << d + s("chap/both.tex");
        // With its quotes the value names no existing file, so the edited file becomes its own
        // main file, just as for a missing one.
        QTest::newRow("quoted value keeps its quotes and is not found")
            << s("chap/quoted.tex") << d + s("chap/quoted.tex") << s("quoted")
            << d + s("chap/quoted.tex");
        QTest::newRow("marker naming a missing file")
            << s("chap/missing.tex") << d + s("chap/missing.tex") << s("missing")
            << d + s("chap/missing.tex");
        QTest::newRow("value starts after the first =")
            << s("chap/afterfirst.tex") << d + s("chap/b PROJECTMAIN=main.tex")
            << s("b PROJECTMAIN=main") << d + s("chap/afterfirst.tex");
        // A carriage return left on the value would make it name a file that does not exist, and
        // the row would give crlf.tex instead of the thesis.
        QTest::newRow("CR LF lines")
            << s("chap/crlf.tex") << thesis << s("thesis") << d + s("chap/crlf.tex");
        QTest::newRow("empty file") << s("chap/empty.tex") << d + s("chap/empty.tex") << s("empty")
                                    << d + s("chap/empty.tex");
        // EditedFileName goes into a command line and so carries its quotes; FileName is used as a
        // path and must stay bare.
        QTest::newRow("blank in the name: only EditedFileName is quoted")
            << d + s("my docs/my paper.tex") << d + s("my docs/my paper.tex") << s("my paper")
            << u'"' + d + s("my docs/my paper.tex") + u'"';
        QTest::newRow("last extension only")
            << d + s("a.b.tex") << d + s("a.b.tex") << s("a.b") << d + s("a.b.tex");
        QTest::newRow("Hangul") << d + s("한글/문서.tex") << d + s("한글/문서.tex") << s("문서")
                                << d + s("한글/문서.tex");
    }
    void setCurrentFile() {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(QString, baseName);
        QFETCH(QString, edited);
        // A name for the viewer's command: in the system's separators.
        const QString editedName = QDir::toNativeSeparators(edited);
        QDir::setCurrent(dir.path());
        // A fresh context for each row, so that no document remembered from an earlier row can
        // stand in for a failed one.
        DocumentContext context;
        const BuildTarget target = context.Take(BuildTarget::For(name)).target;
        QCOMPARE(target.FileName, fileName);
        QCOMPARE(target.BaseName, baseName);
        QCOMPARE(target.EditedFileName, editedName);
        QCOMPARE(target.WorkDir, QFileInfo(fileName).absolutePath());
        // The PDF belongs to the main file: editing chap/a.tex gives thesis.pdf in the root, not
        // chap/a.pdf.
        QCOMPARE(target.PdfFileName, ChangeFileExt(fileName, s(".pdf")));
        QCOMPARE(context.Current().FileName, fileName);
        // The process's folder never moves: every program gets its working folder.
        QCOMPARE(QDir::currentPath(), dir.path());
        // An open document names its main file from its text: the same target.
        const BuildTarget known = BuildTarget::For(name, fileName);
        QCOMPARE(known.FileName, fileName);
        QCOMPARE(known.EditedFileName, editedName);
        QCOMPARE(known.PdfFileName, target.PdfFileName);
    }

    void noUsableFileKeepsPdfAndFolder() {
        QDir::setCurrent(dir.path());
        DocumentContext context;
        // Before any document has been taken there is no PDF to fall back on.
        QVERIFY(context.Take(BuildTarget()).target.PdfFileName.isEmpty());
        context.Take(BuildTarget::For(s("chap/a.tex")));
        const QString folder = QDir::currentPath();
        QCOMPARE(folder, dir.path());
        // An empty name, a missing file and a folder. They go through the same context one after
        // another, so the remembered PDF has to survive repeated failures, not just the first.
        for (const QString& name : {QString(), s("nothing.tex"), dir.path() + s("/chap")}) {
            const BuildTarget target = context.Take(BuildTarget::For(name)).target;
            QVERIFY(target.FileName.isEmpty());
            QVERIFY(target.BaseName.isEmpty());
            QVERIFY(target.WorkDir.isEmpty());
            QVERIFY(target.EditedFileName.isEmpty());
            // The last document's PDF is still the one to show.
            QCOMPARE(target.PdfFileName, dir.path() + s("/thesis.pdf"));
            QCOMPARE(QDir::currentPath(), folder);
        }
    }

    // With no extension to replace, ".pdf" is added to the whole name.
    void withoutExtensionPdfIsAppended() {
        const BuildTarget target = BuildTarget::For(dir.path() + s("/noext"));
        QCOMPARE(target.PdfFileName, dir.path() + s("/noext.pdf"));
        QCOMPARE(target.BaseName, s("noext"));
    }

    // A PDF can be reached directly or through a marker in a .tex file. Either way it comes back
    // in pdfToShow, while the target stays the document taken before.
    void pdfKeepsTheDocument() {
        writeFile(dir.path() + s("/view/out.pdf"), "%PDF-1.4");
        writeFile(dir.path() + s("/view/toPdf.tex"), "%PROJECTMAIN=out.pdf\n");
        DocumentContext context;
        // The thesis must be taken first, since it is what both steps below fall back on.
        context.Take(BuildTarget::For(dir.path() + s("/thesis.tex")));
        for (const QString& name :
             {dir.path() + s("/view/out.pdf"), dir.path() + s("/view/toPdf.tex")}) {
            // The second pass also proves that the first PDF did not replace the thesis as the
            // remembered document.
            const DocumentContext::Step step = context.Take(BuildTarget::For(name));
            QCOMPARE(step.pdfToShow, dir.path() + s("/view/out.pdf"));
            // The command goes on with the document before.
            QCOMPARE(step.target.FileName, dir.path() + s("/thesis.tex"));
            QCOMPARE(step.target.PdfFileName, dir.path() + s("/thesis.pdf"));
            QCOMPARE(step.target.WorkDir, dir.path());
        }
    }

    void quotePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << s("/a/b.tex") << s("/a/b.tex");
        QTest::newRow("blank") << s("/my docs/b.tex") << s("\"/my docs/b.tex\"");
        // Quotes already there are not recognized: the blank inside alone decides, so callers must
        // pass bare paths and quote them once.
        QTest::newRow("already quoted gets a second pair")
            << s("\"/my docs/b.tex\"") << s("\"\"/my docs/b.tex\"\"");
        // Trimming comes before the test for blanks; otherwise this path would end up quoted.
        QTest::newRow("outer blanks and control characters trimmed")
            << s(" \t/a/b.tex\r\n ") << s("/a/b.tex");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("Hangul without blank") << s("/문서/글.tex") << s("/문서/글.tex");
        // A tab separates arguments just as a blank does. Unquoted, the part after it would reach
        // the program as an option of its own.
        QTest::newRow("tab inside")
            << s("paper\t-output-directory=/tmp/x") << s("\"paper\t-output-directory=/tmp/x\"");
        // QString::arg would take %3 for a place marker, so a path must not be changed on its way
        // into a command line.
        QTest::newRow("percent signs stay") << s("report%3.pdf") << s("report%3.pdf");
    }
    void quotePath() {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        // In the system's separators: "\\" on Windows.
        QCOMPARE(QuotePath(path), QDir::toNativeSeparators(quoted));
    }

    void changeFileExt_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("tex") << s("/a/b.tex") << s("/a/b.pdf");
        // The last dot belongs to the folder, not to the file; cutting there would give "/a.pdf".
        QTest::newRow("dotted folder") << s("/a.d/b") << s("/a.d/b.pdf");
        QTest::newRow("two dots") << s("/a/b.c.tex") << s("/a/b.c.pdf");
    }
    void changeFileExt() {
        QFETCH(QString, path);
        QFETCH(QString, pdf);
        QCOMPARE(ChangeFileExt(path, s(".pdf")), pdf);
    }

    // Guards are shared references: the object lives until the last one is reset or given another
    // object.
    void guardDestroysDriverWithLastReference() {
        // Static because a local struct's destructor cannot reach an ordinary local variable.
        static int destroyed = 0;
        struct Probe {
            ~Probe() { ++destroyed; }
        };
        ItemGuardRef guard;
        Probe* first = GuardObject(new Probe, guard);
        QVERIFY(first);
        // Two references now hold the first Probe, so resetting one leaves the count at 0.
        ItemGuardRef second = guard;
        guard.reset();
        QCOMPARE(destroyed, 0);
        GuardObject(new Probe, second); // the earlier guard goes, and its object
        QCOMPARE(destroyed, 1);
        second.reset();
        QCOMPARE(destroyed, 2);

        // Holds raw malloc memory instead of an object. Nothing is compared here; the check is
        // that disposing of the block twice does not bring the process down.
        ItemGuardRef block = std::make_shared<TSafeGuard>(std::malloc(64));
        auto* raw = static_cast<TSafeGuard*>(block.get());
        raw->DisposeItem();
        raw->DisposeItem(); // a second dispose finds nothing to free
    }

    // The recovery box shows the kept text from where it differs from the file on disk
    // (a line before for context), numbered; with no file, from the top.
    void recoveryPreview_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("preview");
        QString many;
        for (int line = 1; line <= 40; ++line)
            many += s("line %1\n").arg(line);
        QString changed = many;
        changed.replace(s("line 30\n"), s("line 30 고친 글\n"));
        QTest::newRow("a line changed far down")
            << changed << many
            << s("From line 30, where it differs from the file:\r\n29: line 29\r\n"
                 "30: line 30 고친 글\r\n31: line 31\r\n32: line 32\r\n33: line 33\r\n"
                 "34: line 34");
        QTest::newRow("lines added at the end")
            << many + s("new\n") << many
            << s("From line 41, where it differs from the file:\r\n40: line 40\r\n"
                 "41: new\r\n42: ");
        // With nothing to compare against there is no heading, and numbering starts at 1.
        QTest::newRow("no file") << s("a\nb\n") << QString() << s("1: a\r\n2: b\r\n3: ");
        QTest::newRow("the same") << many << many << s("(the same text as the file on disk)");
    }
    void recoveryPreview() {
        QFETCH(QString, kept);
        QFETCH(QString, onDisk);
        QFETCH(QString, preview);
        QCOMPARE(RecoveryOffer::Preview(kept, onDisk), preview);
    }

    // Tabs' titles: the file's name; files that share a name get the end of their
    // folders that tells them apart, as few folders as it takes.
    void tabTitles_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("titles");
        // Titles come back in the order of the files, and a tab without a file name keeps its
        // place with an empty title.
        QTest::newRow("names apart") << QStringList{s("/a/main.tex"), s("/b/ch.tex"), QString()}
                                     << QStringList{s("main.tex"), s("ch.tex"), QString()};
        // Only the names that clash get a folder; ch.tex stays short.
        QTest::newRow("one folder tells")
            << QStringList{s("/논문/main.tex"), s("/발표/main.tex"), s("/x/ch.tex")}
            << QStringList{s("main.tex — 논문"), s("main.tex — 발표"), s("ch.tex")};
        // The nearest folder is "thesis" for both, so one more level is needed before 2025 and
        // 2026 tell them apart.
        QTest::newRow("two folders tell")
            << QStringList{s("/2025/thesis/main.tex"), s("/2026/thesis/main.tex")}
            << QStringList{s("main.tex — 2025/thesis"), s("main.tex — 2026/thesis")};
        // No number of folders can separate equal paths, so both fall back to the bare name.
        QTest::newRow("the same file twice") << QStringList{s("/a/main.tex"), s("/a/main.tex")}
                                             << QStringList{s("main.tex"), s("main.tex")};
    }
    void tabTitles() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, titles);
        QCOMPARE(TabTitles(files), titles);
    }
};

// Creates only a QCoreApplication, so tests added here cannot use widgets.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
