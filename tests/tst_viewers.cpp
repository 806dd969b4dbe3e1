// Builds and viewers as the driver starts them: the exact texts of the command lines
// (seen by recording programs first on PATH) and of the DDE commands (seen by a DDE
// server of our own).
#include "BuildSession.h"
#include "BuildSessions.h"
#include "CommandLineText.h"
#include "DocumentContext.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "TTeX_U.h"
#include "TestSupport.h"
#include "ToolCommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A file that cannot be opened gives an empty list, so a log that no program has written yet, or
// that was just removed, reads like an empty one; the polling loops below rely on this. Empty
// lines are dropped, so sizes and indexes count non-empty lines.
QStringList lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// commandsTextAndArguments carries a ToolCommand in a data column, which goes through Qt's
// meta-type system. The macro has to stand at global scope and before the first addColumn or
// QFETCH of the type.
Q_DECLARE_METATYPE(ToolCommand)

class TestViewers : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Paths below tmp, set once in initTestCase. The two logs are written by other processes,
    // which learn the paths from RECORD_LOG and DDE_LOG. The name of docs holds a blank on
    // purpose, so each path built from it also tests quoting.
    QString bin, log, ddeLog, docs;
    // The texts of the message boxes in the order they were raised, collected by the answerer set
    // in initTestCase and emptied by init before each test and data row.
    QStringList boxes;

    // The build sessions and the document context, as the window keeps them.
    std::unique_ptr<BuildSessions> sessions;
    DocumentContext context;
    BuildTarget current;

    // Makes file the document the commands act on, as the build menu does; a PDF it
    // names is shown.
    void setCurrent(const QString& file, TTeX* tex = nullptr) {
        // Without tex, a PDF the step wants shown is simply not shown; the test that opens a PDF
        // is the one that passes it. The PDF's name goes into a copy, so current stays exactly the
        // target the context gave.
        const DocumentContext::Step step = context.Take(BuildTarget::For(file));
        current = step.target;
        if (tex && !step.pdfToShow.isEmpty()) {
            BuildTarget shown = current;
            shown.PdfFileName = step.pdfToShow;
            tex->ToolAction(shown, 2);
        }
    }
    // Waits until the commands given are carried out: the answers they read are in and
    // no run of a session goes.
    static bool settled(TTeX& tex, const BuildSessions& sessions) {
        // qWaitFor keeps the event loop turning, which lets answers and process ends arrive; the
        // result is false if 20 seconds pass. Viewers that are started and left alone belong to no
        // session, so their log lines may still be on the way when this returns true.
        return QTest::qWaitFor(
            [&] {
                // Answers come first: a command still waiting for one, such as a final build
                // asking for the desktop's viewer, has yet to start its run, so idle sessions
                // alone would not mean that it is done.
                if (!tex.Answers().Ready())
                    return false;
                for (const BuildSession* session : sessions.All())
                    if (session->Running())
                        return false;
                return true;
            },
            20000);
    }

    // The driver borrows the raw sessions pointer, and init replaces the sessions for each row, so
    // a driver must not outlive its test. texLive changes nothing but the folder of ProgramFile;
    // the expected arguments show that the driver tells a TeX Live setup by it. The ini text goes
    // to the path the driver itself reports.
    std::unique_ptr<TTeX> driver(bool texLive, const QByteArray& ini) {
        auto tex = std::make_unique<TTeX>();
        tex->Runs = sessions.get();
        tex->DistFolder.clear();
        tex->ProgramFile = tmp.filePath(texLive ? s("texlive/Prog") : s("other/Prog"));
        tex->FontsConfPath = s("/set");
        writeFile(tex->IniFileName(), ini);
        return tex;
    }
    // Each recorded run: program, then its arguments.
    QList<QStringList> runs() const {
        // The recorder writes one line per fact; lines such as cwd=, stdin= and end= are skipped
        // here. An argument has one delimiter on each side: for x.pdf the line is 11 characters
        // long, and mid(5, 5) drops "arg=" with the opening delimiter and leaves out the closing
        // one. A run still being written shows up with fewer arguments, which is why several tests
        // poll.
        QList<QStringList> all;
        for (const QString& line : lines(log)) {
            if (line.startsWith(u"program="))
                all.append({line.mid(8)});
            else if (line.startsWith(u"arg=") && !all.isEmpty())
                all.last().append(line.mid(5, line.size() - 6));
        }
        return all;
    }
    // The log is the one record of which servers run, so the pids are read from it before it is
    // removed. Waiting for the processes to go matters as well: an old server that still answers
    // would take the next test's command, and no new viewer would be started.
    void killDdeServers() {
        QList<pid_t> ended;
        for (const QString& line : lines(ddeLog))
            if (line.startsWith(u"started ")) {
                // A line reads "started", the pid, then the arguments, so field 1 is the pid; the
                // tests take everything from field 2 on as the arguments.
                ended << line.section(u' ', 1, 1).toInt();
                ::kill(ended.last(), SIGTERM);
            }
        QFile::remove(ddeLog);
        // Gone, or a zombie its starter has yet to reap: no longer serving.
        const auto serving = [](pid_t pid) {
            // The /proc entry disappears with its process, so a status file that cannot be opened
            // counts as ended.
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
        };
        for (const pid_t pid : ended)
            QTRY_VERIFY(!serving(pid));
    }

