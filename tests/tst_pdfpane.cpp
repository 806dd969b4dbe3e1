// The PDF beside the text, end to end with the real TeX Live: a Korean project whose
// chapter lies in a folder named with Hangul and a blank, built, shown, searched both
// ways, rebuilt, finalized; and PDFs that are bad in the ways files are.
#include "BuildSession.h"
#include "BuildSupport.h"
#include "CommonDialogs.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "PageColours.h"
#include "PdfLinks.h"
#include "PdfPages.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "ProcessLife.h"
#include "SyncTeXData.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <QElapsedTimer>
#include <QTimer>
#include <sys/stat.h>

namespace {

// What the desktop was asked to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

// Three pages; the chapter's text is on page 2.
const char* MainText = "\\documentclass{article}\n"         // 1
                       "\\usepackage{kotex}\n"              // 2
                       "\\begin{document}\n"                // 3
                       "첫째 쪽의 글입니다.\n"              // 4
                       "\\newpage\n"                        // 5
                       "\\input{\"장 폴더/c\"}\n"           // 6
                       "\\newpage\n"                        // 7
                       "셋째 쪽의 글입니다.\n"              // 8
                       "\\end{document}\n";                 // 9
const char* ChapterText = "%PROJECTMAIN=../main.tex\n"      // 1
                          "둘째 쪽은 장 파일에서 옵니다.\n" // 2
                          "\n"                              // 3
                          "그 다음 문단입니다.\n";          // 4

} // namespace

