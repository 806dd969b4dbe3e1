// The Windows program end to end, through the system's own mechanisms: a second start
// hands its command line over by WM_COPYDATA; Quick view runs a stand-in xelatex that
// records the command line it was handed, then sends the forward search to a stand-in
// SumatraPDF over DDE; Adobe Reader is asked over DDE to close the PDF before a build;
// the text of a program killed with TerminateProcess is offered at the next start; the
// installer installs silently and the installed program starts on its own DLLs.
#include "CommandChannel.h"
#include "CommonDialogs.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "HandOffReceiver.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "StateFolder.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
// The system's macro of that name would rename the channel's own function.
#undef FindWindow

#include <memory>

namespace {

const QString Caption = CommandChannel::FrontEndCaption();

QStringList lines(const QString& path) {
    return QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The window another process shows under the caption, or null.
HWND programWindow() {
    return FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(Caption.utf16()));
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString docs;
    QList<QString> boxes;

    QString recoveryFolder() const { return StateFolder(s("recovery")); }
    QStringList recoveryFiles() const {
        return QDir(recoveryFolder()).entryList({s("*.recovery")}, QDir::Files);
    }
    QString ini() const { return tmp.filePath(s("ostrel/Ravolt.ini")); }

    std::unique_ptr<QProcess>
    start(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        process->setWorkingDirectory(docs);
        process->setProcessEnvironment(env);
        process->start();
        return process;
    }
    static bool ended(QProcess& process, int ms = 60000) {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    // Ends a program that shows the window: closed as a user closes it, else killed.
    static void close(QProcess& process) {
        if (HWND window = programWindow())
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (!ended(process, 20000))
            process.kill();
        process.waitForFinished();
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        docs = tmp.filePath(s("docs"));
        QVERIFY(QDir().mkpath(docs));
        // The settings file of every window here: Ravolt.ini in the distribution's
        // folder; the stand-ins first on the PATH.
        QVERIFY(QDir().mkpath(tmp.filePath(s("ostrel"))));
        qputenv("OSTREL_BIN", native(tmp.filePath(s("ostrel"))).toLocal8Bit());
        const QString bin = tmp.filePath(s("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::copy(s(RECORD_LINE), bin + s("/xelatex.exe")));
        QVERIFY(QFile::copy(s(RECORD_LINE), bin + s("/pdfopen.exe")));
        // TeX Live's kpsewhich, asked once a run where the fonts' configuration is.
        QVERIFY(QFile::copy(s(PRINT_ARGS), bin + s("/kpsewhich.exe")));
        qputenv("PATH", (native(bin) + u';' + qEnvironmentVariable("PATH")).toLocal8Bit());
        qputenv("PELRAVOLT_MESSAGE_LOG", native(tmp.filePath(s("boxes.log"))).toLocal8Bit());
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes.append(text); });
        QDir(recoveryFolder()).removeRecursively();
        QByteArray thirty;
        for (int i = 1; i <= 30; ++i)
            thirty += "line " + QByteArray::number(i) + "\r\n";
        writeFile(docs + s("/a.tex"), "\\documentclass{article}\r\n한글\r\n");
        writeFile(docs + s("/b.tex"), thirty);
    }
    void init() {
        boxes.clear();
        QFile::remove(ini());
        QFile::remove(docs + s("/record.log"));
    }

    // The window's rules for a handed-over file: an unchanged active tab takes it, one
    // with unsaved text keeps it and the file gets a tab of its own; the caret goes to
    // the line the second start names.
    void aSecondStartHandsOverByCopyData() {
        ProcessLife life(s(PELRAVOLT_EXE));
        QVERIFY(life.FrontEndMode() && life.FirstInstance());
        TEditor_F window(life, {docs + s("/a.tex")});
        const HandOffReceiver receiver(window);
        QCOMPARE(window.CurrentFileName(), docs + s("/a.tex"));

        auto second = start(s(PELRAVOLT_EXE), {s("b.tex"), s("-L12")});
        QVERIFY(ended(*second));
        QVERIFY2(second->exitCode() == 0, readAll(tmp.filePath(s("boxes.log"))).constData());
        QCOMPARE(window.PageControl()->count(), 1);
        QCOMPARE(window.CurrentFileName(), docs + s("/b.tex"));
        QCOMPARE(window.CurrentEditor()->CaretY(), 12);
        QVERIFY(IsWindowVisible(reinterpret_cast<HWND>(window.winId())));

        window.CurrentEditor()->insert(s("unsaved "));
        auto third = start(s(PELRAVOLT_EXE), {s("a.tex"), s("-L2")});
        QVERIFY(ended(*third));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(window.FileNameList(), (QStringList{docs + s("/b.tex"), docs + s("/a.tex")}));
        QCOMPARE(window.CurrentEditor()->CaretY(), 2);
        QCOMPARE(window.Documents().At(0)->Editor()->text().remove(u'\r').section(u'\n', 11, 11),
                 s("unsaved line 12"));
        QVERIFY(window.Documents().At(0)->Modified());
        QVERIFY(boxes.isEmpty());
    }

    // Without the PDF beside the text, its items are absent from the menus, the tool bar
    // and Preferences, which says what an empty viewer is here.
    void noPaneItems() {
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        for (const char* name : {"menuPdfPane", "menuPdfPaneShown", "menuLivePreview"})
            QVERIFY2(!Peek(window).Action(s(name)), name);
        QVERIFY(!window.findChild<QWidget*>(s("ToolButtonPdfPane")));
        Peek(window).Action(s("menuPreferences"))->trigger();
        auto* dialog = window.findChild<QDialog*>(s("PreferencesDialog"));
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QWidget*>(s("LivePreview")));
        QVERIFY(!dialog->findChild<QWidget*>(s("PdfPane")));
        QWidget* field = dialog->findChild<QWidget*>(s("userDefinedPDFViewer"));
        QVERIFY(field);
        auto* viewer = field->findChild<QLineEdit*>();
        QVERIFY(viewer);
        QCOMPARE(viewer->placeholderText(), s("(the program PDF files open with)"));
        dialog->reject();
    }

    // F5 on TeX Live with SumatraPDF as the viewer: xelatex is handed the command line
    // as written (two blanks where pieces meet), then SumatraPDF, started by the DDE
    // client because nobody served its topic, gets the forward search to the caret's
    // line.
    void quickViewSendsTheForwardSearchToSumatra() {
        const QString sumatra = tmp.filePath(s("Sumatra PDF/SumatraPDF.exe"));
        QDir().mkpath(QFileInfo(sumatra).absolutePath());
        QFile::remove(sumatra);
        QVERIFY(QFile::copy(s(DDE_SERVER), sumatra));
        writeFile(ini(), "[TeXSystem]\r\nInstalledSystem=TeXLive\r\nuserDefinedPDFViewer=" +
                             native(sumatra).toLocal8Bit() + "\r\nPDFCloseWhenMakePDF=0\r\n");
        const QString log = docs + s("/record.log");
        qputenv("DDE_SERVICE", "SUMATRA");
        qputenv("DDE_TOPIC", "control");
        qputenv("DDE_LOG", native(log).toLocal8Bit());
        QFile::remove(docs + s("/a.pdf"));

        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {docs + s("/a.tex")});
        window.CurrentEditor()->SetCaretY(2);
        Peek(window).Action(s("MenuRavoltQuickView"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(lines(log).size() >= 4, 60000);
        const QStringList got = lines(log);
        QCOMPARE(got[0], s("program=xelatex"));
        QCOMPARE(got[1], s("line=\"") + native(tmp.filePath(s("bin/xelatex.exe"))) +
                             s("\"  -shell --shell-escape  -file-line-error  -synctex=-1 a.tex"));
        // Started by the DDE client, its inverse search set to start this program (here
        // the suite, whose window it is) at the line.
        QVERIFY2(got[2].startsWith(s("started ")), qPrintable(got[2]));
        QCOMPARE(got[2].section(u' ', 2), s("-reuse-instance -inverse-search \"\\\"") +
                                              native(QCoreApplication::applicationFilePath()) +
                                              s("\\\" --inverse-search \\\"%f\\\" -L%l\""));
        QCOMPARE(got[3], s("execute [ForwardSearch(\"") + native(docs + s("/a.pdf")) +
                             s("\",\"a.tex\",2,0,0,1)]"));
        QVERIFY(QFileInfo::exists(docs + s("/a.pdf")));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        // The viewer outlives the call; it is ended here.
        QProcess::execute(s("taskkill"), {s("/f"), s("/im"), s("SumatraPDF.exe")});
        qunsetenv("DDE_SERVICE");
    }

    // With no viewer named and PDFCloseWhenMakePDF set, Quick view first has Adobe
    // Reader close the old PDF over DDE, then runs xelatex, then pdfopen shows it.
    void quickViewClosesThePdfInAdobeFirst() {
        writeFile(ini(), "[TeXSystem]\r\nuserDefinedPDFViewer=\r\nPDFCloseWhenMakePDF=1\r\n");
        const QString log = docs + s("/record.log");
        writeFile(docs + s("/a.pdf"), "%PDF-1.4\n%%EOF\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("DDE_SERVICE"), s("Acroview"));
        env.insert(s("DDE_TOPIC"), s("Control"));
        env.insert(s("DDE_LOG"), native(log));
        auto adobe = start(s(DDE_SERVER), {}, env);
        QTRY_VERIFY_WITH_TIMEOUT(!lines(log).isEmpty(), 20000);

        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {docs + s("/a.tex")});
        Peek(window).Action(s("MenuRavoltQuickView"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(lines(log).size() >= 6, 60000);
        const QStringList got = lines(log);
        const QString pdf = native(docs + s("/a.pdf"));
        QCOMPARE(got[1], s("execute [DocOpen(") + pdf + s(")][DocClose(") + pdf + s(")]"));
        QCOMPARE(got[2], s("program=xelatex"));
        QCOMPARE(got[4], s("program=pdfopen"));
        QCOMPARE(got[5],
                 s("line=\"") + native(tmp.filePath(s("bin/pdfopen.exe"))) + s("\" --file ") + pdf);
        adobe->kill();
        adobe->waitForFinished();
    }

    // The program started as a user starts it, a second start handing a file and a line
    // to it, a few characters typed into it, and then killed with TerminateProcess: the
    // next start offers the typed text back.
    void aKilledProgramsTextIsOfferedAtTheNextStart() {
        QElapsedTimer clock;
        clock.start();
        auto first = start(s(PELRAVOLT_EXE), {s("a.tex")});
        QVERIFY(!CommandChannel::FindWindow(Caption, QDeadlineTimer(60000)).isEmpty());
        qInfo("start to window: %lld ms", clock.elapsed());
        clock.restart();
        auto second = start(s(PELRAVOLT_EXE), {s("b.tex"), s("-L12")});
        QVERIFY(ended(*second));
        QCOMPARE(second->exitCode(), 0);
        qInfo("hand-off (the whole second start): %lld ms", clock.elapsed());

        // Typed at the caret, which the hand-off put at the start of line 12.
        HWND window = programWindow();
        QVERIFY(window);
        for (const QChar c : s("typed "))
            PostMessageW(window, WM_CHAR, WPARAM(c.unicode()), 1);
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 30000);
        first->kill();
        first->waitForFinished();

        QStringList offered;
        CommonDialogs::Answerers answerers;
        answerers.recover = [&](const QString& text) {
            offered << text;
            return CommonDialogs::RecoverAnswer::Recover;
        };
        CommonDialogs::SetAnswerers(answerers);
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F next(life, {});
            QCOMPARE(offered.size(), 1);
            QVERIFY2(offered[0].contains(native(docs + s("/b.tex"))) ||
                         offered[0].contains(docs + s("/b.tex")),
                     qPrintable(offered[0]));
            QCOMPARE(next.CurrentFileName(), docs + s("/b.tex"));
            // Typed at the start of line 12, where the hand-off put the caret.
            QCOMPARE(next.CurrentEditor()->text().remove(u'\r').section(u'\n', 11, 11),
                     s("typed line 12"));
            QVERIFY(next.CurrentEditor()->Modified());
            QCOMPARE(readAll(docs + s("/b.tex")).count("typed"), 0);
            next.CurrentEditor()->SetModified(false);
        }
        CommonDialogs::SetAnswerers({});
        QCOMPARE(recoveryFiles(), QStringList());
    }

    // The installer installs silently into a folder of the test's (and registers itself
    // as the system's installers do); the installed program starts with nothing but its
    // own folder and the system's on its PATH; the uninstaller takes it all away.
    void theInstallerInstallsSilently() {
        if (!QFileInfo::exists(s(PELRAVOLT_INSTALLER)))
            QSKIP("no installer built (tools/windows makes it)");
        const QString folder = tmp.filePath(s("Programs/texlive-pelravolt"));
        QProcess setup;
        setup.setProgram(s(PELRAVOLT_INSTALLER));
        // /D= is the last word and is never quoted.
        setup.setNativeArguments(s("/S /D=") + native(folder));
        setup.start();
        QVERIFY(ended(setup));
        QCOMPARE(setup.exitCode(), 0);
        QVERIFY(QFileInfo::exists(folder + s("/PelRavolt.exe")));
        QVERIFY(QFileInfo::exists(folder + s("/hunspell/ko.dic")));
        QVERIFY(QFileInfo::exists(folder + s("/platforms/qwindows.dll")));

        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.insert(s("PATH"), s("C:\\windows\\system32;C:\\windows"));
        bare.remove(s("WINEPATH"));
        bare.remove(s("QT_PLUGIN_PATH"));
        auto installed = start(folder + s("/PelRavolt.exe"), {s("a.tex")}, bare);
        QVERIFY2(!CommandChannel::FindWindow(Caption, QDeadlineTimer(60000)).isEmpty(),
                 qPrintable(QString::fromLocal8Bit(installed->readAllStandardError())));
        close(*installed);
        QCOMPARE(installed->exitStatus(), QProcess::NormalExit);

        auto uninstall = start(folder + s("/Uninstall.exe"), {s("/S")});
        QVERIFY(ended(*uninstall));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder + s("/PelRavolt.exe")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 30000);
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
