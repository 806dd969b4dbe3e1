// The build menu end to end in the real window with the real TeX Live.
#include "BuildMarkers.h"
#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "BuildSupport.h"
#include "CommonDialogs.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "ErrorHints.h"
#include "MessageBoxes.h"
#include "PdfPages.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "ProcessLife.h"
#include "Settings.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

class TestBuild : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QStringList boxes;
    QStringList saveAs;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;

    void trigger(const char* name) { Peek(*window).Action(s(name))->trigger(); }
    // A build command returns at once: waits until every run has ended and the pane
    // has shown what it was asked to.
    void built() { QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000); }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        const QString run = tmp.filePath(s("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(s("config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.filePath(s("state"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(s("cache"))));
        // The desktop's viewer is a recorder: nothing is shown on this machine.
        keepSystemDesktopEntriesOut(tmp.path());
        const QString bin = tmp.filePath(s("bin"));
        QDir().mkpath(bin);
        QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + s("/xdg-open")));
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(tmp.filePath(s("viewer.log"))));
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
        CommonDialogs::Answerers answerers;
        answerers.fileName = [this](const QString&, const QString&) {
            return saveAs.isEmpty() ? QString() : saveAs.takeFirst();
        };
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        life = std::make_unique<ProcessLife>(s(PELRAVOLT_EXE)); // a TeX Live install
        window = std::make_unique<TEditor_F>(*life, QStringList());
        Peek(*window).Driver().DistFolder = s(PELRAVOLT_DIST);
        window->show();
    }
    void init() { boxes.clear(); }
    void cleanupTestCase() {
        window.reset();
        life.reset();
    }

    void unsavedTextIsNotBuilt() {
        trigger("menuXvelmont");
        trigger("MenuRavoltCompileOnce");
        QCOMPARE(boxes, QStringList{s("Save file before compiling")});
        QCOMPARE(Peek(*window).ConsolePages()->Pages()->count(), 0);
    }

    // "Save before building": F6 saves the tab and the project's other changed tab,
    // each in its own encoding and line breaks (the chapter stays code page 949), then
    // builds what was typed.
    void saveBeforeBuilding() {
        const QString main = tmp.filePath(s("saved/main.tex"));
        const QString chapter = tmp.filePath(s("saved/chap.tex"));
        writeFile(main, "\\documentclass{article}\n\\begin{document}\nMain\n\\input{chap}\n"
                        "\\end{document}\n");
        writeFile(chapter, "\\XeTeXinputencoding \"cp949\"\r\n% \xC7\xD1\xB1\xDB\r\nChapter\r\n");
        Peek(*window).Action(s("menuSaveBeforeBuild"))->setChecked(true);
        const auto off = qScopeGuard(
            [this] { Peek(*window).Action(s("menuSaveBeforeBuild"))->setChecked(false); });
        window->NewTab();
        window->OpenFile(chapter, false, false);
        QCOMPARE(window->CurrentDocument()->Encoding(), s("CP949"));
        window->CurrentEditor()->SetCaretY(3);
        window->CurrentEditor()->SetCaretX(8);
        QTest::keyClicks(window->CurrentEditor(), s(" Typed"));
        window->NewTab();
        window->OpenFile(main, false, false);
        window->CurrentEditor()->SetCaretY(3);
        window->CurrentEditor()->SetCaretX(5);
        QTest::keyClicks(window->CurrentEditor(), s(" Unsaved"));
        trigger("MenuRavoltCompileOnce");
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QVERIFY(!window->CurrentDocument()->Modified());
        QCOMPARE(readAll(main), QByteArray("\\documentclass{article}\n\\begin{document}\nMain "
                                           "Unsaved\n\\input{chap}\n\\end{document}\n"));
        QCOMPARE(readAll(chapter),
                 QByteArray("\\XeTeXinputencoding \"cp949\"\r\n% \xC7\xD1\xB1\xDB\r\nChapter "
                            "Typed\r\n"));
        built();
        QTRY_VERIFY_WITH_TIMEOUT(
            pdfText(tmp.filePath(s("saved/main.pdf"))).contains(s("Main Unsaved Chapter Typed")),
            30000);
        window->CloseCurrentTab();
        window->CloseCurrentTab();
    }

    void compileOnceBuildsTheTemplate() {
        const QString file = tmp.filePath(s("한글 폴더/템플릿.tex"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        trigger("menuXvelmont");
        saveAs = {file};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltCompileOnce");
        QVERIFY(boxes.isEmpty());
        const QString pdf = tmp.filePath(s("한글 폴더/템플릿.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && pdfText(pdf).contains(s("작성중입니다")),
                                 60000);
        QVERIFY(pdfText(pdf).contains(s("이 글은 PelRavolt에서 작성중입니다.")));
        QVERIFY(Peek(*window).ConsolePages()->Pages()->count() >= 1);
        built();
        // A build with nothing to say pops up neither the console nor the results.
        QVERIFY(!Peek(*window).ConsolePages()->isVisible());
        QVERIFY(!Peek(*window).BuildResults()->isVisible());
    }

    // Quick view returns at once; keys are answered while TeX runs; the PDF is shown
    // when the run has ended.
    void keysAreAnsweredDuringABuild() {
        TSynEdit* editor = window->CurrentEditor();
        const QString before = editor->text();
        QFile::remove(tmp.filePath(s("viewer.log")));
        trigger("MenuRavoltQuickView");
        BuildSession* session = Peek(*window).BuildResults()->Shown();
        QVERIFY(session && session->Running());
        bool typedWhileRunning = false;
        QTimer::singleShot(0, editor, [&] {
            QTest::keyClick(editor, Qt::Key_Z);
            typedWhileRunning = session->Running();
        });
        built();
        QVERIFY(typedWhileRunning);
        QVERIFY(editor->text() != before);
        // The desktop's viewer reads no SyncTeX: the PDF is shown beside the text.
        QCOMPARE(Peek(*window).Pdf()->File(), tmp.filePath(s("한글 폴더/템플릿.pdf")));
        QVERIFY(Peek(*window).Pdf()->isVisible());
        QVERIFY(Peek(*window).Pdf()->Pages().Count() >= 1);
        editor->undo();
        editor->SetModified(false);
    }

    // The console opens wide enough for 80 columns of its text, and after that as wide
    // as the reader left it, also at the next start.
    void theConsoleKeepsItsWidth() {
        window->resize(1400, 800);
        // Beside the build results, which take the rest of the bottom (the PDF pane,
        // which runs the window's height, closed).
        if (Peek(*window).Pdf())
            Peek(*window).Pdf()->hide();
        Peek(*window).BuildResults()->QDockWidget::show();
        ConsoleDock* console = Peek(*window).ConsolePages();
        console->hide();
        QVERIFY(window->Settings().SetText(SettingKeys::ConsoleWidth, s("0")));
        console->show();
        const QFontMetrics text(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QTRY_VERIFY(console->width() >= text.horizontalAdvance(QString(80, u'M')));
        window->resizeDocks({console, Peek(*window).BuildResults()}, {720, 680}, Qt::Horizontal);
        QTRY_VERIFY(qAbs(console->width() - 720) < 20);
        const int left = console->width();
        console->hide();
        QCOMPARE(window->Settings().Number(SettingKeys::ConsoleWidth), left);

        // The width a session before left is the one the console opens at.
        QVERIFY(window->Settings().SetText(SettingKeys::ConsoleWidth, s("640")));
        console->show();
        // (A separator's few pixels aside.)
        QTRY_VERIFY2(qAbs(console->width() - 640) <= 6,
                     qPrintable(QString::number(console->width())));
        console->hide();
    }

    void finalizeBuildsWithLatexmk() {
        const QString file = tmp.filePath(s("final/report.tex"));
        writeFile(file, "\\documentclass{xvelmont}\\begin{document}최종 빌드\\end{document}\n");
        window->OpenFile(file, false, false);
        trigger("menuRavoltFin");
        const QString pdf = tmp.filePath(s("final/report.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp.filePath(s("final/report.fdb_latexmk"))) &&
                                     QFile::exists(pdf),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(pdfText(pdf).contains(s("최종 빌드")), 30000);
        built();
    }

    void aChapterBuildsItsMainFile() {
        const QString main = tmp.filePath(s("thesis/thesis.tex"));
        writeFile(main,
                  "\\documentclass{xvelmont}\\begin{document}\\input{chap/a}\\end{document}\n");
        writeFile(tmp.filePath(s("thesis/chap/a.tex")),
                  "%PROJECTMAIN = ../thesis.tex\n장 본문입니다.\n");
        window->OpenFile(tmp.filePath(s("thesis/chap/a.tex")), false, false);
        trigger("MenuRavoltCompileOnce");
        const QString pdf = tmp.filePath(s("thesis/thesis.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && pdfText(pdf).contains(s("장 본문입니다")),
                                 60000);
        QVERIFY(!QFile::exists(tmp.filePath(s("thesis/chap/a.pdf"))));
        QCOMPARE(Peek(*window).BuildResults()->Shown()->MainFile(), main);
        built();
    }

    // F6 stops at an error with TeX waiting at its prompt; the line is mended and F5
    // pressed: the waiting run is ended first, so one xelatex runs at a time and the
    // PDF and the status are the newest run's, also a while later.
    void aNewBuildEndsTheWaitingRun() {
        const QString file = tmp.filePath(s("again/paper.tex"));
        const QString pdf = tmp.filePath(s("again/paper.pdf"));
        writeFile(file, "\\documentclass{article}\n\\begin{document}\n\\foo\n\\end{document}\n");
        window->OpenFile(file, false, false);
        BuildResultsDock* panel = Peek(*window).BuildResults();
        trigger("MenuRavoltCompileOnce");
        QTRY_VERIFY_WITH_TIMEOUT(panel->EndRunButton()->isVisible(), 60000);
        QPointer<QProcess> waiting = panel->Shown()->Run();
        QVERIFY(waiting && waiting->state() == QProcess::Running);

        window->CurrentEditor()->setText(
            s("\\documentclass{article}\n\\begin{document}\nMended text\n\\end{document}\n"));
        saveAs = {file};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltQuickView");
        built();
        QVERIFY(!waiting || waiting->state() == QProcess::NotRunning);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QCOMPARE(Peek(*window).BuildSummary(), s("Built: 0 warnings"));
        QVERIFY(pdfText(pdf).contains(s("Mended text")));
        const QDateTime made = QFileInfo(pdf).lastModified();
        QTest::qWait(1500);
        QCOMPARE(QFileInfo(pdf).lastModified(), made);
        QCOMPARE(Peek(*window).BuildSummary(), s("Built: 0 warnings"));

        // A run ended at its error leaves the last complete PDF in the pane, and the
        // pane says so.
        QCOMPARE(Peek(*window).Pdf()->File(), pdf);
        window->CurrentEditor()->setText(
            s("\\documentclass{article}\n\\begin{document}\n\\foo\n\\end{document}\n"));
        saveAs = {file};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltCompileOnce");
        QTRY_VERIFY_WITH_TIMEOUT(panel->EndRunButton()->isVisible(), 60000);
        panel->EndRunButton()->click();
        built();
        QCOMPARE(Peek(*window).Pdf()->File(), pdf);
        QVERIFY(
            Peek(*window).Pdf()->Pages().Text(0, QRectF(0, 0, 1000, 1000)).contains(s("Mended")));
        QTRY_VERIFY(Peek(*window).Pdf()->Status()->text().contains(s("earlier run")));
        QProcess pgrep;
        // The window's own runs only: other suites may be building at the same time.
        pgrep.start(s("pgrep"), {s("-P"), QString::number(QCoreApplication::applicationPid()),
                                 s("-x"), s("xelatex")});
        pgrep.waitForFinished();
        QCOMPARE(pgrep.exitCode(), 1); // none left
    }

    // A typo in a command: the error is listed while TeX waits at its prompt, leads to
    // its line, is marked there, and the run can be ended from the panel.
    void buildResultsLeadToTheLine() {
        const QString article = tmp.filePath(s("results/article.tex"));
        const QString other = tmp.filePath(s("results/notes.tex"));
        writeFile(article, "\\documentclass{article}\n\\usepackage{kotex}\n\\begin{document}\n"
                           "한글 문장에 \\foo 오타가 있습니다.\n\\end{document}\n");
        writeFile(other, "notes\n");
        window->OpenFile(article, false, false);
        BuildResultsDock* panel = Peek(*window).BuildResults();
        QTreeWidget* list = panel->List();
        const int pagesBefore = Peek(*window).ConsolePages()->Pages()->count();

        trigger("MenuRavoltCompileOnce");
        // TeX stops at its prompt after the error; the panel already shows it.
        QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() == 1, 60000);
        QVERIFY(panel->EndRunButton()->isVisible());
        // An error shows both: TeX waits at its prompt in the console.
        QVERIFY(panel->isVisible() && Peek(*window).ConsolePages()->isVisible());
        QCOMPARE(list->topLevelItem(0)->text(0), s("Error"));
        QCOMPARE(list->topLevelItem(0)->text(1), s("article.tex"));
        QCOMPARE(list->topLevelItem(0)->text(2), s("4"));
        QVERIFY(list->topLevelItem(0)->text(3).contains(s("Undefined control sequence")));
        // Under it, what it means in plain words.
        QCOMPARE(list->topLevelItem(0)->childCount(), 1);
        QVERIFY(list->topLevelItem(0)->child(0)->text(3).contains(
            ErrorHints::For(s("Undefined control sequence."), ErrorHints::UserReadsKorean())));

        // From another tab, the entry leads to the line in the article's tab.
        window->NewTab();
        window->OpenFile(other, false, false);
        emit list->itemActivated(list->topLevelItem(0), 0);
        QCOMPARE(window->CurrentFileName(), article);
        QCOMPARE(window->CurrentEditor()->CaretY(), 4);
        QVERIFY(Peek(*window)
                    .Marks()
                    ->Of(*window->CurrentDocument())
                    ->MessageAt(4)
                    .contains(s("Undefined control sequence")));

        // Ending the run from the panel ends xelatex; the log then gives the list,
        // with the Korean context as TeX printed it.
        panel->EndRunButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(Peek(*window).BuildSummary(), s("Build failed: 1 error"), 30000);
        QVERIFY(!panel->EndRunButton()->isVisible());
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(list->topLevelItem(0)->text(3).contains(s("한글 문장에 \\foo")));
        QVERIFY(panel->Note()->text().contains(s("No PDF was made")));

        // Mended and built again: no entries, no marks, the same console page.
        window->CurrentEditor()->setText(
            s("\\documentclass{article}\n\\usepackage{kotex}\n\\begin{document}\n"
              "See \\ref{later}.\n\\end{document}\n"));
        saveAs = {article};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltQuickView");
        built();
        QCOMPARE(Peek(*window).BuildSummary(), s("Built: 2 warnings"));
        QCOMPARE(list->topLevelItem(0)->text(0), s("Warning"));
        QCOMPARE(Peek(*window).Marks()->Of(*window->CurrentDocument())->Count(), 0);
        QVERIFY(panel->Note()->text().contains(s("Finalize (F8)")));
        QCOMPARE(Peek(*window).ConsolePages()->Pages()->count(), pagesBefore + 1);

        // A failed Quick view shows the PDF of the run before, and says so.
        window->CurrentEditor()->setText(
            s("\\documentclass{article}\n\\begin{document}\n\\foo\n\\end{document}\n"));
        saveAs = {article};
        trigger("menuSaveUTF8");
        QTimer ender;
        connect(&ender, &QTimer::timeout, this, [panel] {
            if (panel->EndRunButton()->isVisible())
                panel->EndRunButton()->click();
        });
        ender.start(100);
        trigger("MenuRavoltQuickView");
        built();
        ender.stop();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QCOMPARE(Peek(*window).BuildSummary(), s("Build failed: 1 error"));
        QVERIFY(panel->Note()->text().contains(s("viewer shows the PDF of an earlier run")));
        QCOMPARE(Peek(*window).ConsolePages()->Pages()->count(), pagesBefore + 1);
        window->CurrentEditor()->SetModified(false);
    }

    // A tab closed while its build waits at TeX's prompt: the run is ended, nothing
    // follows it, and the window goes on (a run's session is not the tab's).
    void closingATabDuringItsRun() {
        const QString file = tmp.filePath(s("closed/paper.tex"));
        writeFile(file, "\\documentclass{article}\n\\begin{document}\n\\foo\n\\end{document}\n");
        window->NewTab();
        window->OpenFile(file, false, false);
        trigger("MenuRavoltQuickView");
        BuildSession* session = Peek(*window).BuildResults()->Shown();
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).BuildResults()->EndRunButton()->isVisible(), 60000);
        QPointer<QProcess> run = session->Run();
        QVERIFY(run);
        window->CloseCurrentTab();
        QTRY_VERIFY_WITH_TIMEOUT(!run || run->state() == QProcess::NotRunning, 20000);
        built();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
    }

    // F5 in one tab, then F6 in another while the first run goes: the first run's
    // PDF is shown at its own line, and the second run is not viewed.
    void eachCommandKeepsItsDocument() {
        const QString first = tmp.filePath(s("two/first.tex"));
        const QString second = tmp.filePath(s("two/second.tex"));
        QByteArray text = "\\documentclass{article}\n\\begin{document}\n";
        for (int i = 0; i < 60; ++i)
            text += "Line " + QByteArray::number(i) + " of the text.\n\n";
        writeFile(first, text + "\\end{document}\n");
        writeFile(second, "\\documentclass{article}\n\\begin{document}\nOther\n\\end{document}\n");
        window->NewTab();
        window->OpenFile(first, false, false);
        window->CurrentEditor()->SetCaretY(40);
        QStringList shown;
        const auto spy = connect(&Peek(*window).Driver(), &TTeX::ShowInPane, this,
                                 [&](const QString& pdf, const QString& source, int line, int) {
                                     shown << s("%1 %2:%3").arg(pdf, source).arg(line);
                                 });
        trigger("MenuRavoltQuickView");
        window->NewTab();
        window->OpenFile(second, false, false);
        trigger("MenuRavoltCompileOnce");
        built();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QVERIFY(QFile::exists(tmp.filePath(s("two/second.pdf"))));
        disconnect(spy);
        QCOMPARE(shown, QStringList{s("%1 %2:40").arg(tmp.filePath(s("two/first.pdf")), first)});
        QCOMPARE(Peek(*window).Pdf()->File(), tmp.filePath(s("two/first.pdf")));
    }

    // The document the commands act on carries over from one command to the next: a
    // marker naming a PDF shows that PDF and builds the document before it, and after
    // a file that is not there (handed over by a second start) F7 shows the last
    // document's PDF.
    void theDocumentCarriesOver() {
        const QString report = tmp.filePath(s("carry/report.tex"));
        writeFile(report, "\\documentclass{article}\\begin{document}Report\\end{document}\n");
        window->NewTab();
        window->OpenFile(report, false, false);
        trigger("MenuRavoltCompileOnce");
        built();
        const QString reportPdf = tmp.filePath(s("carry/report.pdf"));
        QVERIFY(QFile::exists(reportPdf));
        const QString out = tmp.filePath(s("carry/out.pdf"));
        QVERIFY(QFile::copy(reportPdf, out));
        QVERIFY(QFile::remove(reportPdf));
        const QString chapter = tmp.filePath(s("carry/chap/toPdf.tex"));
        writeFile(chapter, "%PROJECTMAIN = ../out.pdf\nText\n");
        window->NewTab();
        window->OpenFile(chapter, false, false);
        trigger("MenuRavoltCompileOnce");
        built();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QCOMPARE(Peek(*window).Pdf()->File(), out);
        QCOMPARE(Peek(*window).BuildResults()->Shown()->MainFile(), report);
        QTRY_VERIFY(QFile::exists(reportPdf));

        window->ShowFile(tmp.filePath(s("carry/not there.tex")), TabChoice::Purpose::HandOff);
        QCOMPARE(window->CurrentDocument()->FileName(), tmp.filePath(s("carry/not there.tex")));
        trigger("MenuRavoltViewPDF");
        built();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QCOMPARE(Peek(*window).Pdf()->File(), reportPdf);
    }

    // F5 on a chapter while its main file's run waits at TeX's prompt: both are one
    // session, the waiting run is ended first, and one xelatex runs at a time.
    void aChapterEndsItsMainFilesWaitingRun() {
        const QString main = tmp.filePath(s("project/main.tex"));
        const QString chapter = tmp.filePath(s("project/chapter.tex"));
        writeFile(main, "\\documentclass{article}\n\\begin{document}\n\\foo\n\\input{chapter}\n"
                        "\\end{document}\n");
        writeFile(chapter, "%PROJECTMAIN=main.tex\nChapter text.\n");
        window->NewTab();
        window->OpenFile(main, false, false);
        trigger("MenuRavoltCompileOnce");
        BuildSession* session = Peek(*window).BuildResults()->Shown();
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).BuildResults()->EndRunButton()->isVisible(), 60000);
        QPointer<QProcess> waiting = session->Run();
        writeFile(main, "\\documentclass{article}\n\\begin{document}\n\\input{chapter}\n"
                        "\\end{document}\n");
        window->NewTab();
        window->OpenFile(chapter, false, false);
        int most = 0;
        QTimer count;
        connect(&count, &QTimer::timeout, this, [&] {
            QProcess pgrep;
            // This window's runs only: other tests may run xelatex meanwhile.
            pgrep.start(s("pgrep"),
                        {s("-c"), s("-x"), s("-P"),
                         QString::number(QCoreApplication::applicationPid()), s("xelatex")});
            pgrep.waitForFinished();
            most = qMax(most, pgrep.readAllStandardOutput().trimmed().toInt());
        });
        count.start(20);
        trigger("MenuRavoltQuickView");
        QCOMPARE(Peek(*window).BuildResults()->Shown(), session);
        built();
        count.stop();
        QVERIFY(!waiting || waiting->state() == QProcess::NotRunning);
        QCOMPARE(most, 1);
        QVERIFY(pdfText(tmp.filePath(s("project/main.pdf"))).contains(s("Chapter text.")));
    }

    // A run stopped at an error and ended leaves the .aux files cut short; the next
    // run starts from those of the last good run, so citations and references of the
    // main file and of an \include'd chapter stay resolved.
    void anEndedRunKeepsTheCrossReferences() {
        const QString main = tmp.filePath(s("refs/main.tex"));
        const QByteArray head = "\\documentclass{article}\n\\begin{document}\n";
        const QByteArray body = "See \\ref{sec:one} and \\cite{knuth}.\n\\include{one}\n"
                                "\\begin{thebibliography}{9}\\bibitem{knuth} D. Knuth.\n"
                                "\\end{thebibliography}\n\\end{document}\n";
        writeFile(main, head + body);
        writeFile(tmp.filePath(s("refs/one.tex")), "\\section{One}\\label{sec:one}Chapter one.\n");
        window->NewTab();
        window->OpenFile(main, false, false);
        trigger("MenuRavoltCompileOnce");
        built();
        trigger("MenuRavoltCompileOnce");
        built();
        const QString pdf = tmp.filePath(s("refs/main.pdf"));
        QVERIFY(pdfText(pdf).contains(s("See 1 and [1]")));

        // An error: F6 stops at it, TeX waits at its prompt.
        window->CurrentEditor()->setText(QString::fromUtf8(head + "\\foo\n" + body));
        saveAs = {main};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltCompileOnce");
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).BuildResults()->EndRunButton()->isVisible(), 60000);
        // Mended, and F5 ends the waiting run first.
        window->CurrentEditor()->setText(QString::fromUtf8(head + body));
        saveAs = {main};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltQuickView");
        built();
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(s("See 1 and [1]")), qPrintable(text));
        QVERIFY(!text.contains(s("??")) && !text.contains(s("[?]")));
    }

    // A project from an archive may hold a FIFO or a link to a device where its .aux or
    // log is: the build's own looks at them (the cross references kept before a run,
    // the log read after it) neither wait on them nor read them without end.
    void specialFilesInTheProjectNeverBlockABuild() {
        const QString folder = tmp.filePath(s("planted"));
        const QString main = folder + s("/main.tex");
        writeFile(main, "\\documentclass{article}\n\\begin{document}\nPlanted.\n\\end{document}\n");
        QCOMPARE(::mkfifo(QFile::encodeName(folder + s("/main.aux")).constData(), 0644), 0);
        QCOMPARE(::symlink("/dev/zero", QFile::encodeName(folder + s("/main.log")).constData()), 0);
        window->NewTab();
        window->OpenFile(main, false, false);
        trigger("MenuRavoltCompileOnce"); // returns: the FIFO was not waited on
        BuildSession* session = Peek(*window).Sessions().Find(main);
        QVERIFY(session);
        // TeX itself waits to write the FIFO; ended, the run's log is looked at.
        QTRY_VERIFY(session->Running());
        session->EndRun();
        built();
        QVERIFY(!session->Running());
    }
};

QTEST_MAIN(TestBuild)
#include "tst_build.moc"
