// Live preview with the real TeX Live: a Korean two-file project in two tabs; typing
// reaches the PDF beside the text without a save, errors are listed while the last
// good PDF stays, Ctrl+click leads to the real files, and the project's folder is
// never written.
#include "BuildResultsDock.h"
#include "CommonDialogs.h"
#include "Document.h"
#include "Editor_U.h"
#include "LivePreview.h"
#include "MessageBoxes.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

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
        window->Driver().DistFolder = s(PELRAVOLT_DIST);
        window->Driver().ProgramFile = s(PELRAVOLT_EXE);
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
        QSignalSpy ended(window->Live(), &LivePreview::RunEnded);
        window->Action(s("menuLivePreview"))->setChecked(true);
        QVERIFY(nextRun(ended));
        QCOMPARE(window->Pdf()->File(), shadowPdf);
        QVERIFY(pdfText(shadowPdf).contains(s("장의 글입니다")));

        typeAtEndOfChapter(s(" Live typing reaches the PDF."));
        QVERIFY(window->CurrentDocument()->Modified());
        QVERIFY(nextRun(ended));
        QVERIFY(pdfText(shadowPdf).contains(s("Live typing reaches the PDF.")));
        QVERIFY(window->BuildSummary().startsWith(s("Live: Built")));
        // Nothing was written beside the document, and the tab is still unsaved.
        QCOMPARE(listing(folder), before);
        QVERIFY(window->CurrentDocument()->Modified());
    }

    void anErrorKeepsTheLastGoodPdf() {
        QSignalSpy ended(window->Live(), &LivePreview::RunEnded);
        typeAtEndOfChapter(s(" \\foo"));
        QVERIFY(!nextRun(ended));
        QTreeWidget* list = window->BuildResults()->List();
        QVERIFY(list->topLevelItemCount() >= 1);
        QCOMPARE(list->topLevelItem(0)->text(0), s("Error"));
        QCOMPARE(list->topLevelItem(0)->toolTip(1), chapter); // the real file
        QCOMPARE(list->topLevelItem(0)->text(2), s("2"));
        QVERIFY(pdfText(shadowPdf).contains(s("Live typing reaches the PDF.")));
        QVERIFY(!pdfText(shadowPdf).contains(s("foo")));
        QVERIFY(window->BuildSummary().startsWith(s("Live: Build failed")));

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
        PdfView* view = window->Pdf()->View();
        view->Mark(boxes.first().page - 1, boxes.first().rect);
        const QRectF box = boxes.first().rect;
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::ControlModifier,
            view->ViewportPointOf(boxes.first().page - 1,
                                  box.topLeft() + QPointF(box.width() / 4, box.height() / 2)));
        QVERIFY2(window->CurrentFileName() == chapter,
                 qPrintable(window->Pdf()->Status()->text() + u' ' + window->Pdf()->File()));
        QCOMPARE(window->CurrentEditor()->CaretY(), 2);
    }

    void switchedOffItsShadowGoes() {
        window->Action(s("menuLivePreview"))->setChecked(false);
        QVERIFY(!QFileInfo::exists(LivePreview::ShadowFolder(main)));
        QCOMPARE(listing(folder), before);
    }

    // The window closed while a live run goes: the run ends, nothing breaks.
    void closingDuringARun() {
        window->Action(s("menuLivePreview"))->setChecked(true);
        typeAtEndOfChapter(s(" more"));
        QVERIFY(QTest::qWaitFor([&] { return window->Live()->Running(); }, 10000));
        window.reset();
        life.reset();
        QCOMPARE(listing(folder), before);
    }
};

QTEST_MAIN(TestLive)
#include "tst_live.moc"
