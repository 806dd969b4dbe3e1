// Live preview with the real TeX Live: a Korean two-file project in two tabs; typing
// reaches the PDF beside the text without a save, errors are listed while the last
// good PDF stays, Ctrl+click leads to the real files, and the project's folder is
// never written.
#include "BuildResultsDock.h"
#include "BuildSupport.h"
#include "CommonDialogs.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "LivePreview.h"
#include "MessageBoxes.h"
#include "PdfLinks.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "ProcessLife.h"
#include "SyncTeXData.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* MainText = "\\documentclass{article}\n"
                       "\\usepackage{kotex}\n"
                       "\\begin{document}\n"
                       "본문의 첫 문단입니다.\n"
                       "\n"
                       "\\input{장/c}\n"
                       "\\end{document}\n";
const char* ChapterText = "%PROJECTMAIN=../main.tex\n"
                          "장의 글입니다.\n";

// Runs command as the user nobody (a second local user); its exit code, or -1 where
// the suite cannot be another user.
int asAnotherUser(const QString& command) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(s("runuser")).isEmpty())
        return -1;
    QProcess run;
    run.start(s("runuser"), {s("-u"), s("nobody"), s("--"), s("sh"), s("-c"), command});
    run.waitForFinished();
    return run.exitCode();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Every file below folder with its size and modification time.
QStringList listing(const QString& folder) {
    QStringList all;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        all << info.filePath() + u' ' + QString::number(info.size()) + u' ' +
                   QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    all.sort();
    return all;
}

} // namespace

