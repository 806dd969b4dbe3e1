// The daily loop with the desktop's real PDF viewers, under a real X server, window
// manager and session bus (see with_desktop.sh): Quick view three times leaves one
// viewer window on the PDF, forward search reaches the page of the caret's line (also
// from a chapter file), and the viewer's inverse-search click puts the caret on a line
// of that page.
#include "BuildSupport.h"
#include "CommonDialogs.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "HandOffReceiver.h"
#include "MessageBoxes.h"
#include "PdfViewer.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TestSupport.h"
#include "viewers/ViewerBus.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Three pages; the chapter's paragraph is on page 2, the main file's line 14 on page 3.
const char* MainText = "\\documentclass{article}\n"          // 1
                       "\\usepackage{kotex}\n"               // 2
                       "\\begin{document}\n"                 // 3
                       "첫째 쪽의 글입니다.\n"               // 4
                       "\n"                                  // 5
                       "\\newpage\n"                         // 6
                       "\\input{chap/c}\n"                   // 7
                       "\n"                                  // 8
                       "\\newpage\n"                         // 9
                       "셋째 쪽의 첫 문단입니다.\n"          // 10
                       "\n"                                  // 11
                       "셋째 쪽의 둘째 문단입니다.\n"        // 12
                       "\n"                                  // 13
                       "셋째 쪽의 마지막 문단입니다.\n"      // 14
                       "\\end{document}\n";                  // 15
const char* ChapterText = "%PROJECTMAIN=../main.tex\n"       // 1
                          "둘째 쪽은 장 파일에서 옵니다.\n"; // 2

QStringList zathuraInstances() {
    const QDBusReply<QStringList> names =
        QDBusConnection::sessionBus().interface()->registeredServiceNames();
    return names.value().filter(QStringLiteral("org.pwmt.zathura.PID-"));
}

QVariant zathuraProperty(const QString& instance, const char* name) {
    return PdfViewers::Property(instance, QStringLiteral("/org/pwmt/zathura"),
                                QStringLiteral("org.pwmt.zathura"), QString::fromUtf8(name));
}

// The X windows of a class that are shown.
QStringList visibleWindows(const QString& windowClass) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--class"), windowClass});
    search.waitForFinished();
    return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Ctrl+click in the middle of a window, as a user asks a viewer for the source.
void ctrlClickInTheMiddle(const QString& window, const QString& modifier = QStringLiteral("ctrl")) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                       QStringLiteral("--sync"), QStringLiteral("%1").arg(400),
                       QStringLiteral("%1").arg(300)});
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("keydown"), modifier, QStringLiteral("click"),
                       QStringLiteral("1"), QStringLiteral("keyup"), modifier});
}

} // namespace