private slots:
    // Child processes inherit the environment at their start, so all of this has to be in place
    // before the first driver runs anything.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        bin = tmp.filePath(s("bin"));
        log = tmp.filePath(s("record.log"));
        ddeLog = tmp.filePath(s("dde.log"));
        docs = tmp.filePath(s("my docs"));
        QDir().mkpath(bin);
        // Each name is a link to the same recording program, which logs the name it was started
        // under. A tool the driver may newly start by plain name needs its link here, or the real
        // one on the machine would run.
        for (const char* name : {"xelatex", "veskltxmk", "pdfopen", "xdg-open", "associate",
                                 "zathura", "okular", "qpdfview", "evince", "mupdf", "FoxitReader"})
            QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + u'/' + s(name)));
        // The folder is put in front of PATH instead of replacing it, because real tools are still
        // needed: foxitProcessesAreEnded looks up sleep.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(log));
        qputenv("DDE_LOG", QFile::encodeName(ddeLog));
        // The XDG folders move below tmp so that the user's own settings and default viewer cannot
        // change a result. Tests that need a default viewer write their entries into config and
        // data here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(s("config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.filePath(s("state"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(s("cache"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(s("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.filePath(s("run"))));
        keepSystemDesktopEntriesOut(tmp.path());
        // No session bus: viewers are started, never asked over D-Bus, here.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        QDir().mkpath(tmp.filePath(s("run")));
        // The XDG rules ask for a runtime folder that its owner alone can access, and Qt checks
        // this; mkpath by itself leaves the mode to the umask.
        QFile::setPermissions(tmp.filePath(s("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(docs + s("/my_paper.tex"), "x");
        writeFile(docs + s("/my_paper.pdf"), "%PDF");
        writeFile(docs + s("/my paper.tex"), "x");
        // The first line names the main file, so a forward search from this chapter is expected to
        // open my_paper.pdf, with the source given as chap/a.tex.
        writeFile(docs + s("/chap/a.tex"), "%PROJECTMAIN=../my_paper.tex\n");
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
    }
    // Runs before each test function and each data row, so nothing of an earlier document, run or
    // box carries over. The DDE log is left alone, since killDdeServers needs its pids; tests that
    // count its lines call that first.
    void init() {
        sessions = std::make_unique<BuildSessions>(nullptr, nullptr);
        context = DocumentContext();
        current = BuildTarget();
        boxes.clear();
        QFile::remove(log);
        qunsetenv("RECORD_OUTPUT");
        qunsetenv("TEXEDIT");
        qunsetenv("DDE_REFUSE");
    }
    void cleanupTestCase() { killDdeServers(); }

    // Every build command comes from one model: its text, split by the command-line
    // rules, is its argument list.
    void commandsTextAndArguments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ToolCommand>("command");
        // One object is changed from row to row, so each row inherits what the rows before it set.
        // Reordering the rows changes their commands.
        EngineRun run;
        run.input = s("my paper.tex");
        QTest::newRow("Compile, not TeX Live")
            << s("xelatex  --shell-escape  -file-line-error \"my paper.tex\"")
            << QStringList{s("--shell-escape"), s("-file-line-error"), s("my paper.tex")}
            << XeLaTeXCommand(run);
        run.isTeXLive = true;
        run.syncTeX = true;
        run.input = s("thesis.tex");
        QTest::newRow("Compile, TeX Live, a SyncTeX viewer")
            << s("xelatex  -shell --shell-escape  -file-line-error  -synctex=-1 thesis.tex")
            << QStringList{s("-shell"), s("--shell-escape"), s("-file-line-error"),
                           s("-synctex=-1"), s("thesis.tex")}
            << XeLaTeXCommand(run);
        // isTeXLive and syncTeX are still true from the row before. Turning shellEscape off drops
        // both -shell and --shell-escape, while -synctex=-1 stays.
        run.shellEscape = false;
        run.nonstop = true;
        run.jobName = s("thesis-live");
        run.input = s("chap/a b.tex");
        QTest::newRow("live preview")
            << s("xelatex  -file-line-error  -synctex=-1  -interaction=nonstopmode  "
                 "-jobname=thesis-live \"chap/a b.tex\"")
            << QStringList{s("-file-line-error"), s("-synctex=-1"), s("-interaction=nonstopmode"),
                           s("-jobname=thesis-live"), s("chap/a b.tex")}
            << XeLaTeXCommand(run);
        // The two flags show in the text: true adds -synctex=-1, and false leaves out -pv, which
        // the plain form in texts() has.
        QTest::newRow("Finalize") << s("veskltxmk  -pdfxe  -synctex=-1  -silent -f my_paper")
                                  << QStringList{s("-pdfxe"), s("-synctex=-1"), s("-silent"),
                                                 s("-f"), s("my_paper")}
                                  << FinalBuildCommand(s("my_paper"), true, false);
    }
    void commandsTextAndArguments() {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QFETCH(ToolCommand, command);
        QCOMPARE(command.text, text);
        QCOMPARE(command.arguments, arguments);
        // Runs of blanks separate words and quotes are taken off: the first row's text splits into
        // xelatex, --shell-escape, -file-line-error and my paper.tex, four words in spite of the
        // double blanks.
        QCOMPARE(SplitCommandLine(command.text), QStringList{command.program} + arguments);
        // What a Windows program is handed after its path: the text as written.
        QCOMPARE(command.program + u' ' + ArgumentsText(command.text), command.text);
    }
    void argumentsTextKeepsEveryBlank() {
        // The blanks inside the quoted program path do not end it. Of the two blanks after the
        // closing quote one is removed and one is kept at the front of the result; a command
        // without arguments gives an empty text.
        QCOMPARE(ArgumentsText(s("\"C:/Program Files/Sumatra PDF/SumatraPDF.exe\"  -reuse-instance "
                                 "\"a b.pdf\"")),
                 s(" -reuse-instance \"a b.pdf\""));
        QCOMPARE(ArgumentsText(s("pdfopen --file x.pdf")), s("--file x.pdf"));
        QCOMPARE(ArgumentsText(s("veskltxmk")), QString());
    }

    void texts() {
        // The first flag adds -shell. The second asks for SyncTeX but counts only together with
        // the first: (false, true) yields no -synctex, (true, true) does.
        QCOMPARE(EngineOptions(false, true), s(" --shell-escape  -file-line-error "));
        QCOMPARE(EngineOptions(true, false), s(" -shell --shell-escape  -file-line-error "));
        QCOMPARE(EngineOptions(true, true),
                 s(" -shell --shell-escape  -file-line-error  -synctex=-1 "));
        QCOMPARE(FinalBuildArguments(s("my_paper")), s(" -pdfxe  -silent -f -pv my_paper"));
        // The source name is made relative to the PDF's folder, so /doc/chap/a.tex beside
        // /doc/main.pdf becomes chap/a.tex. It comes back already in quotes, and quotes round the
        // input are taken off first. A source outside that folder keeps its full path.
        QCOMPARE(ForwardSearchCommand(
                     s("/doc/main.pdf"),
                     ForwardSearchSourceName(s("/doc/chap/a.tex"), s("/doc/main.pdf")), 12, 0),
                 s("[ForwardSearch(\"/doc/main.pdf\",\"chap/a.tex\",12,0,0,1)]"));
        QCOMPARE(ForwardSearchSourceName(s("\"/my doc/a.tex\""), s("/my doc/a.pdf")),
                 s("\"a.tex\""));
        QCOMPARE(ForwardSearchSourceName(s("/other/b.tex"), s("/doc/a.pdf")),
                 s("\"/other/b.tex\""));
        // Names are put in verbatim, never read as placeholders.
        QCOMPARE(ForwardSearchCommand(
                     s("/doc/report%3.pdf"),
                     ForwardSearchSourceName(s("/doc/a%4.tex"), s("/doc/report%3.pdf")), 12, 0),
                 s("[ForwardSearch(\"/doc/report%3.pdf\",\"a%4.tex\",12,0,0,1)]"));
        // The TEXEDIT form is turned into the viewer's: %s becomes %f and %d becomes %l. The whole
        // command is itself one quoted argument, so its inner quotes get a backslash. An empty
        // command gives no options at all.
        QCOMPARE(
            InverseSearchOptions(s("\"/usr/bin/pelravolt\" \"%S\" -L%d")),
            s(" -reuse-instance -inverse-search \"\\\"/usr/bin/pelravolt\\\" \\\"%f\\\" -L%l\""));
        QCOMPARE(InverseSearchOptions(QString()), QString());
        QCOMPARE(AdobeCloseCommand(s("/my docs/a.pdf")),
                 s("[DocOpen(/my docs/a.pdf)][DocClose(/my docs/a.pdf)]"));
    }

    void engineOptions_data() {
        QTest::addColumn<bool>("texLive");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("association");
        QTest::addColumn<QStringList>("expected");
        // The expected lists hold all recorded runs joined end to end. A leading "associate .pdf"
        // therefore means that the driver asked for the desktop's viewer before it started the
        // engine, and its absence that it did not ask.
        const QStringList base{s("xelatex"), s("--shell-escape"), s("-file-line-error")};
        const QStringList live{s("xelatex"), s("-shell"), s("--shell-escape"),
                               s("-file-line-error")};
        QTest::newRow("not TeX Live, never SyncTeX, no associate")
            << false
            << QByteArray("[TeXSystem]\nuserDefinedPDFViewer=/opt/SumatraPDF/SumatraPDF.exe\n")
            << QByteArray() << base + QStringList{s("my_paper.tex")};
        QTest::newRow("TeX Live with SumatraPDF configured: no associate")
            << true
            << QByteArray("[TeXSystem]\nuserDefinedPDFViewer=/opt/SumatraPDF/SumatraPDF.exe\n")
            << QByteArray() << live + QStringList{s("-synctex=-1"), s("my_paper.tex")};
        QTest::newRow("TeX Live, associate names SumatraPDF")
            << true << QByteArray()
            << QByteArray(".pdf=application/pdf\\nx=/opt/SumatraPDF/sumatrapdf\\n")
            << QStringList{s("associate"), s(".pdf")} + live +
                   QStringList{s("-synctex=-1"), s("my_paper.tex")};
        QTest::newRow("TeX Live with zathura configured: no associate")
            << true << QByteArray("[TeXSystem]\nuserDefinedPDFViewer=/usr/bin/zathura\n")
            << QByteArray() << live + QStringList{s("-synctex=-1"), s("my_paper.tex")};
        QTest::newRow("TeX Live, the desktop's viewer is Evince")
            << true << QByteArray()
            << QByteArray(".pdf=application/pdf\napplication/pdf=org.gnome.Evince.desktop\n")
            << QStringList{s("associate"), s(".pdf")} + live +
                   QStringList{s("-synctex=-1"), s("my_paper.tex")};
        // The configured mupdf is not a SyncTeX viewer, so the desktop is asked, but the Okular it
        // names does not bring in -synctex=-1 while another viewer is configured.
        QTest::newRow("TeX Live, another viewer configured, Okular associated")
            << true << QByteArray("[TeXSystem]\nuserDefinedPDFViewer=mupdf\n")
            << QByteArray(".pdf=application/pdf\napplication/pdf=okular.desktop\n")
            << QStringList{s("associate"), s(".pdf")} + live + QStringList{s("my_paper.tex")};
        QTest::newRow("not TeX Live, zathura: never SyncTeX")
            << false << QByteArray("[TeXSystem]\nuserDefinedPDFViewer=zathura\n") << QByteArray()
            << base + QStringList{s("my_paper.tex")};
        QTest::newRow("TeX Live, associate names another viewer")
            << true << QByteArray() << QByteArray(".pdf=application/pdf\\n")
            << QStringList{s("associate"), s(".pdf")} + live + QStringList{s("my_paper.tex")};
    }
    void engineOptions() {
        QFETCH(bool, texLive);
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, association);
        QFETCH(QStringList, expected);
        // Has to be set before Compile, as the recorder started as associate inherits it. init
        // clears it again for the next row.
        qputenv("RECORD_OUTPUT", association);
        auto tex = driver(texLive, ini);
        setCurrent(docs + s("/my_paper.tex"));
        tex->Compile(current);
        // The recorders write from their own processes, so the log is read again until it matches.
        // Comparing the joined list also checks the order of the runs.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QStringList all;
                for (const QStringList& r : runs())
                    all += r;
                return all == expected;
            },
            5000));
    }

    // Compile Once returns at once; its run goes in the document's session.
    void quotedBaseNameAndNoWait() {
        // Keeps the recorder running for a while. Had Compile waited for its run, the end=xelatex
        // line would already be there at the check right after it; an empty log is fine too, as
        // the engine may not have started yet.
        qputenv("RECORD_SLEEP", "1");
        auto tex = driver(false, QByteArray());
        setCurrent(docs + s("/my paper.tex"));
        tex->Compile(current);
        QVERIFY(runs().isEmpty() || !lines(log).contains(s("end=xelatex")));
        QVERIFY(settled(*tex, *sessions));
        // The name with a blank arrives as one argument and without quotes: the quotes belong to
        // the command's text, not to the argument list.
        QCOMPARE(runs(), (QList<QStringList>{{s("xelatex"), s("--shell-escape"),
                                              s("-file-line-error"), s("my paper.tex")}}));
    }

    void finalBuild() {
        auto tex = driver(true, QByteArray());
        setCurrent(docs + s("/my_paper.tex"));
        tex->FinalBuild(current);
        QVERIFY(settled(*tex, *sessions));
        // The desktop's viewer is asked about first: one that reads SyncTeX gets it.
        QCOMPARE(runs(), (QList<QStringList>{{s("associate"), s(".pdf")},
                                             {s("veskltxmk"), s("-pdfxe"), s("-silent"), s("-f"),
                                              s("-pv"), s("my_paper")}}));
        QVERIFY(lines(log).contains(s("cwd=") + docs));

        // With the log emptied, the last check proves that the refused build starts nothing, not
        // even the question to associate.
        QFile::remove(log);
        setCurrent(docs + s("/my paper.tex"));
        tex->FinalBuild(current);
        QVERIFY(settled(*tex, *sessions));
        // The Korean text says that the file name has a blank in it, that the final build with
        // veskltxmk misbehaves on such names, and asks to rename the file. It is compared whole,
        // line ends included.
        QCOMPARE(
            boxes,
            QStringList{s("입력하신 파일 이름중에 빈 칸이 있습니다.\r\n"
                          "최종컴파일(veskltxmk)는 파일이름중에 빈 칸이 있으면 오동작을 하므로,\r\n"
                          "이름을 바꿔주시길 바랍니다.")});
        QVERIFY(runs().isEmpty());
    }

    // After the final build, forward and inverse search keep working: a viewer that
    // reads SyncTeX (a desktop one, or the window's pane) gets the data from latexmk
    // too; the pane reads the result by itself, so latexmk shows it nowhere else.
    void finalBuildKeepsSyncTeX_data() {
        QTest::addColumn<QByteArray>("viewer");
        QTest::addColumn<bool>("pane");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("zathura") << QByteArray("zathura") << false
                                 << QStringList{s("-pdfxe"), s("-synctex=-1"), s("-silent"),
                                                s("-f"),     s("-pv"),         s("paper")};
        QTest::newRow("the pane") << QByteArray("pelravolt") << true
                                  << QStringList{s("-pdfxe"), s("-synctex=-1"), s("-silent"),
                                                 s("-f"), s("paper")};
    }
    void finalBuildKeepsSyncTeX() {
        QFETCH(QByteArray, viewer);
        QFETCH(bool, pane);
        QFETCH(QStringList, arguments);
        QFile::remove(log);
        auto tex = driver(true, "[TeXSystem]\nuserDefinedPDFViewer=" + viewer + "\n");
        if (pane)
            tex->HasPane = true;
        writeFile(docs + s("/paper.tex"), "x");
        setCurrent(docs + s("/paper.tex"));
        tex->FinalBuild(current);
        QVERIFY(settled(*tex, *sessions));
        QStringList expected{s("veskltxmk")};
        expected += arguments;
        // Just the last run is compared, since a question to associate may come before it. If
        // nothing ran, value(-1) gives an empty list and the comparison fails instead of reading
        // out of range.
        QCOMPARE(runs().value(runs().size() - 1), expected);
    }

    void unsafeNamesAreRefused() {
        // A quote would end the quoting in the command's text and a leading dash would make the
        // name look like an option. The quote and the carriage return sit in folder names, which
        // shows that the whole path is checked and not just the file's name.
        for (const char* name :
             {"/quo\"te/a.tex", "/-dash.tex", "/line\nbreak.tex", "/car\rriage/a.tex"}) {
            writeFile(docs + s(name), "x");
            auto tex = driver(true, QByteArray());
            setCurrent(docs + s(name));
            // init runs once for the function, not for each name, so the boxes are emptied here.
            // The count of 3 below then means one refusal for each of the three commands.
            boxes.clear();
            tex->Compile(current);
            tex->FinalBuild(current);
            tex->BuildAndView(current, 1, 0);
            QVERIFY(settled(*tex, *sessions));
            QCOMPARE(boxes.size(), 3);
            QVERIFY(boxes[0].contains(s("cannot be built or shown")));
            QVERIFY(runs().isEmpty());
        }
    }

    void aTabIsABlank() {
        // A tab would split the name into two arguments (xelatex would take
        // -output-directory=x): such a name is refused before anything starts, and the
        // final build says it as it says a blank.
        writeFile(docs + s("/paper\t-output-directory=x.tex"), "x");
        auto tex = driver(true, "[TeXSystem]\nuserDefinedPDFViewer=Ravolt\n");
        setCurrent(docs + s("/paper\t-output-directory=x.tex"));
        tex->Compile(current);
        tex->FinalBuild(current);
        QVERIFY(settled(*tex, *sessions));
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].contains(s("control character")));
        QVERIFY(boxes[1].startsWith(s("입력하신 파일 이름중에 빈 칸이 있습니다.")));
        QVERIFY(runs().isEmpty());
    }

    void viewing_data() {
        QTest::addColumn<QByteArray>("viewer");
        QTest::addColumn<QStringList>("expected");
        const QString pdf = docs + s("/my_paper.pdf");
        QTest::newRow("pdfopen, hidden")
            << QByteArray() << QStringList{s("pdfopen"), s("--file"), pdf};
        QTest::newRow("Foxit") << QByteArray("FoxitReader")
                               << QStringList{s("FoxitReader"), s("-NoRegister"), pdf};
        QTest::newRow("another viewer") << QByteArray("mupdf") << QStringList{s("mupdf"), pdf};
    }
    void viewing() {
        QFETCH(QByteArray, viewer);
        QFETCH(QStringList, expected);
        // An empty setting leads to pdfopen. Otherwise a full path into bin is configured, which
        // is why the program is compared by its file name further down and the arguments apart
        // from it.
        auto tex = driver(
            false, "[TeXSystem]\nuserDefinedPDFViewer=" +
                       (viewer.isEmpty() ? QByteArray() : QFile::encodeName(bin) + '/' + viewer) +
                       "\n");
        setCurrent(docs + s("/my_paper.tex"));
        tex->ViewOutput(current, 3, 0);
        // Started and left to itself: the recorder may still be writing its lines.
        QTRY_COMPARE(runs().value(0).mid(1), expected.mid(1));
        QCOMPARE(runs().size(), 1);
        QCOMPARE(QFileInfo(runs()[0][0]).fileName(), expected[0]);
        // The hidden start is told by the recorder finding its standard input closed. That line
        // may come after the arguments, so it is polled for as well.
        if (viewer.isEmpty()) // hidden
            QTRY_VERIFY(lines(log).contains(s("stdin=closed")));
    }

    void sumatraForwardSearchStartsTheViewer() {
        killDdeServers();
        const QString viewer = tmp.filePath(s("my viewer/SumatraPDF"));
        QDir().mkpath(QFileInfo(viewer).absolutePath());
        // The link gives our DDE server the viewer's name, and the blank in its folder tests that
        // the configured path is taken whole.
        QVERIFY(QFile::link(s(DDE_SERVER), viewer));
        qputenv("DDE_SERVICE", "sumatra");
        qputenv("DDE_TOPIC", "control");
        auto tex =
            driver(true, "[TeXSystem]\nuserDefinedPDFViewer=" + QFile::encodeName(viewer) + "\n");
        setCurrent(docs + s("/chap/a.tex"));
        tex->ViewOutput(current, 12, 0);
        QVERIFY(settled(*tex, *sessions));
        QStringList got = lines(ddeLog);
        // One line for the start and one for the command: the viewer was not running, so the
        // driver started it and then sent the forward search.
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].startsWith(s("started ")));
        // Without TEXEDIT the viewer's inverse search starts this program at the line.
        QCOMPARE(got[0].section(u' ', 2), s("-reuse-instance|-inverse-search|\"") +
                                              tex->ProgramFile +
                                              s("\" --inverse-search \"%f\" -L%l"));
        QCOMPARE(got[1], s("execute [ForwardSearch(\"") + docs +
                             s("/my_paper.pdf\",\"chap/a.tex\",12,0,0,1)]"));

        // A running viewer is talked to directly; TEXEDIT only matters when it starts.
        setCurrent(docs + s("/my_paper.tex"));
        tex->ViewOutput(current, 40, 0);
        QVERIFY(settled(*tex, *sessions));
        // A single line more than before, and it is an execute: the server from the first call
        // answered, so no second one was started.
        QCOMPARE(lines(ddeLog).size(), 3);
        QCOMPARE(lines(ddeLog)[2], s("execute [ForwardSearch(\"") + docs +
                                       s("/my_paper.pdf\",\"my_paper.tex\",40,0,0,1)]"));

        // The inverse-search command is handed over at the viewer's start, so the running server
        // has to end before the new TEXEDIT can show in the log.
        killDdeServers();
        qputenv("TEXEDIT", "pelravolt \"%s\" -L%d");
        tex->ViewOutput(current, 7, 0);
        QVERIFY(settled(*tex, *sessions));
        got = lines(ddeLog);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].section(u' ', 2),
                 s("-reuse-instance|-inverse-search|pelravolt \"%f\" -L%l"));
        killDdeServers();
    }

    void sumatraUnreachable() {
        killDdeServers();
        // The name contains "sumatra", so the driver treats the program as that viewer, but it is
        // the recorder, which answers no DDE. The driver starts it, gets no connection and says so
        // in a box.
        QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + s("/not-sumatra-server")));
        auto tex = driver(true, "[TeXSystem]\nuserDefinedPDFViewer=" + QFile::encodeName(bin) +
                                    "/not-sumatra-server\n");
        setCurrent(docs + s("/my_paper.tex"));
        tex->ViewOutput(current, 1, 0);
        QVERIFY(settled(*tex, *sessions));
        QCOMPARE(boxes, QStringList{s("Cannot connect to sumatraPDF")});
        QVERIFY(QTest::qWaitFor([&] { return !runs().isEmpty(); }, 3000)); // it was started once
    }

    void adobeCloseTalksOnlyToARunningServer() {
        killDdeServers();
        const QString reader = tmp.filePath(s("apps/acroread"));
        QDir().mkpath(QFileInfo(reader).absolutePath());
        QFile::link(s(DDE_SERVER), reader);
        // No viewer is configured in this test, so the driver can find the reader just through the
        // desktop: mimeapps.list names this entry, and its Exec line is the linked DDE server.
        writeFile(tmp.filePath(s("data/applications/acro.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Acro\nExec=" +
                      QFile::encodeName(reader) + " %f\nMimeType=application/pdf;\n");
        writeFile(tmp.filePath(s("config/mimeapps.list")),
                  "[Default Applications]\napplication/pdf=acro.desktop\n");
        qputenv("DDE_SERVICE", "acroview");
        qputenv("DDE_TOPIC", "control");
        auto tex = driver(false, QByteArray());
        setCurrent(docs + s("/my_paper.tex"));

        // Nobody answers: nothing is started and the close returns at once.
        QElapsedTimer clock;
        clock.start();
        tex->ToolAction(current, 3);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(settled(*tex, *sessions));
        // A program started by mistake needs a moment to write its line; without this pause the
        // two checks for empty logs could pass too early.
        QTest::qWait(300);
        QVERIFY(lines(ddeLog).isEmpty());
        QVERIFY(runs().isEmpty());

        // A server that answers is sent the commands.
        QProcess server;
        server.start(reader, {});
        // The server has to be up before the close is sent, since a close that nobody answers is
        // dropped, as the first half of the test shows.
        QVERIFY(QTest::qWaitFor([&] { return !lines(ddeLog).isEmpty(); }, 5000));
        tex->ToolAction(current, 3);
        QVERIFY(settled(*tex, *sessions));
        const QStringList got = lines(ddeLog);
        QCOMPARE(got.size(), 2);
        const QString pdf = docs + s("/my_paper.pdf");
        QCOMPARE(got[1], s("execute [DocOpen(") + pdf + s(")][DocClose(") + pdf + s(")]"));
        // This server is a child of the test itself, so it is ended and reaped here. Removing its
        // log lets the last check see just what the Ravolt driver causes.
        server.kill();
        server.waitForFinished();
        QFile::remove(ddeLog);
        // Files below tmp outlast the test and init does not restore them; left in place, this
        // default viewer would be found by later tests.
        QFile::remove(tmp.filePath(s("config/mimeapps.list")));

        // With the sibling front end's viewer nothing is closed.
        auto ravolt = driver(false, "[TeXSystem]\nuserDefinedPDFViewer=Ravolt\n");
        setCurrent(docs + s("/my_paper.tex"));
        ravolt->ToolAction(current, 3);
        QVERIFY(settled(*ravolt, *sessions));
        QVERIFY(lines(ddeLog).isEmpty());
    }

    // The desktop's SyncTeX viewers, started as the driver starts them when no window
    // shows the PDF yet: detached, in the PDF's folder, with the inverse-search
    // command and the forward search from a chapter file.
    void syncTeXViewersStarted_data() {
        QTest::addColumn<QByteArray>("viewer");
        QTest::addColumn<QStringList>("expected");
        const QString pdf = docs + s("/my_paper.pdf");
        // The same path driver(true, ...) puts into ProgramFile. The single quotes keep it one
        // word when the viewer splits the editor command.
        const QString editor = s("'") + tmp.filePath(s("texlive/Prog")) + s("'");
        QTest::newRow("zathura") << QByteArray("zathura")
                                 << QStringList{s("zathura"),
                                                s("-x"),
                                                editor + s(" --inverse-search %{input} -L%{line}"),
                                                s("--synctex-forward"),
                                                s("12:0:chap/a.tex"),
                                                s("--"),
                                                pdf};
        // Without a session bus Okular cannot be unique and would say so in a box.
        QTest::newRow("okular without a session bus")
            << QByteArray("/usr/bin/okular")
            << QStringList{s("okular"), s("--editor-cmd"), editor + s(" --inverse-search %f -L%l"),
                           s("--"), pdf + s("#src:12 chap/a.tex")};
        QTest::newRow("qpdfview") << QByteArray("qpdfview")
                                  << QStringList{s("qpdfview"), s("--unique"),
                                                 pdf + s("#src:chap/a.tex:12:0")};
        // Evince takes a forward search over D-Bus, not on its command line, so without a bus it
        // just gets the PDF.
        QTest::newRow("evince without a session bus")
            << QByteArray("Evince") << QStringList{s("evince"), s("--"), pdf};
    }
    void syncTeXViewersStarted() {
        QFETCH(QByteArray, viewer);
        QFETCH(QStringList, expected);
        auto tex = driver(true, "[TeXSystem]\nuserDefinedPDFViewer=" + viewer + "\n");
        setCurrent(docs + s("/chap/a.tex"));
        QElapsedTimer clock;
        clock.start();
        tex->ViewOutput(current, 12, 0);
        QVERIFY(settled(*tex, *sessions));
        QVERIFY(clock.elapsed() < 2000);
        // The recorder may still be writing its line: wait for the whole of it.
        QTRY_COMPARE_WITH_TIMEOUT(runs().value(0), expected, 5000);
        QCOMPARE(runs().size(), 1);
        QVERIFY(lines(log).contains(s("cwd=") + docs));
        QVERIFY(boxes.isEmpty());
    }

    void syncTeXViewerFromTheDesktopAndForAPdf() {
        // No viewer configured: the desktop's default for PDF decides.
        writeFile(tmp.filePath(s("data/applications/org.pwmt.zathura.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Zathura\nExec=zathura %U\n"
                  "MimeType=application/pdf;\n");
        writeFile(tmp.filePath(s("config/mimeapps.list")),
                  "[Default Applications]\napplication/pdf=org.pwmt.zathura.desktop\n");
        auto tex = driver(true, QByteArray());
        // Opening a PDF shows it, without a source line.
        setCurrent(docs + s("/my_paper.pdf"), tex.get());
        // The recorder may still be writing its line: wait for the whole of it.
        QTRY_COMPARE_WITH_TIMEOUT(runs().value(0).mid(3),
                                  (QStringList{s("--"), docs + s("/my_paper.pdf")}), 5000);
        QCOMPARE(runs()[0].first(), s("zathura"));
        QFile::remove(tmp.filePath(s("config/mimeapps.list")));
        QFile::remove(tmp.filePath(s("data/applications/org.pwmt.zathura.desktop")));
    }

    void foxitProcessesAreEnded() {
        const QString sleep = QStandardPaths::findExecutable(s("sleep"));
        const QString foxit = tmp.filePath(s("apps/myFoxitView"));
        const QString bystander = tmp.filePath(s("apps/bystander"));
        QDir().mkpath(tmp.filePath(s("apps")));
        // Copies, not links, so that each process really runs from a file of its own name. The
        // configured path is a different one, so the Foxit process is found by its name and not by
        // that path.
        QVERIFY(QFile::copy(sleep, foxit));
        QVERIFY(QFile::copy(sleep, bystander));
        QProcess a, b;
        // Thirty seconds is longer than the wait below, so an end within five seconds cannot be
        // sleep running out.
        a.start(foxit, {s("30")});
        b.start(bystander, {s("30")});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        auto tex =
            driver(false, "[TeXSystem]\nuserDefinedPDFViewer=/opt/Foxit Reader/Foxit Reader\n");
        setCurrent(docs + s("/my_paper.tex"));
        tex->ToolAction(current, 3);
        QVERIFY(settled(*tex, *sessions));
        QVERIFY(a.waitForFinished(5000));
        QCOMPARE(a.exitStatus(), QProcess::CrashExit); // ended by a signal
        QCOMPARE(b.state(), QProcess::Running);
        QVERIFY(boxes.isEmpty());
        b.kill();
        b.waitForFinished();
    }

    void quickViewBuildsThenShows() {
        auto tex =
            driver(false, "[TeXSystem]\nuserDefinedPDFViewer=Ravolt\nPDFCloseWhenMakePDF=0\n");
        setCurrent(docs + s("/my_paper.tex"));
        tex->BuildAndView(current, 5, 0);
        QVERIFY(settled(*tex, *sessions));
        QCOMPARE(runs().value(0).value(0), s("xelatex"));

        // Settings that cannot be written stop the command with the error said.
        qputenv("ostrel_bin", QFile::encodeName(tmp.filePath(s("missing"))));
        // Made by hand because driver() writes an ini file itself, and here there must be no place
        // to write one.
        auto failing = std::make_unique<TTeX>();
        failing->Runs = sessions.get();
        failing->ProgramFile = tmp.filePath(s("other/Prog"));
        setCurrent(docs + s("/my_paper.tex"));
        // Drops the run of the successful build, so an empty log at the end proves that the
        // failing command never reached the engine.
        QFile::remove(log);
        failing->BuildAndView(current, 1, 0);
        QTRY_VERIFY(
            boxes.contains(s("Unable to write to ") + tmp.filePath(s("missing/Ravolt.ini"))));
        QVERIFY(runs().isEmpty());
        qunsetenv("ostrel_bin");
    }
};

// The test class with its Q_OBJECT stands in this .cpp and not in a header, so the moc output has
// to be included here, after the class.
QTEST_MAIN(TestViewers)
#include "tst_viewers.moc"