class TestLive : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;
    QString folder, main, chapter, shadowPdf;
    QStringList before;

    // Waits for the next live run to end; true when it was good.
    bool nextRun(QSignalSpy& ended) {
        if (!ended.wait(60000))
            return false;
        return ended.takeLast().at(0).toBool();
    }
    void typeAtEndOfChapter(const QString& text) {
        window->ShowFile(chapter, TabChoice::Purpose::Navigation);
        TSynEdit* editor = window->CurrentEditor();
        editor->setFocus();
        editor->SetCaretY(2);
        editor->SetCaretX(editor->LineText(1).size() + 1);
        QTest::keyClicks(editor, text);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(s("cache"))));
        // The worst a user may run with: nothing the program makes may rely on the umask.
        // The folders above the program's are open to all, so that only its own modes
        // keep other users out.
        ::umask(0);
        QVERIFY(QDir().mkpath(tmp.filePath(s("cache"))));
        for (const QString& open : {tmp.path(), tmp.filePath(s("cache"))})
            QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7755)));
        keepSystemDesktopEntriesOut(tmp.path());
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        folder = tmp.filePath(s("한글 프로젝트"));
        main = folder + s("/main.tex");
        chapter = folder + s("/장/c.tex");
        writeFile(main, MainText);
        writeFile(chapter, ChapterText);
        shadowPdf = LivePreview::ShadowFolder(main) + s("/main.pdf");
        life = std::make_unique<ProcessLife>(s(PELRAVOLT_EXE));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        Peek(*window).Driver().DistFolder = s(PELRAVOLT_DIST);
        Peek(*window).Driver().ProgramFile = s(PELRAVOLT_EXE);
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->ShowFile(main, TabChoice::Purpose::Navigation);
        window->ShowFile(chapter, TabChoice::Purpose::Navigation);
        before = listing(folder);
    }
    void cleanupTestCase() {
        window.reset();
        life.reset();
    }

    void typingReachesThePdf() {
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(nextRun(ended));
        QCOMPARE(Peek(*window).Pdf()->File(), shadowPdf);
        QVERIFY(pdfText(shadowPdf).contains(s("장의 글입니다")));
        // The pane opened for live preview is as readable as for a build: half the window.
        QTRY_VERIFY2(qAbs(Peek(*window).Pdf()->width() - window->width() / 2) <
                         window->width() / 10,
                     qPrintable(QString::number(Peek(*window).Pdf()->width())));

        typeAtEndOfChapter(s(" Live typing reaches the PDF."));
        QVERIFY(window->CurrentDocument()->Modified());
        QVERIFY(nextRun(ended));
        QVERIFY(pdfText(shadowPdf).contains(s("Live typing reaches the PDF.")));
        QVERIFY(Peek(*window).BuildSummary().startsWith(s("Live: Built")));
        // Nothing was written beside the document, and the tab is still unsaved.
        QCOMPARE(listing(folder), before);
        QVERIFY(window->CurrentDocument()->Modified());

        // The next whole run was started ahead and waits after the preamble; typing goes
        // on from there, and the main file's lines keep their numbers in its SyncTeX data.
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).Live()->WarmWaiting(), 30000);
        typeAtEndOfChapter(s(" Warm."));
        QVERIFY(nextRun(ended));
        const QString shadow = LivePreview::ShadowFolder(main);
        QVERIFY(readAll(shadow + s("/main-live.log")).contains("main-live-warm.tex"));
        QVERIFY(pdfText(shadowPdf).contains(s("Warm.")));
        auto data = SyncTeXData::Open(shadowPdf, nullptr);
        QVERIFY(data);
        const QList<SyncTeXData::Box> boxes = data->Forward(shadow + s("/main.tex"), 4, 0);
        QVERIFY(!boxes.isEmpty());
        const auto place = data->Inverse(boxes.first().page, boxes.first().rect.center());
        QVERIFY(place);
        QCOMPARE(place->file, shadow + s("/main.tex"));
        QVERIFY2(place->line == 4 || place->line == 5, // the paragraph ends at the blank line
                 qPrintable(QString::number(place->line)));

        // An edit of the preamble after its packages: the run started ahead read only
        // up to them, so it goes on too.
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).Live()->WarmWaiting(), 30000);
        window->ShowFile(main, TabChoice::Purpose::Navigation);
        TSynEdit* editor = window->CurrentEditor();
        editor->SetCaretY(3);
        editor->SetCaretX(1);
        QTest::keyClicks(editor, s("\\AtBeginDocument{PREAMBLEEDIT}"));
        QVERIFY(nextRun(ended));
        QVERIFY(readAll(shadow + s("/main-live.log")).contains("main-live-warm.tex"));
        QVERIFY(pdfText(shadowPdf).contains(s("PREAMBLEEDIT")));
        QCOMPARE(listing(folder), before);
    }

    // Whatever the umask, every folder under the program's cache folder is 0700 and
    // every file 0600 (the runs' output too); another user can neither read the tab's
    // unsaved text there nor put a file of theirs in.
    void theShadowFolderIsPrivate() {
        const QString cache = tmp.filePath(s("cache/Ravolt"));
        QDirIterator it(cache,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            const mode_t mode = modeOf(path);
            QVERIFY2((mode & 07777) == (S_ISDIR(mode) ? 0700 : 0600),
                     qPrintable(path + u' ' + QString::number(mode & 07777, 8)));
            files += S_ISREG(mode);
        }
        QVERIFY(files > 5);
        QCOMPARE(modeOf(cache) & 07777, mode_t(0700));
        const QString copy = LivePreview::ShadowFolder(main) + s("/장/c.tex");
        QVERIFY(readAll(copy).contains("Live typing reaches the PDF."));
        const int read = asAnotherUser(s("cat '%1'").arg(copy));
        if (read < 0)
            QSKIP("Not root: another user's view cannot be tried.");
        QVERIFY(read != 0);
        QVERIFY(asAnotherUser(s("ls '%1'").arg(cache)) != 0);
        QVERIFY(asAnotherUser(s("echo x > '%1/live/planted.tex'").arg(cache)) != 0);
        QVERIFY(!QFileInfo::exists(cache + s("/live/planted.tex")));
    }

    // A link in the shadow folder, planted during a session, is replaced and never
    // followed: the file it names keeps its text. A folder of the shadow replaced by a
    // link is refused, named in the status bar, and nothing is written through it.
    void linksInTheShadowAreNeverFollowed() {
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        const QString shadow = LivePreview::ShadowFolder(main);
        const QString notes = tmp.filePath(s("notes.txt"));
        writeFile(notes, "the user's notes\n");
        QVERIFY(QFile::remove(shadow + s("/장/c.tex")));
        QVERIFY(QFile::link(notes, shadow + s("/장/c.tex")));
        typeAtEndOfChapter(s(" Linked"));
        QVERIFY(nextRun(ended));
        QCOMPARE(readAll(notes), QByteArray("the user's notes\n"));
        QVERIFY(S_ISREG(modeOf(shadow + s("/장/c.tex"))));
        QVERIFY(pdfText(shadowPdf).contains(s("Linked")));

        const QString outside = tmp.filePath(s("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir(shadow + s("/장")).removeRecursively());
        QVERIFY(QFile::link(outside, shadow + s("/장")));
        typeAtEndOfChapter(s(" Again"));
        QVERIFY(!nextRun(ended));
        QVERIFY2(Peek(*window).BuildSummary().contains(shadow + s("/장")) &&
                     Peek(*window).BuildSummary().contains(s("is a link")),
                 qPrintable(Peek(*window).BuildSummary()));
        QVERIFY(QDir(outside).isEmpty());
        QVERIFY(QFile::remove(shadow + s("/장")));
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(window->CurrentEditor(), Qt::Key_Backspace);
        QVERIFY(nextRun(ended));
        QCOMPARE(listing(folder), before);
    }

    void anErrorKeepsTheLastGoodPdf() {
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        typeAtEndOfChapter(s(" \\foo"));
        QVERIFY(!nextRun(ended));
        QTreeWidget* list = Peek(*window).BuildResults()->List();
        QVERIFY(list->topLevelItemCount() >= 1);
        QCOMPARE(list->topLevelItem(0)->text(0), s("Error"));
        QCOMPARE(list->topLevelItem(0)->toolTip(1), chapter); // the real file
        QCOMPARE(list->topLevelItem(0)->text(2), s("2"));
        QVERIFY(pdfText(shadowPdf).contains(s("Live typing reaches the PDF.")));
        QVERIFY(!pdfText(shadowPdf).contains(s("foo")));
        // The pane keeps the last good PDF and says that it is older than the text.
        QVERIFY2(Peek(*window).BuildSummary().startsWith(s("Live: showing the text of ")) &&
                     Peek(*window).BuildSummary().contains(s("a newer run failed: Build failed")),
                 qPrintable(Peek(*window).BuildSummary()));

        // Mended: the list clears.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window->CurrentEditor(), Qt::Key_Backspace);
        QVERIFY(nextRun(ended));
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(listing(folder), before);
    }

    void ctrlClickLeadsToTheRealFile() {
        window->ShowFile(main, TabChoice::Purpose::Navigation);
        auto data = SyncTeXData::Open(shadowPdf, nullptr);
        QVERIFY(data);
        const QList<SyncTeXData::Box> boxes =
            data->Forward(LivePreview::ShadowFolder(main) + s("/장/c.tex"), 2, 0);
        QVERIFY(!boxes.isEmpty());
        PdfView* view = Peek(*window).Pdf()->View();
        view->Mark(boxes.first().page - 1, boxes.first().rect);
        const QRectF box = boxes.first().rect;
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::ControlModifier,
            view->ViewportPointOf(boxes.first().page - 1,
                                  box.topLeft() + QPointF(box.width() / 4, box.height() / 2)));
        QVERIFY2(
            window->CurrentFileName() == chapter,
            qPrintable(Peek(*window).Pdf()->Status()->text() + u' ' + Peek(*window).Pdf()->File()));
        QCOMPARE(window->CurrentEditor()->CaretY(), 2);
    }

    // Before a session: the shadow folder as a link to the project's folder, another
    // user's folder, or a folder others can write to, is refused with a message naming
    // it; the project's files are never written.
    void aPlantedShadowFolderIsRefused_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("said");
        QTest::newRow("link to the project") << s("link") << s("is a link");
        QTest::newRow("another user's") << s("owner") << s("belongs to another user");
        QTest::newRow("writable by others") << s("mode") << s("can be written by other users");
    }
    void aPlantedShadowFolderIsRefused() {
        QFETCH(QString, plant);
        QFETCH(QString, said);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        const QString shadow = LivePreview::ShadowFolder(main);
        QTRY_VERIFY(!QFileInfo::exists(shadow));
        if (plant == u"link") {
            QVERIFY(QFile::link(folder, shadow));
        } else {
            QVERIFY(QDir().mkpath(shadow));
            if (plant == u"owner") {
                if (::geteuid() != 0)
                    QSKIP("Not root: a folder of another user cannot be made.");
                QCOMPARE(::chown(QFile::encodeName(shadow).constData(), 65534, 65534), 0);
            }
            QCOMPARE(::chmod(QFile::encodeName(shadow).constData(), plant == u"mode" ? 0777 : 0700),
                     0);
        }
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(shadow);
            QDir(shadow).removeRecursively();
        });
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        window->ShowFile(chapter, TabChoice::Purpose::Navigation);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(!nextRun(ended));
        QVERIFY2(Peek(*window).BuildSummary().contains(shadow) &&
                     Peek(*window).BuildSummary().contains(said),
                 qPrintable(Peek(*window).BuildSummary()));
        QCOMPARE(listing(folder), before);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
    }

    // Special files in the project's folder (a tar or a git clone carries FIFOs and
    // links to devices) are skipped with a note, never waited on or read without end.
    void specialFilesInTheProjectAreSkipped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("main.fls a FIFO") << s("main.fls") << true;
        QTest::newRow("main.fls to /dev/zero") << s("main.fls") << false;
        QTest::newRow("main.aux a FIFO") << s("main.aux") << true;
        QTest::newRow("main.aux to /dev/zero") << s("main.aux") << false;
        QTest::newRow("a chapter's .aux a FIFO") << s("장/c.aux") << true;
        QTest::newRow("main.bbl to /dev/zero") << s("main.bbl") << false;
    }
    void specialFilesInTheProjectAreSkipped() {
        QFETCH(QString, name);
        QFETCH(bool, fifo);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        static int row = 0;
        const QString project = tmp.filePath(s("심은 파일 %1").arg(++row));
        writeFile(project + s("/main.tex"), MainText);
        writeFile(project + s("/장/c.tex"), ChapterText);
        const QByteArray planted = QFile::encodeName(project + u'/' + name);
        QCOMPARE(fifo ? ::mkfifo(planted.constData(), 0644)
                      : ::symlink("/dev/zero", planted.constData()),
                 0);
        window->ShowFile(project + s("/main.tex"), TabChoice::Purpose::Navigation);
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(nextRun(ended));
        const QString note = Peek(*window).BuildResults()->Note()->text();
        QVERIFY2(note.contains(name + s(" was not read: It is not a regular file.")),
                 qPrintable(note));
        QVERIFY(pdfText(LivePreview::ShadowFolder(project + s("/main.tex")) + s("/main.pdf"))
                    .contains(s("장의 글입니다")));
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        window->CloseCurrentTab();
    }

    // A project never built for real: live preview runs the whole document as often as
    // its contents and references need, so the PDF shown is complete; a real build that
    // ends replaces it in the pane at once, and F7 finds the caret's line there.
    void withoutARealBuildTheDocumentIsCompleted() {
        const QString project = tmp.filePath(s("새 논문"));
        const QString newMain = project + s("/main.tex");
        writeFile(newMain, "\\documentclass{report}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
                           "\\begin{document}\n\\tableofcontents\n"
                           "\\include{장/one}\n\\include{장/two}\n\\end{document}\n");
        writeFile(project + s("/장/one.tex"),
                  "\\chapter{첫째 장}\\label{ch:one}\n둘째 장은 \\ref{ch:two}장.\n");
        writeFile(project + s("/장/two.tex"),
                  "\\chapter{둘째 장}\\label{ch:two}\n첫째 장은 \\ref{ch:one}장.\n");
        window->ShowFile(newMain, TabChoice::Purpose::Navigation);
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        const QString livePdf = LivePreview::ShadowFolder(newMain) + s("/main.pdf");
        const auto complete = [&] {
            const QString text = pdfText(livePdf);
            return text.contains(s("둘째 장은 2장")) && text.contains(s("첫째 장은 1장")) &&
                   text.count(s("둘째 장")) >= 3 && !text.contains(s("??"));
        };
        for (int run = 0; run <= LivePreview::MaxReruns && !complete(); ++run)
            QVERIFY(nextRun(ended));
        QVERIFY2(complete(), qPrintable(pdfText(livePdf)));

        TSynEdit* editor = window->CurrentEditor();
        editor->SetCaretY(7);
        for (int run = 0; run < 2; ++run) {
            Peek(*window).Action(s("MenuRavoltCompileOnce"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
        }
        QTRY_COMPARE(Peek(*window).Pdf()->File(), project + s("/main.pdf"));
        Peek(*window).Pdf()->View()->GoTo(PdfView::Place{});
        Peek(*window).Action(s("MenuRavoltViewPDF"))->trigger();
        QTRY_VERIFY(Peek(*window).Pdf()->View()->Marked());
        QCOMPARE(Peek(*window).Pdf()->File(), project + s("/main.pdf"));
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
    }

    // A project built for real first (a bibliography that bibtex made, references,
    // contents, an \\include'd chapter): the first live run numbers and cites as the
    // real build did and lists no warnings about references; F7 with unsaved text shows
    // the caret's place in the live PDF without asking to save; switched off, the
    // status says nothing of live preview.
    void startsFromTheRealBuild() {
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        const QString real = tmp.filePath(s("논문 둘"));
        const QString realMain = real + s("/main.tex");
        const QString second = real + s("/장/two.tex");
        writeFile(realMain, "\\documentclass{report}\n\\usepackage{kotex}\n"
                            "\\begin{document}\n\\tableofcontents\n"
                            "\\include{장/one}\n\\include{장/two}\n"
                            "\\bibliographystyle{plain}\n\\bibliography{refs}\n"
                            "\\end{document}\n");
        writeFile(real + s("/장/one.tex"),
                  "\\chapter{첫째}\\label{ch:one}\n둘째 장은 \\ref{ch:two}장, 문헌 \\cite{kim}.\n");
        writeFile(second, "%PROJECTMAIN=../main.tex\n\\chapter{둘째}\\label{ch:two}\n"
                          "첫째 장은 \\ref{ch:one}장.\n");
        // What bibtex made of the bibliography.
        writeFile(real + s("/main.bbl"),
                  "\\begin{thebibliography}{1}\n\\bibitem{kim} 김 연구, 2020.\n"
                  "\\end{thebibliography}\n");
        QStringList asked;
        MessageBoxes::SetAnswerer([&](MessageBoxes::Kind, const QString& text) { asked << text; });
        window->ShowFile(realMain, TabChoice::Purpose::Navigation);
        for (int run = 0; run < 2; ++run) {
            Peek(*window).Action(s("MenuRavoltCompileOnce"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
        }
        QVERIFY2(pdfText(real + s("/main.pdf")).contains(s("[1]")),
                 qPrintable(asked.join(u'|') + Peek(*window).BuildSummary()));
        window->ShowFile(second, TabChoice::Purpose::Navigation);
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(nextRun(ended));
        const QString livePdf = LivePreview::ShadowFolder(realMain) + s("/main.pdf");
        const QString text = pdfText(livePdf);
        QVERIFY2(text.contains(s("[1]")) && text.contains(s("둘째 장은 2장")) &&
                     text.contains(s("첫째 장은 1장")) && !text.contains(s("??")),
                 qPrintable(text));
        QTreeWidget* list = Peek(*window).BuildResults()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QVERIFY2(!list->topLevelItem(i)->text(3).contains(s("undefined")),
                     qPrintable(list->topLevelItem(i)->text(3)));
        // The live PDF's pages are the real one's.
        QCOMPARE(pdfPages(livePdf), pdfPages(real + s("/main.pdf")));

        // F7 with unsaved text: the caret's place in the live PDF, no box.
        TSynEdit* editor = window->CurrentEditor();
        editor->SetCaretY(3);
        QTest::keyClicks(editor, s(" Added text."));
        QVERIFY(nextRun(ended));
        QVERIFY(window->CurrentDocument()->Modified());
        Peek(*window).Pdf()->View()->GoTo(PdfView::Place{});
        Peek(*window).Action(s("MenuRavoltViewPDF"))->trigger();
        QTRY_VERIFY(Peek(*window).Pdf()->View()->Marked());
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'|')));
        QCOMPARE(Peek(*window).Pdf()->File(), livePdf);
        // Contents, chapter one, chapter two, bibliography: the caret is on page 3.
        QCOMPARE(Peek(*window).Pdf()->View()->MarkedPage() + 1, 3);

        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        QVERIFY(!Peek(*window).BuildSummary().startsWith(s("Live")));
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        window->CurrentEditor()->undo();
    }

    // With \\include, typing in one chapter typesets that chapter alone: the others are
    // skipped (the log opens none of them), its pages take the place of the old ones in
    // the PDF shown, at the real build's page numbers, the pages after it stay, and
    // the pane shows the typed line's page. The project's folder is not written.
    void aChapterRunsAlone() {
        const QString thesis = tmp.filePath(s("긴 논문"));
        const QString thesisMain = thesis + s("/main.tex");
        QByteArray main = "\\documentclass{report}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
                          "\\begin{document}\n\\tableofcontents\n";
        for (int chapter = 1; chapter <= 3; ++chapter) {
            const QByteArray n = QByteArray::number(chapter);
            main += "\\include{장/c" + n + "}\n";
            QByteArray text = "%PROJECTMAIN=../main.tex\n\\chapter{제" + n + "장}\n";
            for (int paragraph = 0; paragraph < 12; ++paragraph)
                text += QByteArray("한글 문단입니다. The quick brown fox jumps over the lazy dog. ")
                            .repeated(6) +
                        "\n\n";
            text += "MARK" + n + " 장의 끝.\n";
            writeFile(thesis + s("/장/c%1.tex").arg(chapter), text);
        }
        main += "\\end{document}\n";
        writeFile(thesisMain, main);
        window->ShowFile(thesisMain, TabChoice::Purpose::Navigation);
        for (int run = 0; run < 2; ++run) {
            Peek(*window).Action(s("MenuRavoltCompileOnce"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
        }
        const QString realPdf = thesis + s("/main.pdf");
        const int pages = pdfPages(realPdf);
        QVERIFY(pages >= 7);
        const QStringList untouched = listing(thesis);

        const QString second = thesis + s("/장/c2.tex");
        window->ShowFile(second, TabChoice::Purpose::Navigation);
        QSignalSpy ended(Peek(*window).Live(), &LivePreview::RunEnded);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(nextRun(ended)); // the whole document, once
        TSynEdit* editor = window->CurrentEditor();
        const int last = editor->LineCount() - 1;
        editor->SetCaretY(last);
        editor->SetCaretX(editor->LineText(last - 1).size() + 1);
        QTest::keyClicks(editor, s(" TYPED"));
        QVERIFY(nextRun(ended));

        const QString shadow = LivePreview::ShadowFolder(thesisMain);
        QFile log(shadow + s("/main-livepart.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString opened = QString::fromUtf8(log.readAll());
        QVERIFY(opened.contains(s("c2.tex")));
        QVERIFY(!opened.contains(s("c1.tex")) && !opened.contains(s("c3.tex")));
        const QString livePdf = shadow + s("/main.pdf");
        QCOMPARE(pdfPages(livePdf), pages);
        const auto pageOf = [](const QString& pdf, const QString& word) {
            for (int page = 1; page <= pdfPages(pdf); ++page) {
                QProcess text;
                text.start(s("pdftotext"), {s("-f"), QString::number(page), s("-l"),
                                            QString::number(page), pdf, s("-")});
                text.waitForFinished();
                if (QString::fromUtf8(text.readAllStandardOutput()).contains(word))
                    return page;
            }
            return 0;
        };
        const int typed = pageOf(livePdf, s("TYPED"));
        QVERIFY(typed > 0);
        QCOMPARE(typed, pageOf(realPdf, s("MARK2")));
        QCOMPARE(pageOf(livePdf, s("MARK3")), pageOf(realPdf, s("MARK3")));
        QCOMPARE(pageOf(livePdf, s("MARK1")), pageOf(realPdf, s("MARK1")));
        QTRY_COMPARE(Peek(*window).Pdf()->View()->MarkedPage() + 1, typed);
        // hyperref's links land where the real build's do: the contents' links to the
        // chapters (the spliced one's included) are named destinations the splice kept.
        const auto linkPages = [](const QString& pdf) {
            const auto reader = PdfLinkReader::Open(readAll(pdf));
            QList<int> pages;
            if (reader)
                for (const PdfLink& link : reader->Links(0))
                    pages << link.page;
            return pages;
        };
        QCOMPARE(linkPages(livePdf).size(), 3);
        QCOMPARE(linkPages(livePdf), linkPages(realPdf));

        // The next run was started ahead and waits after the preamble; typing goes on
        // from there. The reader moves the pane after typing: the run leaves it where
        // they put it.
        QTRY_VERIFY_WITH_TIMEOUT(Peek(*window).Live()->WarmWaiting(), 30000);
        PdfView* view = Peek(*window).Pdf()->View();
        QTest::keyClicks(editor, s(" MORE"));
        QCoreApplication::processEvents(); // the change is told
        QTest::keyClick(view, Qt::Key_Home);
        QVERIFY(nextRun(ended));
        QTRY_VERIFY(!Peek(*window).Pdf()->Busy());
        QCOMPARE(view->CurrentPage(), 0);
        QFile warmLog(shadow + s("/main-livepart.log"));
        QVERIFY(warmLog.open(QIODevice::ReadOnly));
        const QByteArray warm = warmLog.readAll();
        QVERIFY(warm.contains("main-livepart-warm.tex")); // the run started ahead
        QVERIFY(warm.contains("c2.tex") && !warm.contains("c1.tex"));
        QVERIFY(pdfText(livePdf).contains(s("MORE")));

        // The kept whole run damaged, or another document's: the chapter's pages are not
        // placed into it, the status bar says what the pane shows, and the whole
        // document runs at once.
        const QString kept = shadow + s("/main-livefull.pdf");
        const QByteArray otherDocument = readAll(shadowPdf);
        for (const QByteArray& damage :
             {readAll(kept).left(readAll(kept).size() / 2), otherDocument}) {
            writeFile(kept, damage);
            const QString word = s(" DAMAGE%1").arg(damage == otherDocument);
            QTest::keyClicks(editor, word);
            QVERIFY(!nextRun(ended));
            QVERIFY2(
                Peek(*window).BuildSummary().contains(s("a newer run failed: the kept whole run "
                                                        "is not the one made")),
                qPrintable(Peek(*window).BuildSummary()));
            QVERIFY(nextRun(ended));
            QCOMPARE(pdfPages(livePdf), pages);
            QVERIFY(pdfText(livePdf).contains(word.trimmed()));
            QVERIFY(readAll(shadow + s("/main-live.log")).contains("c1.tex"));
        }

        // A chapter that switches SyncTeX off part way: its pages cannot all be found by
        // their records, so the whole document runs and no page goes missing.
        const QDateTime wholeRun = QFileInfo(shadow + s("/main-live.log")).lastModified();
        editor->SetCaretY(3);
        editor->SetCaretX(1);
        QTest::keyClicks(editor, s("\\synctex=0 "));
        QVERIFY(nextRun(ended));
        QVERIFY(QFileInfo(shadow + s("/main-live.log")).lastModified() > wholeRun);
        QCOMPARE(pdfPages(livePdf), pages);
        QVERIFY(pdfText(livePdf).contains(s("MARK2")));
        QVERIFY(Peek(*window).BuildResults()->Note()->text().contains(s("sets \\synctex")));
        QCOMPARE(listing(thesis), untouched);
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
    }

    // A TeX run started ahead waits without end for its chapter: when the program that
    // started it is killed, it ends too.
    void aRunStartedAheadEndsWithTheProgram() {
        QTemporaryDir dir;
        QProcess program;
        program.start(s(WARMWAIT), {dir.path()});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("waiting"),
                                 60000);
        const auto left = [] {
            QProcess pgrep;
            pgrep.start(s("pgrep"), {s("-f"), s("jobname=warmwait")});
            pgrep.waitForFinished();
            return pgrep.exitCode() == 0;
        };
        QVERIFY(left());
        program.kill();
        program.waitForFinished();
        QTRY_VERIFY(!left());
    }

    void switchedOffItsShadowGoes() {
        Peek(*window).Action(s("menuLivePreview"))->setChecked(false);
        QVERIFY(!QFileInfo::exists(LivePreview::ShadowFolder(main)));
        QCOMPARE(listing(folder), before);
    }

    // The window closed while a live run goes: the run ends, nothing breaks.
    void closingDuringARun() {
        Peek(*window).Action(s("menuLivePreview"))->setChecked(true);
        typeAtEndOfChapter(s(" more"));
        QVERIFY(QTest::qWaitFor([&] { return Peek(*window).Live()->Running(); }, 10000));
        window.reset();
        life.reset();
        QCOMPARE(listing(folder), before);
    }
};

QTEST_MAIN(TestLive)
#include "tst_live.moc"