class TestRealViewers : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;
    std::unique_ptr<HandOffReceiver> receiver;
    QStringList boxes;
    QString main, chapter, pdf;

    void trigger(const char* name) { Peek(*window).Action(s(name))->trigger(); }
    void useDesktopViewer(const char* desktopEntry) {
        writeFile(tmp.filePath(s("config/mimeapps.list")),
                  QByteArray("[Default Applications]\napplication/pdf=") + desktopEntry + '\n');
        // As when the user comes back to the window from the desktop's settings: the
        // desktop has seen its file change, and the window asks again.
        QTRY_COMPARE(DesktopPdfViewer(), QString::fromLatin1(desktopEntry));
        Peek(*window).Driver().Refresh();
    }
    void openAt(const QString& file, int line) {
        window->OpenFile(file, false, false);
        window->CurrentEditor()->SetCaretY(line);
    }
    void endViewers() {
        QProcess::execute(s("pkill"), {s("-x"), s("zathura")});
        QProcess::execute(s("pkill"), {s("-x"), s("evince")});
        // pgrep answers 1 when no such process is left.
        QTRY_VERIFY(QProcess::execute(s("pgrep"), {s("-x"), s("zathura|evince")}) == 1);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        if (!QDBusConnection::sessionBus().isConnected() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server and a session bus (run through with_desktop.sh)");
        usePrivateFolders(tmp.path());
        tmp.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_TMP"));
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        main = tmp.filePath(s("논문/main.tex"));
        chapter = tmp.filePath(s("논문/chap/c.tex"));
        pdf = tmp.filePath(s("논문/main.pdf"));
        writeFile(main, MainText);
        writeFile(chapter, ChapterText);
        life = std::make_unique<ProcessLife>(s(PELRAVOLT_EXE)); // front end on TeX Live
        window = std::make_unique<TEditor_F>(*life, QStringList());
        receiver = std::make_unique<HandOffReceiver>(*window);
        Peek(*window).Driver().DistFolder = s(PELRAVOLT_DIST);
        // Viewers run the program itself for inverse search; a link keeps its real path
        // (and so its front-end mode) while the settings stay in the test's folder. The
        // driver's TeX Live test reads the link's path.
        const QString program = tmp.filePath(s("texlive/editor"));
        QDir().mkpath(tmp.filePath(s("texlive")));
        QVERIFY(QFile::link(s(PELRAVOLT_EXE), program));
        Peek(*window).Driver().ProgramFile = program;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() {
        endViewers();
        receiver.reset();
        window.reset();
        life.reset();
    }

    void zathura() {
        if (QStandardPaths::findExecutable(s("zathura")).isEmpty())
            QSKIP("zathura is not installed");
        endViewers();
        useDesktopViewer("org.pwmt.zathura.desktop");
        openAt(main, 14);
        for (int press = 1; press <= 3; ++press) {
            trigger("MenuRavoltQuickView");
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
            QTRY_COMPARE_WITH_TIMEOUT(zathuraInstances().size(), 1, 15000);
            const QString instance = zathuraInstances().first();
            QTRY_COMPARE_WITH_TIMEOUT(zathuraProperty(instance, "filename").toString(), pdf, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(zathuraProperty(instance, "pagenumber").toUInt(), 2u, 10000);
            QCOMPARE(visibleWindows(s("zathura")).size(), 1);
        }
        QVERIFY(QFile::exists(tmp.filePath(s("논문/main.synctex.gz"))) ||
                QFile::exists(tmp.filePath(s("논문/main.synctex"))));

        // Forward search from the chapter file lands on page 2 of the main PDF.
        openAt(chapter, 2);
        trigger("MenuRavoltViewPDF");
        const QString instance = zathuraInstances().first();
        // zathura reloads the PDF the last F5 rebuilt when it sees the file change; a
        // forward search it gets before that reload is undone by it: F7 once more.
        if (!QTest::qWaitFor([&] { return zathuraProperty(instance, "pagenumber").toUInt() == 1u; },
                             5000))
            trigger("MenuRavoltViewPDF");
        QTRY_COMPARE_WITH_TIMEOUT(zathuraProperty(instance, "pagenumber").toUInt(), 1u, 10000);
        QCOMPARE(zathuraInstances().size(), 1);

        // Inverse search: the command zathura was given, run as zathura runs it for a
        // place on page 2 (split into words first, then the chapter's name as SyncTeX
        // records it and the line put in), opens the chapter at its line.
        openAt(main, 1);
        const QString pid = instance.section(u'-', -1);
        QStringList arguments = QString::fromUtf8(readAll(s("/proc/") + pid + s("/cmdline")))
                                    .split(QChar(0), Qt::SkipEmptyParts);
        const qsizetype x = arguments.indexOf(s("-x"));
        QVERIFY(x > 0 && x + 1 < arguments.size());
        const QString recorded = tmp.filePath(s("논문/./chap/c.tex"));
        QString command = arguments[x + 1];
        command.replace(s("%{input}"), s("'") + recorded + s("'")).replace(s("%{line}"), s("2"));
        QProcess viewerRunsEditor;
        viewerRunsEditor.start(s("bash"), {s("-c"), command});
        QVERIFY(viewerRunsEditor.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(window->CurrentFileName(), chapter, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(window->CurrentEditor()->CaretY(), 2, 5000);
        // The chapter came in a tab of its own: the main file's tab stays.
        QVERIFY(window->FileNameList().contains(main));
        // The hand-off ends once the window has taken it.
        QTRY_COMPARE_WITH_TIMEOUT(viewerRunsEditor.state(), QProcess::NotRunning, 10000);
        QCOMPARE(viewerRunsEditor.exitCode(), 0);
    }

    // A zathura on the bus that never answers: F7 returns before it is given up on,
    // the window takes keys meanwhile, and then a viewer of its own shows the PDF.
    void aViewerThatNeverAnswersHoldsNothingUp() {
        if (QStandardPaths::findExecutable(s("zathura")).isEmpty())
            QSKIP("zathura is not installed");
        endViewers();
        useDesktopViewer("org.pwmt.zathura.desktop");
        openAt(main, 14);
        if (!QFile::exists(pdf)) {
            trigger("MenuRavoltQuickView");
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
            endViewers();
        }
        QVERIFY(QFile::exists(pdf));
        const QString name = s("org.pwmt.zathura.PID-999999");
        QProcess peer;
        peer.start(s(HUNGPEER), {name});
        QTRY_VERIFY_WITH_TIMEOUT(zathuraInstances().contains(name), 10000);

        trigger("MenuRavoltViewPDF");
        QVERIFY(visibleWindows(s("zathura")).isEmpty()); // still waiting for the peer
        window->CurrentEditor()->setFocus();
        QTest::keyClick(window->CurrentEditor(), Qt::Key_Z);
        QVERIFY(window->CurrentEditor()->text().contains(u'z'));
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(s("zathura")).size(), 1, 20000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
        window->CurrentEditor()->undo();
        window->CurrentEditor()->SetModified(false);
        peer.kill();
        peer.waitForFinished();
        endViewers();
    }

    void evince() {
        if (QStandardPaths::findExecutable(s("evince")).isEmpty())
            QSKIP("evince is not installed");
        endViewers();
        useDesktopViewer("org.gnome.Evince.desktop");
        openAt(main, 14);
        for (int press = 1; press <= 3; ++press) {
            trigger("MenuRavoltQuickView");
            QTRY_VERIFY_WITH_TIMEOUT(BuildsDone(*window), 120000);
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
            QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(s("evince")).size(), 1, 20000);
            QTest::qWait(1000);
            QCOMPARE(visibleWindows(s("evince")).size(), 1);
        }
        // Evince went to page 3: its inverse-search click there (the SyncSource
        // signal) lands on a line of page 3.
        openAt(chapter, 1);
        QTest::qWait(1000);
        ctrlClickInTheMiddle(visibleWindows(s("evince")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(window->CurrentFileName(), main, 15000);
        // (Line 9's \newpage starts page 3.)
        QTRY_VERIFY2_WITH_TIMEOUT(
            window->CurrentEditor()->CaretY() >= 9 && window->CurrentEditor()->CaretY() <= 14,
            qPrintable(QString::number(window->CurrentEditor()->CaretY())), 5000);
    }
};

QTEST_MAIN(TestRealViewers)
#include "tst_realviewers.moc"
