// Running outside programs, the settings, and the distribution's stand-ins, seen by
// recording programs of our own first on PATH, and by the real TeX Live.
#include "BuildSession.h"
#include "BuildSessions.h"
#include "DesktopAssociation.h"
#include "DocumentContext.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "Preferences.h"
#include "Programs.h"
#include "Settings.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>
#include <sys/stat.h>

namespace {

// One run seen by the recorder.
struct Run {
    // The value of a "program=" line in the log; such a line opens a new run, and the lines after
    // it fill the other fields.
    QString program;
    QString cwd;
    QStringList args;
    // What the recorder says of its standard input; "closed" is what the tests expect of a hidden
    // run.
    QString stdinState;
    // Stays false until an "end=" line for this program is read, so a program that is still
    // running can be told from one that is done.
    bool ended = false;
};

} // namespace

// The driver under test starts programs by name. Links to one recording script stand first on PATH
// under those names, and each start is written to a log that runs() turns back into Run records.
// The driver is a TTeX made by driver(); waited runs need a BuildSessions object set as its Runs.
// init() deletes the log, the collected message boxes and the settings, so each test counts only
// its own. A few tests put their own scripts into the same folder and take them away again,
// because later tests rely on their absence.
class TestTools : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString bin, log, docs;
    // Filled together with boxes by the answerer set in initTestCase(): the entry at one index is
    // the kind of the box whose text has the same index there.
    QList<MessageBoxes::Kind> kinds;
    QStringList boxes;

    QList<Run> runs() const {
        QFile f(log);
        QList<Run> all;
        // No log means that nothing has been started yet, which is a normal answer and not an
        // error.
        if (!f.open(QIODevice::ReadOnly))
            return all;
        for (const QString& line :
             QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            // Everything behind the first "=" is the value, so an argument such as --a=b keeps its
            // own equals sign. Arguments are logged with one delimiter on either side, which mid()
            // takes off; that keeps empty ones and outer blanks visible.
            const QString value = line.section(u'=', 1);
            if (line.startsWith(u"program="))
                all.append(Run{value, {}, {}, {}, false});
            else if (all.isEmpty())
                continue;
            else if (line.startsWith(u"cwd="))
                all.last().cwd = value;
            else if (line.startsWith(u"arg="))
                all.last().args.append(value.mid(1, value.size() - 2));
            else if (line.startsWith(u"stdin="))
                all.last().stdinState = value;
            else if (line.startsWith(u"end="))
                for (Run& r : all)
                    if (r.program == value && !r.ended) {
                        // One end line closes one run, the oldest of that name still open. Without
                        // the break, a single end would mark all runs of the program as done.
                        r.ended = true;
                        break;
                    }
        }
        return all;
    }

    // The recorded xdg-open still running, or 0.
    qint64 runningViewer() const {
        // With -f the full path in the command line is matched, so an xdg-open of the system is
        // not found. Empty output turns into 0.
        QProcess find;
        find.start(s("pgrep"), {s("-f"), bin + s("/xdg-open")});
        find.waitForFinished();
        return QString::fromLatin1(find.readAllStandardOutput()).section(u'\n', 0, 0).toLongLong();
    }

    // The document a command acts on, as the build menu takes it.
    static BuildTarget targetOf(const QString& file) {
        return DocumentContext().Take(BuildTarget::For(file)).target;
    }

    std::unique_ptr<TTeX> driver(const QString& programFile = QString()) {
        auto tex = std::make_unique<TTeX>();
        tex->DistFolder.clear(); // the recorders stand first on PATH
        // The default path contains "texlive", and the settings test shows that such a path alone
        // makes the system count as TeX Live. Tests that want something else pass their own path.
        tex->ProgramFile =
            programFile.isEmpty() ? tmp.filePath(s("prog/texlive/PelRavolt")) : programFile;
        return tex;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        bin = tmp.filePath(s("bin"));
        log = tmp.filePath(s("record.log"));
        docs = tmp.filePath(s("my docs"));
        QDir().mkpath(bin);
        // One script under five names: the name it is called by tells the log which program was
        // meant.
        for (const char* name : {"xelatex", "veskltxmk", "pdfopen", "xdg-open", "latexmk"})
            QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + u'/' + s(name)));
        // In front of the old PATH, so the recorders win over real programs of the same name while
        // everything else is still found.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(log));
        // Settings, state, cache and data all go below the temporary folder, so the tests neither
        // read nor change those of the user who runs them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(s("config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.filePath(s("state"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(s("cache"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(s("data"))));
        // The system's own desktop entries stay out of the association tests; its MIME
        // database stays in.
        keepSystemDesktopEntriesOut(tmp.path());
        writeFile(docs + s("/my paper.tex"), "\\documentclass{article}\n");
        writeFile(docs + s("/my paper.pdf"), "%PDF-1.4\n");
        MessageBoxes::SetAnswerer([this](MessageBoxes::Kind kind, const QString& text) {
            kinds.append(kind);
            boxes.append(text);
        });
    }
    void init() {
        QFile::remove(log);
        boxes.clear();
        kinds.clear();
        // Variables outlive the test that set them. A sleep left over from one test would slow the
        // recorders of the next.
        qunsetenv("RECORD_SLEEP");
        qunsetenv("RECORD_OUTPUT");
        qunsetenv("OSTREL_BIN");
        QDir(tmp.filePath(s("config"))).removeRecursively();
    }

    void runToolNeedsItsInput_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no document: .tex") << QString() << s("tex") << s(".tex 파일이 없습니다.");
        // The extension is put behind the base name as given, so the file looked for, and named in
        // the box, is "my paper.Log".
        QTest::newRow("extension keeps its case")
            << s("/my paper.tex") << s("Log") << s("/my paper.Log 파일이 없습니다.");
        // There is no "my paper.Pdf", only "my paper.pdf". The row passes because any spelling of
        // pdf stands for the target's own PDF name.
        QTest::newRow("pdf in any case is PdfFileName")
            << s("/my paper.tex") << s("Pdf") << QString();
        QTest::newRow("tex present") << s("/my paper.tex") << s("tex") << QString();
    }
    void runToolNeedsItsInput() {
        QFETCH(QString, document);
        QFETCH(QString, ext);
        QFETCH(QString, warning);
        auto tex = driver();
        BuildSessions sessions(nullptr, nullptr);
        tex->Runs = &sessions;
        const BuildTarget target = targetOf(document.isEmpty() ? QString() : docs + document);
        bool followed = false;
        tex->RunTool(target, ext, s("xelatex"), s("x"), true, false, [&] { followed = true; });
        // What follows a run follows also when nothing could be run.
        QTRY_VERIFY(followed);
        if (warning.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(runs().size(), 1);
            QVERIFY(runs()[0].ended);
        } else {
            // Without a document the base name is empty, so the box begins with the bare ".tex";
            // otherwise it gives the full path.
            QCOMPARE(boxes, QStringList{(document.isEmpty() ? QString() : docs) + warning});
            QCOMPARE(kinds.first(), MessageBoxes::Kind::Warning);
            QVERIFY(runs().isEmpty());
        }
    }

    // A waited run is a run of the document's build session: it returns at once, runs
    // in the document's folder with its arguments as written, hidden with no input, and
    // what follows it follows its end. Its words are never shell text.
    void waitedRunsGoToTheSession_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("expected");
        // Two blanks in a row make no empty argument, and the double quotes join "my paper.tex"
        // into one word and are dropped.
        QTest::newRow("xelatex on a name with a blank")
            << s("xelatex") << s(" --shell-escape  -file-line-error \"my paper.tex\"")
            << QStringList{s("--shell-escape"), s("-file-line-error"), s("my paper.tex")};
        // A backslash before a quote keeps it as a character, so the fourth word is a "b" c.
        // Substitutions, the wildcard and ;|& reach the program as they are written.
        QTest::newRow("shell text stays words")
            << s("xelatex") << s("\"$(touch pwned)\" `id` *.tex \"a \\\"b\\\" c\" ;|&")
            << QStringList{s("$(touch pwned)"), s("`id`"), s("*.tex"), s("a \"b\" c"), s(";|&")};
    }
    void waitedRunsGoToTheSession() {
        QFETCH(QString, program);
        QFETCH(QString, args);
        QFETCH(QStringList, expected);
        // Keeps the recorder running for a while; otherwise a call that waits and one that returns
        // at once could look the same.
        qputenv("RECORD_SLEEP", "1");
        auto tex = driver();
        BuildSessions sessions(nullptr, nullptr);
        tex->Runs = &sessions;
        // Somewhere other than the document's folder, so that a recorded cwd of docs can come only
        // from the run itself.
        QDir::setCurrent(tmp.path());
        bool endedWhenFollowed = false, followed = false;
        tex->RunTool(targetOf(docs + s("/my paper.tex")), s("tex"), program, args, true, false,
                     [&] {
                         // The log is read at the very moment of the callback. Looking later could
                         // not show whether the callback came before or after the program's end.
                         followed = true;
                         endedWhenFollowed = !runs().isEmpty() && runs()[0].ended;
                     });
        QVERIFY(!followed);
        QCOMPARE(sessions.All().size(), 1);
        QCOMPARE(sessions.All()[0]->MainFile(), docs + s("/my paper.tex"));
        QTRY_VERIFY_WITH_TIMEOUT(followed, 20000);
        QVERIFY(endedWhenFollowed);
        const QList<Run> all = runs();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].program, program);
        QCOMPARE(all[0].cwd, docs);
        QCOMPARE(all[0].args, expected);
        QCOMPARE(all[0].stdinState, s("closed"));
        // A shell would have carried out the substitution in the document's folder and left this
        // file there.
        QVERIFY(!QFile::exists(docs + s("/pwned")));
    }

    void unwaitedRunReturnsAtOnce() {
        qputenv("RECORD_SLEEP", "2");
        auto tex = driver();
        bool followed = false;
        tex->RunTool(targetOf(docs + s("/my paper.tex")), s("tex"), s("veskltxmk"), s("-x"), false,
                     false, [&] { followed = true; });
        // For a run that is not waited for, the callback has already been made when RunTool()
        // returns. The program itself has then either not logged its start or not ended.
        QVERIFY(followed);
        QVERIFY(runs().isEmpty() || !runs()[0].ended);
        // Waiting for the end here also keeps a late "end=" line out of the log of the next test.
        QVERIFY(QTest::qWaitFor([&] { return !runs().isEmpty() && runs()[0].ended; }, 10000));
        QCOMPARE(runs()[0].cwd, docs);
        QCOMPARE(runs()[0].stdinState, s("closed"));
    }

    void captureOutput_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("box");
        QTest::newRow("standard output")
            << s("bash -c \"printf 'out\\n'\"") << s("out\n") << QString();
        QTest::newRow("standard error") << s("bash -c \"printf err >&2\"") << s("err") << QString();
        QTest::newRow("nothing") << s("true") << QString() << QString();
        // Text is taken up to the zero byte: of "ab", zero, "cd" only "ab" is left.
        QTest::newRow("a zero byte ends its piece")
            << s("bash -c \"printf 'ab\\0cd'\"") << s("ab") << QString();
        // The 512 digits fill the first piece exactly. The zero byte opens the second, so "yz" is
        // lost with it while the full first piece stays.
        QTest::newRow("only its own 512-byte piece")
            << s("bash -c \"printf '%0512d\\0yz' 0\"") << QString(512, u'0') << QString();
        QTest::newRow("no such program")
            << s("no-such-program-here --x") << QString() << s("CreateProcess() failed: 2");
    }
    void captureOutput() {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, box);
        const CapturedOutput captured =
            CaptureProgramOutput(command, QProcessEnvironment::systemEnvironment());
        QCOMPARE(TTeX::OutputOf(captured), output);
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty())
            QCOMPARE(kinds.first(), MessageBoxes::Kind::Plain);
    }

    void captureOutputOfAProgramThatNeverEnds() {
        // The bound is 1000 ms against a sleep of 60 seconds. What was printed before the bound is
        // still returned, and timedOut tells such a result from a normal end.
        const CapturedOutput captured =
            CaptureProgramOutput(s("bash -c \"printf started; sleep 60\""),
                                 QProcessEnvironment::systemEnvironment(), 1000);
        QCOMPARE(captured.output, QByteArray("started"));
        QVERIFY(captured.timedOut);
    }

    void readTeXSystemCreatesTheIniAndAsksKpsewhichOnce() {
        writeFile(bin + s("/kpsewhich"),
                  "#!/bin/sh\necho kpsewhich >>\"$RECORD_LOG\"\n"
                  "case \"$1\" in *PATH) printf '  /etc/fonts\\n';; *FILE) printf "
                  "'fonts.conf\\r\\n';; esac\n",
                  true);
        auto tex = driver(tmp.filePath(s("prog/tl/PelRavolt"))); // neither RAVOLT... rule below
        const QString ini = tmp.filePath(s("config/Ravolt/Ravolt.ini"));
        QCOMPARE(tex->IniFileName(), ini);
        TTeXSystem system;
        // Made the user's alone whatever the umask: the settings name programs to run.
        QVERIFY(!QFileInfo::exists(QFileInfo(ini).absolutePath()));
        // With a umask of 0 nothing is masked away, so the narrow rights checked below must come
        // from the code that creates the folder and the file.
        const mode_t mask = ::umask(0);
        tex->ReadTeXSystem(system);
        ::umask(mask);
        QCOMPARE(QFile(ini).exists(), true);
        // Qt's permission flags are hexadecimal digits: 0x0700 is read, write and execute for the
        // user, and the lower two digits are group and others. The mask leaves out the separate
        // owner digit 0x7000.
        QCOMPARE(QFileInfo(QFileInfo(ini).absolutePath()).permissions() & 0x0777, 0x0700);
        QCOMPARE(QFileInfo(ini).permissions() & 0x0777, 0x0600);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A missing file is created with both keys and CR LF line ends; the viewer is empty and
        // closing the PDF is on.
        QCOMPARE(f.readAll(),
                 QByteArray("[TeXSystem]\r\nuserDefinedPDFViewer=\r\nPDFCloseWhenMakePDF=1\r\n"));
        QCOMPARE(system.userDefinedPDFViewer, QString());
        QVERIFY(system.PDFCloseWhenMakePDF);
        QTRY_COMPARE(tex->FontsConfPath, s("/etc/fonts/fonts.conf"));
        tex->ReadTeXSystem(system);
        QFile l(log);
        QVERIFY(l.open(QIODevice::ReadOnly));
        // Two lines for two questions, the folder and the file. The second ReadTeXSystem() added
        // none, because the answer was already known.
        QCOMPARE(l.readAll(), QByteArray("kpsewhich\nkpsewhich\n"));
        QFile::remove(bin + s("/kpsewhich"));
    }

    // A kpsewhich that never answers (its output kept open) delays nothing: the
    // settings are read at once and the answer comes when it comes.
    void aHungKpsewhichDelaysNothing() {
        const QString started = tmp.filePath(s("kpsewhich-started"));
        writeFile(bin + s("/kpsewhich"), "#!/bin/sh\ntouch \"$KPSE_STARTED\"\nexec sleep 600\n",
                  true);
        qputenv("KPSE_STARTED", QFile::encodeName(started));
        // A failed check returns from the test at once; the guard still ends the sleeping process
        // and removes the script. The script uses exec, so the process pkill looks for is the
        // sleep itself.
        const auto cleanUp = qScopeGuard([&] {
            QProcess::execute(s("pkill"), {s("-f"), s("sleep 600")});
            QFile::remove(bin + s("/kpsewhich"));
            QFile::remove(started);
        });
        auto tex = driver();
        TTeXSystem system;
        tex->ReadTeXSystem(system); // returns with kpsewhich still running
        // The marker file shows that the script really runs. Without this wait, the checks below
        // could pass before kpsewhich had been started at all.
        QTRY_VERIFY(QFileInfo::exists(started));
        QVERIFY(tex->FontsConfPath.isEmpty());
        tex->ReadTeXSystem(system);
        QVERIFY(boxes.isEmpty());
    }

    // An associate that never answers holds a build back only until its bound: the
    // command returns before anything is run, the run starts once associate has been
    // ended, and the build results are told.
    void aHungAssociateIsEndedAtItsBound() {
        // 601 seconds rather than the 600 of the test before, so each pkill pattern matches only
        // its own process.
        writeFile(bin + s("/associate"), "#!/bin/sh\nexec sleep 601\n", true);
        const auto cleanUp = qScopeGuard([&] {
            QProcess::execute(s("pkill"), {s("-f"), s("sleep 601")});
            QFile::remove(bin + s("/associate"));
        });
        auto tex = driver();
        // 300 ms keeps the test short, and the same figure comes back in the note as "0.3 s".
        tex->Answers().BoundMs = 300;
        BuildSessions sessions(nullptr, nullptr);
        tex->Runs = &sessions;
        QStringList notes;
        connect(tex.get(), &TTeX::Note, this, [&](const QString& note) { notes << note; });
        tex->Compile(targetOf(docs + s("/my paper.tex")));
        // No session exists yet: Compile() has returned while the question to associate is still
        // open, and the run is made only after that.
        QVERIFY(sessions.All().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, 20000);
        QCOMPARE(runs()[0].program, s("xelatex"));
        QVERIFY(!notes.isEmpty());
        QCOMPARE(notes.first(), s("associate .pdf did not answer within 0.3 s and was ended; the "
                                  "build went on without its answer."));
        QVERIFY(boxes.isEmpty());
    }

    void kpsewhichMissingGivesSlash() {
        const QByteArray path = qgetenv("PATH");
        // Only the recorders' folder is left on PATH, and it holds no kpsewhich, so both questions
        // fail to start. Two empty answers joined by the slash give "/".
        qputenv("PATH", QFile::encodeName(bin));
        auto tex = driver();
        TTeXSystem system;
        tex->ReadTeXSystem(system);
        QTRY_COMPARE(tex->FontsConfPath, s("/"));
        QCOMPARE(boxes,
                 (QStringList{s("CreateProcess() failed: 2"), s("CreateProcess() failed: 2")}));
        // That "/" counts as an answer: the second read does not ask again, so there are still two
        // boxes.
        tex->ReadTeXSystem(system);
        QCOMPARE(boxes.size(), 2);
        qputenv("PATH", path);
    }

    void settings_data() {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("texLive");
        QTest::addColumn<bool>("closePdf");
        QTest::addColumn<QString>("viewer");
        const QString plain = s("/opt/prog/Editor");
        QTest::newRow("path says TeX Live whatever the INI says")
            << s("/opt/TeXLive-x/Editor") << QByteArray("[TeXSystem]\nInstalledSystem=MiKTeX\n")
            << true << true << QString();
        // Section and key are found whatever their case. The value has to be "texlive" in one
        // word, as the next row shows.
        QTest::newRow("texlive in the INI")
            << plain << QByteArray("[texsystem]\ninstalledsystem=texlive\n") << true << true
            << QString();
        QTest::newRow("TeX Live with a blank is not")
            << plain << QByteArray("[TeXSystem]\nInstalledSystem=TeX Live\n") << false << true
            << QString();
        // The quotes around the viewer's path belong to the INI file and are not part of the
        // value.
        QTest::newRow("close 0") << plain
                                 << QByteArray("[TeXSystem]\nPDFCloseWhenMakePDF="
                                               "0\nuserDefinedPDFViewer=\"/opt/my viewer/foxit\"\n")
                                 << false << false << s("/opt/my viewer/foxit");
        // Only "0" turns closing off. The value 2, the word "false" and an empty value all leave
        // it on.
        QTest::newRow("close 2") << plain << QByteArray("[TeXSystem]\nPDFCloseWhenMakePDF=2\n")
                                 << false << true << QString();
        QTest::newRow("close false")
            << plain << QByteArray("[TeXSystem]\nPDFCloseWhenMakePDF=false\n") << false << true
            << QString();
        QTest::newRow("close empty") << plain << QByteArray("[TeXSystem]\nPDFCloseWhenMakePDF=\n")
                                     << false << true << QString();
    }
    void settings() {
        QFETCH(QString, programFile);
        QFETCH(QByteArray, ini);
        QFETCH(bool, texLive);
        QFETCH(bool, closePdf);
        QFETCH(QString, viewer);
        auto tex = driver(programFile);
        // Set as though kpsewhich had already answered, so that these rows are about the INI file
        // alone.
        tex->FontsConfPath = s("/set");
        writeFile(tex->IniFileName(), ini);
        TTeXSystem system;
        tex->ReadTeXSystem(system);
        QCOMPARE(system.IsTeXLive, texLive);
        QCOMPARE(system.PDFCloseWhenMakePDF, closePdf);
        QCOMPARE(system.userDefinedPDFViewer, viewer);
        // Some rows do not write this key at all, so reading the settings must have added it to
        // the file.
        QVERIFY(IniFile(tex->IniFileName()).ValueExists(s("TeXSystem"), s("PDFCloseWhenMakePDF")));
    }

    // Every setting the Preferences dialog offers is a key of the one table, with the
    // table's fallback; the table's keys are unique.
    void oneTableOfKeys() {
        QStringList ids;
        for (const SettingKey& key : SettingKeys::All())
            ids << key.Section() + u'/' + key.Name();
        // A set drops duplicates, so the sizes differ as soon as two entries share section and
        // name.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        for (const Preference& p : Preferences::All()) {
            const auto key = std::find_if(
                SettingKeys::All().begin(), SettingKeys::All().end(),
                [&](const SettingKey& k) { return k.Section() == p.section && k.Name() == p.key; });
            QVERIFY2(key != SettingKeys::All().end(), qPrintable(p.key));
            QCOMPARE(p.fallback, key->Fallback());
            // Ours are [PelRavolt]'s; the shared sections are the tool chain's.
            QCOMPARE(key->ours, p.section == u"PelRavolt");
        }
    }

    void unableToWrite() {
        // The variable names the folder of the INI file. The folder does not exist, so the path is
        // still given but the file cannot be created there.
        qputenv("ostrel_bin", QFile::encodeName(tmp.filePath(s("no such folder"))));
        auto tex = driver();
        const QString ini = tmp.filePath(s("no such folder/Ravolt.ini"));
        QCOMPARE(tex->IniFileName(), ini);
        TTeXSystem system;
        try {
            tex->ReadTeXSystem(system);
            // Reached only if nothing was thrown, so a silent return counts as a failure.
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), s("Unable to write to ") + ini);
        }
        qunsetenv("ostrel_bin");
    }

    void iniFileName_data() {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        // A program named PelRavolt looks for an INI file of its own name beside it, another
        // program for plugins/config/Ravolt.ini below its folder. Where that file does not exist,
        // the user's file is taken.
        const QString p = tmp.filePath(s("inst"));
        const QString user = tmp.filePath(s("config/Ravolt/Ravolt.ini"));
        QTest::newRow("RAVOLT: beside the program")
            << p + s("/PelRavolt") << p + s("/PelRavolt.ini") << p + s("/PelRavolt.ini");
        QTest::newRow("RAVOLT, missing: the user's") << p + s("/PelRavolt") << QString() << user;
        QTest::newRow("other: plugins/config")
            << p + s("/Editor.bin") << p + s("/plugins/config/Ravolt.ini")
            << p + s("/plugins/config/Ravolt.ini");
        QTest::newRow("RAVOLT never looks at plugins/config")
            << p + s("/PelRavolt") << p + s("/plugins/config/Ravolt.ini") << user;
    }
    void iniFileName() {
        QFETCH(QString, programFile);
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        // Clears what the row before left behind, since an old PelRavolt.ini would decide the rows
        // that expect none.
        QDir(tmp.filePath(s("inst"))).removeRecursively();
        if (!existing.isEmpty())
            writeFile(existing, "");
        QCOMPARE(driver(programFile)->IniFileName(), expected);
    }

    void dictionaryFolder() {
        const QString root = tmp.filePath(s("dict"));
        const QString program = root + s("/a/b/PelRavolt");
        // The folders are added from the weakest to the strongest, and after each step the new one
        // must win: the system's folder, TeXWorks two levels above the program, hunspell beside
        // it, and last the one from the settings.
        auto tex = driver(program);
        QCOMPARE(tex->DictionaryFolder(), s("/usr/share/hunspell/"));
        QDir().mkpath(root + s("/TeXWorks/lib/dictionaries"));
        QCOMPARE(tex->DictionaryFolder(), root + s("/a/b/../../TeXWorks/lib/dictionaries/"));
        QDir().mkpath(root + s("/a/b/hunspell"));
        QCOMPARE(tex->DictionaryFolder(), root + s("/a/b/hunspell/"));
        writeFile(tex->IniFileName(),
                  "[Ravolt]\nEditorDictionaryPath=" + QFile::encodeName(root) + "/nothing\n");
        // The configured folder "/nothing" does not exist and is passed over, so the result is the
        // same as before. An existing one is returned as it was written, with no slash added.
        QCOMPARE(tex->DictionaryFolder(), root + s("/a/b/hunspell/"));
        writeFile(tex->IniFileName(),
                  "[Ravolt]\nEditorDictionaryPath=" + QFile::encodeName(root) + "/TeXWorks\n");
        QCOMPARE(tex->DictionaryFolder(), root + s("/TeXWorks"));
    }

    void desktopAssociation() {
        const QString viewer = tmp.filePath(s("apps/my viewer/sumatrapdf"));
        // The blank in the path matters: the desktop entry has to quote it, and the program found
        // must come back whole and in quotes.
        writeFile(viewer, "#!/bin/sh\n", true);
        writeFile(tmp.filePath(s("data/applications/fakeviewer.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Fake\nExec=\"" +
                      QFile::encodeName(viewer) + "\" %f\nMimeType=application/pdf;\n");
        writeFile(tmp.filePath(s("config/mimeapps.list")),
                  "[Default Applications]\napplication/pdf=fakeviewer.desktop\n");
        auto tex = driver();
        tex->DistFolder = s(PELRAVOLT_DIST);
        // Asked off the window's thread, and known once the answers are in.
        tex->AskAgain();
        tex->Answers().AskAssociation();
        tex->Answers().AskProgramFor(docs + s("/my paper.pdf"));
        tex->Answers().AskProgramFor(docs + s("/missing.pdf"));
        // The questions have only been sent; their answers arrive through the event loop, which
        // the next check runs.
        QVERIFY(!tex->Answers().Ready());
        QTRY_VERIFY(tex->Answers().Ready());
        QCOMPARE(tex->FindAssociatedProgram(docs + s("/my paper.pdf")), u'"' + viewer + u'"');
        QCOMPARE(tex->FindAssociatedProgram(docs + s("/missing.pdf")), QString());
        QCOMPARE(tex->Answers().DesktopPdfViewer(), s("fakeviewer.desktop"));

        QProcess associate;
        associate.start(s(PELRAVOLT_DIST "/associate"), {s(".pdf")});
        QVERIFY(associate.waitForFinished());
        // The script prints one step per line: from extension to MIME type, from type to desktop
        // entry, from entry to program.
        QCOMPARE(
            QString::fromUtf8(associate.readAllStandardOutput()),
            s(".pdf=application/pdf\napplication/pdf=fakeviewer.desktop\nfakeviewer.desktop=") +
                viewer + u'\n');
        // The driver's own question: associate .pdf through the distribution's folder.
        QVERIFY(TTeX::OutputOf(tex->Answers().AssociatePdf()).toUpper().contains(u"SUMATRA"));
    }

    // A viewer named in the settings is started with exactly its path (blanks and Hangul
    // included), or refused: Preferences refuses a name the command line cannot carry
    // (a double quote would end the name there, and another program would start; a
    // leading dash would read as an option), and F7 with such a name written by hand
    // says so and starts nothing; one that cannot be started is said, not passed over.
    void viewerPathsAreStartedExactlyOrRefused_data() {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("started");
        const QString folder = tmp.filePath(s("viewers"));
        QTest::newRow("blanks and Hangul") << folder + s("/내 뷰어/PDF 보기") << true << true;
        QTest::newRow("a double quote") << folder + s("/quote\"viewer") << false << false;
        // Preferences refuses this name. Written into the INI by hand it is still started: the
        // recorder linked into bin is found through PATH and gets just the PDF's path.
        QTest::newRow("a leading dash") << s("-dashviewer") << false << true;
        QTest::newRow("not there") << folder + s("/none/viewer") << false << false;
    }
    void viewerPathsAreStartedExactlyOrRefused() {
        QFETCH(QString, viewer);
        QFETCH(bool, accepted);
        QFETCH(bool, started);
        const QString folder = tmp.filePath(s("viewers"));
        const QString program = viewer.startsWith(u'-') ? bin + u'/' + viewer : viewer;
        if (!viewer.contains(s("/none/"))) {
            QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
            // QFile::link() does not replace an existing file, so the link is removed before it is
            // made. For "not there" nothing is created, and the start has to fail.
            QFile::remove(program);
            QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), program));
        }
        // What the name cut at the quote would start.
        QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), folder + s("/quote")) ||
                QFileInfo::exists(folder + s("/quote")));
        // Preferences::Problem() needs the table's own entry for the viewer. An empty answer from
        // it means that the value is accepted.
        const Preference* preference = nullptr;
        for (const Preference& p : Preferences::All())
            if (p.key == u"userDefinedPDFViewer")
                preference = &p;
        QVERIFY(preference);
        QCOMPARE(Preferences::Problem(*preference, viewer).isEmpty(), accepted);

        writeFile(tmp.filePath(s("config/Ravolt/Ravolt.ini")),
                  "[TeXSystem]\nuserDefinedPDFViewer=" + viewer.toUtf8() + "\nPdfPane=0\n");
        auto tex = driver();
        tex->ToolAction(targetOf(docs + s("/my paper.tex")), 2);
        if (started) {
            QTRY_COMPARE(runs().size(), 1);
            QCOMPARE(runs()[0].program, QFileInfo(program).fileName());
            // One argument in spite of the blanks in "my docs/my paper.pdf"; a path split at them
            // would show up here as several.
            QCOMPARE(runs()[0].args, QStringList{docs + s("/my paper.pdf")});
            QVERIFY(boxes.isEmpty());
        } else {
            QTRY_COMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].contains(viewer), qPrintable(boxes[0]));
            QVERIFY(runs().isEmpty());
        }
    }

    void pdfopenHandsTheFileToTheDesktopAndReturns() {
        qputenv("RECORD_SLEEP", "30"); // the viewer stays open
        auto tex = driver();
        // With the distribution's folder set, its own pdfopen is used rather than the recorder of
        // that name. The log therefore shows xdg-open, which pdfopen started.
        tex->DistFolder = s(PELRAVOLT_DIST);
        BuildSessions sessions(nullptr, nullptr);
        tex->Runs = &sessions;
        const BuildTarget target = targetOf(docs + s("/my paper.tex"));
        bool followed = false;
        tex->RunTool(target, s("pdf"), s("pdfopen"), s("--file ") + QuotePath(target.PdfFileName),
                     true, false, [&] { followed = true; });
        QVERIFY(QTest::qWaitFor([&] { return !runs().isEmpty(); }, 5000));
        QTRY_VERIFY(followed);
        QCOMPARE(runs()[0].program, s("xdg-open"));
        QCOMPARE(runs()[0].args, QStringList{docs + s("/my paper.pdf")});
        // The callback has come while the viewer is still open, so an open viewer does not hold up
        // what follows the run.
        QVERIFY(!runs()[0].ended);
        // The viewer the desktop started is ended here, its sleep first.
        const qint64 viewer = runningViewer();
        QVERIFY(viewer > 0);
        QProcess::execute(s("pkill"), {s("-P"), QString::number(viewer)});
        QProcess::execute(s("kill"), {QString::number(viewer)});
        // Waits until the viewer is gone, so that it cannot write into the log of a later test.
        QTRY_COMPARE(runningViewer(), 0);
    }

    void standInsBuildAKoreanDocumentWithTheRealTeX() {
        // Real latexmk and xelatex: the recorders step aside.
        qputenv("PATH", qgetenv("PATH").mid(qgetenv("PATH").indexOf(':') + 1));
        const QString folder = tmp.filePath(s("내 문서"));
        writeFile(folder + s("/두 줄.tex"),
                  "\\documentclass{xvelmont}\\begin{document}\\appendixpage\n"
                  "한글 두 줄 문서\\end{document}\n");
        auto tex = driver();
        tex->DistFolder = s(PELRAVOLT_DIST);
        BuildSessions sessions(nullptr, nullptr);
        tex->Runs = &sessions;
        const BuildTarget target = targetOf(folder + s("/두 줄.tex"));
        bool followed = false;
        tex->RunTool(target, s("tex"), s("veskltxmk"),
                     s(" -pdfxe  -silent -f ") + QuotePath(target.BaseName), true, false,
                     [&] { followed = true; });
        // Up to four minutes, since a real latexmk may run xelatex several times and build fonts
        // on the way.
        QTRY_VERIFY_WITH_TIMEOUT(followed, 240000);
        QVERIFY2(QFile::exists(target.PdfFileName), qPrintable(target.PdfFileName));
        QProcess text;
        text.start(s("pdftotext"), {target.PdfFileName, s("-")});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(s("한글 두 줄 문서")), qPrintable(printed));
        // The source holds no such word, only \appendixpage, so finding it in the PDF shows that
        // the class has set the Korean heading.
        QVERIFY(printed.contains(s("부록")));
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }
};

// Supplies main() with the application object that the event loop and the timed waits need. The
// .moc file is included below because the Q_OBJECT class stands in a .cpp file.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