class TestPdfPane : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;
    QStringList boxes;
    QString folder, main, chapter, pdf;

    void trigger(const char* name) { Peek(*window).Action(s(name))->trigger(); }
    PdfPane* pane() const { return Peek(*window).Pdf(); }
    PdfView* view() const { return Peek(*window).Pdf()->View(); }
    void openAt(const QString& file, int line) {
        window->ShowFile(file, TabChoice::Purpose::Navigation, line);
        settled();
    }
    // The pane reads off the window's thread: waits until it has shown what it was
    // asked to.
    // The front end's window on a TeX Live install, shown.
    void makeWindow() {
        life = std::make_unique<ProcessLife>(s(PELRAVOLT_EXE));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        Peek(*window).Driver().DistFolder = s(PELRAVOLT_DIST);
        Peek(*window).Driver().ProgramFile = s(PELRAVOLT_EXE);
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void settled() { QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000); }
    // Clicks with Ctrl held on the middle of the box of a source line, as a user asks
    // the page for its source.
    void ctrlClickOn(const QString& source, int line) {
        auto data = SyncTeXData::Open(pdf, nullptr);
        QVERIFY(data);
        const QList<SyncTeXData::Box> boxes = data->Forward(source, line, 0);
        QVERIFY(!boxes.isEmpty());
        view()->Mark(boxes.first().page - 1, boxes.first().rect);
        // Near the start of the line's box: a box may reach into the next line.
        const QRectF box = boxes.first().rect;
        const QPoint at = view()->ViewportPointOf(
            boxes.first().page - 1, box.topLeft() + QPointF(box.width() / 4, box.height() / 2));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }

    // A three-page document with hyperref's links: a reference to page 2, a web page
    // and a file. Built once, beside the project.
    QString linkPdf() {
        static QString made;
        if (!made.isEmpty())
            return made;
        const QString dir = tmp.filePath(s("links"));
        writeFile(dir + s("/links.tex"),
                  "\\documentclass{article}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
                  "\\begin{document}\n"
                  "절~\\ref{sec:two}를 보라. \\url{https://example.org/x} "
                  "\\href{run:notes.txt}{notes}\n"
                  "\\newpage\n\\vspace*{8cm}\n\\section{둘}\\label{sec:two}\n본문.\n"
                  "\\newpage\n셋째 쪽.\n\\end{document}\n");
        for (int run = 0; run < 2; ++run) {
            QProcess tex;
            tex.setWorkingDirectory(dir);
            tex.start(s("xelatex"), {s("-interaction=nonstopmode"), s("links.tex")});
            if (!tex.waitForFinished(120000) || tex.exitCode() != 0)
                return {};
        }
        made = dir + s("/links.pdf");
        return made;
    }
    // Clicks the middle of a link of page.
    void clickLink(int page, const PdfLink& link) {
        const QPoint at = view()->ViewportPointOf(page, link.area.center());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    bool markInView() const {
        const QRectF box = view()->MarkedBox();
        return view()->viewport()->rect().contains(
            view()->ViewportPointOf(view()->MarkedPage(), box.center()));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        keepSystemDesktopEntriesOut(tmp.path());
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        answerers.fileName = [](const QString&, const QString& initial) { return initial; };
        CommonDialogs::SetAnswerers(answerers);
        folder = tmp.filePath(s("한글 논문"));
        main = folder + s("/main.tex");
        chapter = folder + s("/장 폴더/c.tex");
        pdf = folder + s("/main.pdf");
        writeFile(main, MainText);
        writeFile(chapter, ChapterText);
        makeWindow();
        // The pane chosen in the settings, as the Options item does.
        writeFile(Peek(*window).Driver().IniFileName(),
                  "[TeXSystem]\nuserDefinedPDFViewer=PelRavolt\nPDFCloseWhenMakePDF=1\n");
    }
    void init() { boxes.clear(); }
    void cleanupTestCase() {
        window.reset();
        life.reset();
    }

    // F5 on a chapter line: the project is built and the pane shows page 2 with the
    // line's box marked; Ctrl+click on another line of that page shows it in the
    // chapter's tab (a new tab, the main file's tab stays).
    void quickViewAndBothDirections() {
        openAt(main, 1);
        openAt(chapter, 2);
        trigger("MenuRavoltQuickView");
        settled();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        QVERIFY(pane()->isVisible());
        // Opened at half of the window, fitting the page's width: readable at once.
        QVERIFY2(qAbs(pane()->width() - window->width() / 2) < window->width() / 10,
                 qPrintable(QString::number(pane()->width())));
        QCOMPARE(view()->CurrentFit(), PdfView::Fit::Width);
        QCOMPARE(pane()->File(), pdf);
        QCOMPARE(pane()->Pages().Count(), 3);
        QVERIFY2(view()->Marked(), qPrintable(pane()->Status()->text()));
        QCOMPARE(view()->MarkedPage(), 1);
        QVERIFY(markInView());
        QVERIFY(pane()->Status()->isHidden());

        // The chapter's tab closed, the main file's shown: a click on page 2 opens the
        // chapter again, in a tab of its own, on the line clicked.
        QCOMPARE(window->CurrentFileName(), chapter);
        window->CloseCurrentTab();
        window->ShowFile(main, TabChoice::Purpose::Navigation);
        const int tabs = window->PageControl()->count();
        ctrlClickOn(chapter, 4);
        QCOMPARE(window->CurrentFileName(), chapter);
        QCOMPARE(window->CurrentEditor()->CaretY(), 4);
        QVERIFY(window->Documents().Find(main));
        QCOMPARE(window->PageControl()->count(), tabs + 1);
    }

    // A rebuild after an edit keeps the page, the place on it and the zoom.
    void aRebuildKeepsThePlace() {
        openAt(main, 8);
        view()->SetZoom(view()->Zoom() * 1.5);
        PdfView::Place place;
        place.page = 1;
        place.down = 0.4;
        view()->GoTo(place);
        const double zoom = view()->Zoom();
        const quint64 before = pane()->Pages().Generation();
        window->CurrentEditor()->SetCaretY(8);
        window->CurrentEditor()->insert(s("고친 "));
        trigger("menuSaveUTF8");
        trigger("MenuRavoltCompileOnce");
        QTRY_VERIFY_WITH_TIMEOUT(pane()->Pages().Generation() > before, 60000);
        settled();
        QCOMPARE(view()->Zoom(), zoom);
        QCOMPARE(view()->CurrentPlace().page, 1);
        QVERIFY(qAbs(view()->CurrentPlace().down - 0.4) < 0.02);
    }

    // After Finalize, F7 still lands on the line and Ctrl+click still leads back.
    void finalizeKeepsSyncTeX() {
        openAt(chapter, 2);
        const quint64 before = pane()->Pages().Generation();
        QFile::remove(folder + s("/main.synctex"));
        trigger("menuRavoltFin");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + s("/main.synctex")), 90000);
        QTRY_VERIFY_WITH_TIMEOUT(pane()->Pages().Generation() > before, 30000);
        openAt(chapter, 2);
        trigger("MenuRavoltViewPDF");
        settled();
        QVERIFY(view()->Marked());
        QCOMPARE(view()->MarkedPage(), 1);
        QVERIFY(markInView());
        openAt(main, 1);
        ctrlClickOn(chapter, 2);
        QCOMPARE(window->CurrentFileName(), chapter);
        QCOMPARE(window->CurrentEditor()->CaretY(), 2);
    }

    // Another program rewrites the PDF while it is shown: the new pages come, the
    // place is kept as far as the new document has it.
    void rewrittenByAnotherProgram() {
        const QString copy = tmp.filePath(s("copy.pdf"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(pdf, copy));
        pane()->Show(copy, QString(), 0, 0);
        settled();
        PdfView::Place place;
        place.page = 2;
        view()->GoTo(place);
        const quint64 before = pane()->Pages().Generation();
        // A one-page PDF written over it in two pieces, as a slow writer does.
        const QString other = tmp.filePath(s("one/one.tex"));
        writeFile(other, "\\documentclass{article}\\begin{document}하나\\end{document}\n");
        QProcess tex;
        tex.setWorkingDirectory(tmp.filePath(s("one")));
        tex.start(s("xelatex"), {s("-interaction=nonstopmode"), s("one.tex")});
        QVERIFY(tex.waitForFinished(60000));
        const QByteArray bytes = readAll(tmp.filePath(s("one/one.pdf")));
        QVERIFY(!bytes.isEmpty());
        {
            QFile out(copy);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes.left(bytes.size() / 2));
            out.flush();
            QTest::qWait(100);
            out.write(bytes.mid(bytes.size() / 2));
        }
        QTRY_VERIFY_WITH_TIMEOUT(pane()->Pages().Generation() > before, 10000);
        QCOMPARE(pane()->Pages().Count(), 1);
        QCOMPARE(view()->CurrentPlace().page, 0);
        QVERIFY(pane()->Status()->isHidden());
    }

    // The pane shows the PDF of the current tab's project: a chapter's is its main
    // file's.
    void followsTheCurrentTabsProject() {
        openAt(tmp.filePath(s("one/one.tex")), 1);
        QCOMPARE(pane()->File(), tmp.filePath(s("one/one.pdf")));
        openAt(chapter, 1);
        QCOMPARE(pane()->File(), pdf);
    }

    // Bad input says what is wrong in the pane's status line, and nothing breaks.
    void badInput() {
        // A PDF cut short: the pages shown so far stay.
        const QString cut = tmp.filePath(s("cut.pdf"));
        writeFile(cut, readAll(pdf).left(2000));
        const int pages = pane()->Pages().Count();
        pane()->Show(cut, QString(), 0, 0);
        settled();
        QVERIFY(pane()->Status()->isVisible());
        QVERIFY(pane()->Status()->text().contains(s("no complete PDF")));
        QCOMPARE(pane()->Pages().Count(), pages);

        // A PDF without SyncTeX data: forward search says so.
        const QString plain = tmp.filePath(s("one/one.pdf"));
        pane()->Show(plain, tmp.filePath(s("one/one.tex")), 1, 0);
        settled();
        QVERIFY(pane()->Status()->text().contains(s("has no SyncTeX data")));

        // SyncTeX data of another PDF: the line is not found, and a click finds nothing
        // or a line of that other document; either way it is said or shown, no crash.
        QVERIFY(QFile::copy(folder + s("/main.synctex"), tmp.filePath(s("one/one.synctex"))));
        pane()->Show(plain, tmp.filePath(s("one/one.tex")), 1, 0);
        settled();
        QVERIFY(pane()->Status()->text().contains(s("is not in the PDF")));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view()->ViewportPointOf(0, QPointF(300, 300)));
        QVERIFY(boxes.isEmpty());
    }

    // Another program puts something that is no PDF file in the shown PDF's place: a
    // FIFO nobody writes, a link to a device without end, a sparse file larger than the
    // pane reads. The pane says so in its status line and the window's thread never
    // stalls; the pages shown so far stay, and a real PDF in its place is shown again.
    void specialFilesInThePdfsPlace_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << s("fifo") << s("not a regular file");
        QTest::newRow("a link to /dev/zero") << s("zero") << s("not a regular file");
        QTest::newRow("a sparse file over the limit") << s("sparse") << s("larger than 512 MB");
    }
    void specialFilesInThePdfsPlace() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString shown = tmp.filePath(s("special/shown.pdf"));
        QDir().mkpath(tmp.filePath(s("special")));
        QFile::remove(shown);
        QVERIFY(QFile::copy(pdf, shown));
        pane()->Show(shown, QString(), 0, 0);
        settled();
        const int pages = pane()->Pages().Count();
        QCOMPARE(pages, 3);

        // The longest time the window's thread went without turning its event loop.
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.restart()); });
        sinceTick.start();
        tick.start();

        QVERIFY(QFile::remove(shown));
        const QByteArray name = QFile::encodeName(shown);
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(s("/dev/zero"), shown));
        else {
            QFile sparse(shown);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(PdfPages::MaxBytes + 100 * 1024 * 1024));
        }
        QTRY_VERIFY_WITH_TIMEOUT(pane()->Status()->text().contains(said), 10000);
        settled();
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
        QCOMPARE(pane()->Pages().Count(), pages);
        QVERIFY(pane()->Status()->text().contains(shown));

        QFile::remove(shown);
        QVERIFY(QFile::copy(tmp.filePath(s("one/one.pdf")), shown));
        QTRY_COMPARE_WITH_TIMEOUT(pane()->Pages().Count(), 1, 10000);
        QVERIFY(pane()->Status()->isHidden());
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
    }

    // Coloured text and links stay readable on dark pages (at least 4.5:1 against the
    // page), their hue kept: hyperref's link colours, dark ones among them, and a red
    // pen; a pale highlight stays a dark tint instead of glaring.
    void darkPagesKeepColoursReadable_data() {
        QTest::addColumn<QColor>("paper");
        QTest::newRow("links: red") << QColor(255, 0, 0);
        QTest::newRow("cites: green") << QColor(0, 255, 0);
        QTest::newRow("urls: magenta") << QColor(255, 0, 255);
        QTest::newRow("files: cyan") << QColor(0, 255, 255);
        QTest::newRow("blue") << QColor(0, 0, 255);
        QTest::newRow("dark blue") << QColor(0, 0, 128);
        QTest::newRow("dark red") << QColor(128, 0, 0);
        QTest::newRow("a red pen") << QColor(200, 30, 30);
    }
    void darkPagesKeepColoursReadable() {
        QFETCH(QColor, paper);
        QImage sample(2, 1, QImage::Format_RGB32);
        sample.setPixel(0, 0, paper.rgb());
        sample.setPixel(1, 0, qRgb(255, 255, 200));
        const QImage dark = PageColours::ForTheDark(sample);
        const QColor shown(dark.pixel(0, 0));
        QVERIFY2(PageColours::Contrast(shown, PageColours::Dark) >= 4.5, qPrintable(shown.name()));
        QVERIFY2(qAbs(shown.hsvHue() - paper.hsvHue()) <= 4, qPrintable(shown.name()));
        QVERIFY(PageColours::Contrast(QColor(dark.pixel(1, 0)), PageColours::Dark) < 2);
    }

    // Pages are white paper, whatever the PDF leaves unpainted; dark mode turns the
    // page dark and black text light, at a contrast a reader keeps for hours, and
    // keeps a colour's hue.
    void pagesAreWhitePaperAndDarkModeIsReadable() {
        const QImage darkened = PageColours::ForTheDark([] {
            QImage sample(3, 1, QImage::Format_RGB32);
            sample.setPixel(0, 0, qRgb(0, 0, 0));
            sample.setPixel(1, 0, qRgb(255, 255, 255));
            sample.setPixel(2, 0, qRgb(200, 30, 30));
            return sample;
        }());
        QCOMPARE(QColor(darkened.pixel(0, 0)), PageColours::Light);
        QCOMPARE(QColor(darkened.pixel(1, 0)), PageColours::Dark);
        const QColor red(darkened.pixel(2, 0));
        QVERIFY(red.red() > red.green() + 60 && qAbs(red.green() - red.blue()) < 3);
        QVERIFY(PageColours::Contrast(PageColours::Light, PageColours::Dark) >= 7);

        pane()->Show(pdf, QString(), 0, 0);
        settled();
        view()->SetFit(PdfView::Fit::Width);
        const auto grab = [&] {
            (void)QTest::qWaitFor([&] { return !pane()->Busy(); }, 10000);
            view()->viewport()->repaint();
            return view()->viewport()->grab().toImage();
        };
        // The page's margin, and the darkest pixel of its text.
        const QPoint margin = view()->ViewportPointOf(0, QPointF(20, 20));
        QImage light;
        QTRY_VERIFY_WITH_TIMEOUT((light = grab()).pixelColor(margin) == QColor(Qt::white), 10000);
        const QRect page(view()->ViewportPointOf(0, QPointF(0, 0)),
                         view()->ViewportPointOf(0, QPointF(pane()->Pages().PageSize(0).width(),
                                                            pane()->Pages().PageSize(0).height())));
        const auto darkest = [&](const QImage& image) {
            QPoint at = margin;
            for (int y = page.top(); y < qMin(page.bottom(), image.height()); ++y)
                for (int x = page.left(); x < qMin(page.right(), image.width()); ++x)
                    if (qGray(image.pixel(x, y)) < qGray(image.pixel(at)))
                        at = QPoint(x, y);
            return at;
        };
        // The text comes once the page's render is painted (a busy machine shows the
        // white page first).
        QPoint ink = margin;
        QTRY_VERIFY2_WITH_TIMEOUT(qGray((light = grab()).pixel(ink = darkest(light))) < 60,
                                  "no text found on the page", 10000);

        view()->SetDarkMode(true);
        const QImage dark = grab();
        QCOMPARE(dark.pixelColor(margin), PageColours::Dark);
        QVERIFY(PageColours::Contrast(dark.pixelColor(ink), dark.pixelColor(margin)) >= 7);
        view()->SetDarkMode(false);
        QCOMPARE(grab().pixelColor(margin), QColor(Qt::white));
    }

    // A rectangle dragged over a page and Ctrl+C: its text, Korean as Korean, is on
    // the clipboard, though the window's Edit → Copy has the same keys.
    void copyingADraggedRectangle() {
        pane()->Show(pdf, QString(), 0, 0);
        settled();
        view()->SetFit(PdfView::Fit::Page);
        QGuiApplication::clipboard()->clear();
        view()->GoTo(PdfView::Place{});
        const QSizeF size = pane()->Pages().PageSize(0);
        QWidget* port = view()->viewport();
        const QPoint from = view()->ViewportPointOf(0, QPointF(1, 1));
        QPoint to = view()->ViewportPointOf(0, QPointF(size.width() - 1, size.height() - 1));
        to.setY(qMin(to.y(), port->height() - 2));
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY2(!view()->SelectedText().isEmpty(), qPrintable(s("%1,%2 to %3,%4 in %5x%6")
                                                                   .arg(from.x())
                                                                   .arg(from.y())
                                                                   .arg(to.x())
                                                                   .arg(to.y())
                                                                   .arg(port->width())
                                                                   .arg(port->height())));
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, view()->SelectedText());
        qInfo("%s", qPrintable(copied.left(120)));
        QVERIFY2(
            std::any_of(copied.begin(), copied.end(),
                        [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }),
            qPrintable(copied));
    }

    // A zoom while the page renders at the zoom before: the page comes at the new
    // size without anything else asking for it.
    void sharpAfterAZoomDuringARender() {
        pane()->Show(pdf, QString(), 0, 0);
        settled();
        view()->GoTo(PdfView::Place{});
        QSignalSpy rendered(&pane()->Pages(), &PdfPages::Rendered);
        view()->SetZoom(view()->Zoom() * 1.5);
        view()->viewport()->repaint();
        view()->SetZoom(view()->Zoom() * 1.2);
        view()->viewport()->repaint();
        const QSize wanted =
            (pane()->Pages().PageSize(0) * view()->Zoom()).toSize() * view()->devicePixelRatioF();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(rendered.cbegin(), rendered.cend(),
                                             [&](const QList<QVariant>& signal) {
                                                 return signal[0].toInt() == 0 &&
                                                        signal[2].value<QImage>().size() == wanted;
                                             }),
                                 10000);
    }

    // Options → "PDF beside the text" switched off stays off (the desktop's PDF
    // viewer reads no SyncTeX here, which would choose the pane by default), and on
    // again through the same item.
    void thePaneCanBeSwitchedOff() {
        QAction* item = Peek(*window).Action(s("menuPdfPane"));
        QMenu* options = window->findChild<QMenu*>(s("Options1"));
        const auto reopened = [&] {
            emit options->aboutToShow();
            return item->isChecked();
        };
        QVERIFY(reopened());
        item->trigger();
        QVERIFY(!pane()->isVisible());
        for (int click = 0; click < 3; ++click)
            QVERIFY(!reopened());
        const IniFile ini(Peek(*window).Driver().IniFileName());
        QCOMPARE(ini.ReadString(s("TeXSystem"), s("userDefinedPDFViewer"), s("?")), QString());
        QCOMPARE(ini.ReadString(s("PelRavolt"), s("PdfPane"), s("?")), s("0"));
        item->trigger();
        QVERIFY(reopened());
        QCOMPARE(IniFile(Peek(*window).Driver().IniFileName())
                     .ReadString(s("TeXSystem"), s("userDefinedPDFViewer"), s("?")),
                 s("PelRavolt"));
    }

    // A page number typed into the pane goes to that page; the tool bar shows and
    // hides the pane.
    void goToAPageAndTheToolBarButton() {
        pane()->Show(pdf, QString(), 0, 0);
        settled();
        auto* field = pane()->findChild<QLineEdit*>(s("pageNumber"));
        QVERIFY(field);
        field->clear();
        QTest::keyClicks(field, s("3"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(view()->CurrentPage(), 2);
        QCOMPARE(field->text(), s("3"));
        auto* button = window->findChild<QAction*>(s("menuPdfPaneShown"));
        QVERIFY(button);
        button->trigger();
        QVERIFY(!pane()->isVisible());
        button->trigger();
        QVERIFY(pane()->isVisible());
    }

    // A reference moves the pane to its section on page 2, Alt+Left back to where it
    // was clicked; a web address goes to the desktop at once, a file only when the
    // reader agrees.
    void linksLeadThereAndBack() {
        const QString file = linkPdf();
        QVERIFY(!file.isEmpty());
        pane()->Show(file, QString(), 0, 0);
        settled();
        view()->SetFit(PdfView::Fit::Width);
        view()->GoTo(PdfView::Place{});
        QTRY_VERIFY(pane()->Pages().Links(0).size() == 3);
        const QList<PdfLink> links = pane()->Pages().Links(0);
        const auto find = [&](auto is) { return *std::find_if(links.cbegin(), links.cend(), is); };
        const PdfLink ref = find([](const PdfLink& l) { return l.Internal(); });
        QCOMPARE(ref.page, 1);
        QVERIFY(ref.top && *ref.top > 8 * 28.35); // below the 8 cm of space

        const PdfView::Place before = view()->CurrentPlace();
        clickLink(0, ref);
        const PdfView::Place there = view()->CurrentPlace();
        QCOMPARE(there.page, 1);
        // The section's heading is in view, near the top.
        const QPoint heading = view()->ViewportPointOf(1, QPointF(100, *ref.top));
        QVERIFY2(heading.y() > 0 && heading.y() < view()->viewport()->height() / 3,
                 qPrintable(QString::number(heading.y())));
        QTest::keyClick(view(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view()->CurrentPlace().page, before.page);
        QCOMPARE(view()->CurrentPlace().down, before.down);
        QTest::keyClick(view(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(view()->CurrentPlace().page, 1);
        view()->GoTo(before);

        LinkCatcher caught;
        QDesktopServices::setUrlHandler(s("https"), &caught, "Open");
        QDesktopServices::setUrlHandler(s("file"), &caught, "Open");
        clickLink(0, find([](const PdfLink& l) { return !l.url.isEmpty(); }));
        QCOMPARE(caught.opened, QList<QUrl>{QUrl(s("https://example.org/x"))});

        // The file: asked first; Cancel opens nothing, Open opens it, beside the PDF.
        const PdfLink notes = find([](const PdfLink& l) { return !l.file.isEmpty(); });
        for (const auto button : {QMessageBox::Cancel, QMessageBox::Open}) {
            clickLink(0, notes);
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = pane()->findChild<QMessageBox*>(s("openLinkBox"))));
            QVERIFY(box->text().contains(s("notes.txt")));
            box->button(button)->click();
            QTRY_VERIFY(!pane()->findChild<QMessageBox*>(s("openLinkBox")));
        }
        QDesktopServices::unsetUrlHandler(s("https"));
        QDesktopServices::unsetUrlHandler(s("file"));
        QCOMPARE(caught.opened.size(), 2);
        QCOMPARE(caught.opened.last(),
                 QUrl::fromLocalFile(QFileInfo(file).absolutePath() + s("/notes.txt")));
    }

    // An address is shown as plain text and cut in the middle, whatever it holds: markup
    // that would draw a second, fake address, or a megabyte that froze the window each
    // time the pointer rested on it.
    void linkAddressesAreShownPlainAndCut_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("markup") << s("https://evil.example/<br><b>https://bank.example/</b>");
        QTest::newRow("a megabyte")
            << s("https://long.example/") + QString(1024 * 1024, u'a') + s("/end");
        QTest::newRow("line breaks") << s("https://a.example/\nhttps://b.example/");
    }
    void linkAddressesAreShownPlainAndCut() {
        QFETCH(QString, address);
        // A page with one link whose address is the row's, written as PDF by hand.
        const QByteArray uri = address.toUtf8()
                                   .replace('\\', "\\\\")
                                   .replace('(', "\\(")
                                   .replace(')', "\\)")
                                   .replace('\n', "\\n");
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
            "<< /Type /Annot /Subtype /Link /Rect [20 150 280 280] /Border [0 0 0] "
            "/A << /S /URI /URI (" +
                uri + ") >> >>"};
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            offsets << pdf.size();
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        const QString file = tmp.filePath(s("hostile/%1.pdf").arg(address.size()));
        writeFile(file, pdf);
        pane()->Show(file, QString(), 0, 0);
        QTRY_VERIFY(pane()->Pages().File() == QFileInfo(file).absoluteFilePath() &&
                    pane()->Pages().IsLoaded() && pane()->Pages().Links(0).size() == 1);
        const PdfLink link = pane()->Pages().Links(0).first();
        QCOMPARE(link.url, address);
        QTest::mouseMove(view()->viewport(), QPoint(1, 1)); // from off the link
        QTest::mouseMove(view()->viewport(), view()->ViewportPointOf(0, link.area.center()));
        const auto tipText = [] {
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            return QToolTip::isVisible() ? shown.toPlainText() : QString();
        };
        QTRY_COMPARE(tipText(), PdfLink::Readable(address, PdfLink::TipLength));
        const QString tip = tipText();
        QVERIFY(tip.size() <= PdfLink::TipLength);
        QVERIFY(tip.startsWith(address.left(12)) && !tip.contains(u'\n'));
        QToolTip::hideText();
    }

    // The shown form of an address: short ones as they are, long ones cut in the middle
    // with both ends kept, controls as blanks.
    void readableAddresses() {
        QCOMPARE(PdfLink::Readable(s("https://example.org/x"), 40), s("https://example.org/x"));
        const QString cut =
            PdfLink::Readable(s("https://a.example/") + QString(500, u'x') + s("/last.pdf"), 41);
        QCOMPARE(cut.size(), 41);
        QVERIFY(cut.startsWith(s("https://a.example/")) && cut.endsWith(s("/last.pdf")));
        QCOMPARE(cut.count(u'…'), 1);
        QCOMPARE(PdfLink::Readable(s("a\r\nb\tc\u2028d"), 40), s("a  b c d"));
    }

    // Build results shown after the pane was sized stay below the text: the pane keeps
    // its width and the window's full height.
    void resultsDoNotSqueezeThePane() {
        openAt(main, 1);
        trigger("MenuRavoltViewPDF");
        settled();
        Peek(*window).ConsolePages()->hide();
        window->resizeDocks({pane()}, {560}, Qt::Horizontal);
        QTRY_COMPARE(pane()->width(), 560);
        const QRect before = pane()->geometry();
        Peek(*window).ConsolePages()->show();
        QCoreApplication::processEvents();
        QTRY_COMPARE(pane()->geometry(), before);
        QVERIFY(Peek(*window).ConsolePages()->geometry().right() < pane()->geometry().left());
    }

    // The pane's width, fit and dark pages come back at the next start. (Last: it
    // makes the window anew.)
    void choicesAreKeptForTheNextStart() {
        openAt(main, 1);
        trigger("MenuRavoltViewPDF");
        settled();
        window->resizeDocks({pane()}, {520}, Qt::Horizontal);
        view()->SetFit(PdfView::Fit::Page);
        pane()->findChild<QToolButton*>(s("dark"))->setChecked(true);
        const int kept = pane()->width();
        QVERIFY(window->close());
        window.reset();
        life.reset();

        makeWindow();
        QCOMPARE(view()->CurrentFit(), PdfView::Fit::Page);
        QVERIFY(pane()->findChild<QToolButton*>(s("dark"))->isChecked());
        openAt(main, 1);
        trigger("MenuRavoltViewPDF");
        settled();
        QVERIFY2(qAbs(pane()->width() - kept) < 40,
                 qPrintable(s("%1, kept %2").arg(pane()->width()).arg(kept)));
    }
};

QTEST_MAIN(TestPdfPane)
#include "tst_pdfpane.moc"
