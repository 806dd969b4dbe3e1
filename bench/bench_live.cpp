// Live preview with the real TeX Live: from the last key to the new page on screen
// (the typing pause, the run, the reload) on a small Korean article and on Korean
// theses of 51 and 296 pages whose chapters are \include'd, beside a plain xelatex of
// the same documents.
#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "BuildSessions.h"
#include "CommonDialogs.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "LivePreview.h"
#include "MessageBoxes.h"
#include "PdfPages.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TTeX_U.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool BuildsDone(const TEditor_F& window) {
    for (const BuildSession* session : Peek(window).Sessions().All())
        if (session->Running())
            return false;
    return !Peek(window).Pdf()->Busy();
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString write(const QString& name, const QByteArray& text) {
    const QString path = folder().filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

struct Window {
    explicit Window(const QString& file) : life(QStringLiteral(PELRAVOLT_EXE)), window(life, {}) {
        Peek(window).Driver().ProgramFile = QStringLiteral(PELRAVOLT_EXE);
        window.resize(1400, 900);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.ShowFile(file, TabChoice::Purpose::Navigation);
        QSignalSpy ended(Peek(window).Live(), &LivePreview::RunEnded);
        Peek(window).Action(QStringLiteral("menuLivePreview"))->setChecked(true);
        ended.wait(600000);
        // A document without a real build is run again until its contents and
        // references are complete.
        (void)QTest::qWaitFor([&] { return Peek(window).Live()->Idle(); }, 600000);
    }
    ~Window() { Peek(window).Action(QStringLiteral("menuLivePreview"))->setChecked(false); }
    // Types at the end of the text; the time until the new PDF is painted.
    // warm: first until the next run waits after the preamble (the writer pauses for
    // a moment between two sentences).
    // line: where to type (from 1), or the text's end.
    double typeAndWait(bool warm = false, int line = -1) {
        if (warm)
            (void)QTest::qWaitFor([&] { return Peek(window).Live()->WarmWaiting(); }, 30000);
        TSynEdit* editor = window.CurrentEditor();
        if (line > 0) {
            editor->SetCaretY(line);
            editor->SetCaretX(editor->LineText(line - 1).size());
        } else {
            editor->SetCaretY(editor->LineCount() - 1);
        }
        QSignalSpy ended(Peek(window).Live(), &LivePreview::RunEnded);
        QTest::keyClicks(editor, QStringLiteral("a"));
        QElapsedTimer clock;
        clock.start();
        ended.wait(600000);
        // Until the new PDF is read, the caret's place marked and its page painted sharp.
        PdfPane* pane = Peek(window).Pdf();
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (!pane->Busy() && pane->View()->PageSharp(pane->View()->CurrentPage()))
                loop.quit();
        });
        look.start(2);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        pane->View()->viewport()->repaint();
        return clock.nsecsElapsed() / 1e9;
    }
    ProcessLife life;
    TEditor_F window;
};

// Last key in a small article → the page painted: after a moment's pause between two
// sentences (the next run was started ahead and waits: "paused" 1), typed again as soon
// as the page was painted (the run started ahead is still reading the preamble: 0), and
// in the preamble after its packages, after a pause (2).
void BM_LastKeyToPageArticle(benchmark::State& state) {
    const int how = int(state.range(0));
    Window w(write(QStringLiteral("article%1/글.tex").arg(how),
                   "\\documentclass{article}\n\\usepackage{kotex}\n\\newcommand{\\memo}{메모}\n"
                   "\\begin{document}\n한글 글입니다. \\memo\n\n\\end{document}\n"));
    for (auto _ : state)
        state.SetIterationTime(w.typeAndWait(how != 0, how == 2 ? 3 : -1));
}
BENCHMARK(BM_LastKeyToPageArticle)
    ->ArgName("paused")
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A Korean thesis of chapters, each \include'd from a file of its own (about six pages
// each: 8 chapters make 51 pages, 48 make 296); returns the main file.
QString thesis(int chapters) {
    const QString folderName = QStringLiteral("thesis%1").arg(chapters);
    QByteArray main = "\\documentclass{report}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
                      "\\begin{document}\n\\tableofcontents\n";
    const QByteArray sentence = "한글 논문의 본문입니다. 이 문장은 여러 번 되풀이되어 긴 "
                                "문서를 만듭니다. The quick brown fox jumps over the lazy dog. ";
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        const QByteArray n = QByteArray::number(chapter);
        main += "\\include{장/c" + n + "}\n";
        QByteArray text =
            "%PROJECTMAIN=../main.tex\n\\chapter{제" + n + "장 연구}\\label{ch" + n + "}\n";
        for (int section = 1; section <= 5; ++section) {
            text += "\\section{절}\n";
            for (int paragraph = 0; paragraph < 6; ++paragraph)
                text += sentence.repeated(5) + "(\\ref{ch1}장)\n\n";
        }
        write(folderName + QStringLiteral("/장/c%1.tex").arg(chapter), text);
    }
    main += "\\end{document}\n";
    return write(folderName + QStringLiteral("/main.tex"), main);
}

// Last key in a chapter in the middle → the page painted, Live on (the first run is of
// the whole document; the timed ones of the chapter alone).
void BM_LastKeyToPageThesis(benchmark::State& state) {
    const int chapters = int(state.range(0));
    const QString main = thesis(chapters);
    const QString chapter =
        QFileInfo(main).absolutePath() + QStringLiteral("/장/c%1.tex").arg(chapters / 2);
    Window w(chapter);
    for (auto _ : state)
        state.SetIterationTime(w.typeAndWait(true));
    state.counters["pages"] = double(Peek(w.window).Pdf()->Pages().Count());
}
BENCHMARK(BM_LastKeyToPageThesis)
    ->Arg(8)
    ->Arg(48)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same documents built whole by a plain xelatex, for comparison.
void BM_PlainXeLaTeX(benchmark::State& state) {
    const QString main = state.range(0) > 0
                             ? thesis(int(state.range(0)))
                             : write(QStringLiteral("plain/글.tex"),
                                     "\\documentclass{article}\n\\usepackage{kotex}\n"
                                     "\\begin{document}\n한글 글입니다.\n\n"
                                     "\\end{document}\n");
    for (auto _ : state) {
        QProcess xelatex;
        xelatex.setWorkingDirectory(QFileInfo(main).absolutePath());
        xelatex.start(QStringLiteral("xelatex"),
                      {QStringLiteral("-synctex=-1"), QStringLiteral("-interaction=nonstopmode"),
                       QFileInfo(main).fileName()});
        xelatex.waitForFinished(600000);
    }
}
BENCHMARK(BM_PlainXeLaTeX)->Arg(0)->Arg(8)->Arg(48)->Unit(benchmark::kMillisecond)->Iterations(2);

// A key handled and painted while a live run of the thesis goes (the run niced, on
// another process): the editor's own cost, seen from inside the program.
void BM_KeyWhileALiveRunGoes(benchmark::State& state) {
    QByteArray text = "\\documentclass{report}\n\\usepackage{kotex}\n\\begin{document}\n";
    for (int paragraph = 0; paragraph < 1500; ++paragraph)
        text += "한글 논문의 본문입니다. The quick brown fox jumps over the lazy dog.\n\n";
    text += "\\end{document}\n";
    Window w(write(QStringLiteral("during/논문.tex"), text));
    TSynEdit* editor = w.window.CurrentEditor();
    double longest = 0;
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_A);
        (void)QTest::qWaitFor([&] { return Peek(w.window).Live()->Running(); }, 5000);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(editor, Qt::Key_B);
        editor->viewport()->repaint();
        const double seconds = clock.nsecsElapsed() / 1e9;
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_KeyWhileALiveRunGoes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Quick view (F5) around xelatex, in the real window with the pane as the viewer: the
// key until xelatex is started (the command returns then), xelatex's end until the
// new PDF is read and its SyncTeX place marked, and the longest the window's thread
// went without turning its event loop while the run went.
void BM_QuickViewAroundXeLaTeX(benchmark::State& state) {
    QByteArray text = "\\documentclass{report}\n\\usepackage{kotex}\n\\begin{document}\n";
    for (int paragraph = 0; paragraph < 1500; ++paragraph)
        text += "한글 논문의 본문입니다. The quick brown fox jumps over the lazy dog.\n\n";
    text += "\\end{document}\n";
    const QString file = write(QStringLiteral("f5/논문.tex"), text);
    ProcessLife life(QStringLiteral(PELRAVOLT_EXE));
    TEditor_F window(life, {});
    Peek(window).Driver().ProgramFile = QStringLiteral(PELRAVOLT_EXE);
    window.resize(1400, 900);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.ShowFile(file, TabChoice::Purpose::Navigation, 700);
    QAction* quickView = Peek(window).Action(QStringLiteral("MenuRavoltQuickView"));
    const auto done = [&] { return BuildsDone(window); };
    quickView->trigger(); // the first run writes the SyncTeX data and the pane opens
    (void)QTest::qWaitFor(done, 600000);
    double toStart = 0, toShown = 0, stall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        quickView->trigger();
        const double started = clock.nsecsElapsed() / 1e6;
        BuildSession* session = Peek(window).BuildResults()->Shown();
        QElapsedTimer sinceEnd;
        QObject::connect(
            session, &BuildSession::RunFinished, &window, [&] { sinceEnd.start(); },
            Qt::SingleShotConnection);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (session->Running())
                longest = qMax(longest, sinceTick.restart());
        });
        sinceTick.start();
        tick.start();
        (void)QTest::qWaitFor(done, 600000);
        const double shown = sinceEnd.nsecsElapsed() / 1e6;
        toStart = qMax(toStart, started);
        toShown = qMax(toShown, shown);
        stall = qMax(stall, double(longest));
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["key_to_start_ms"] = toStart;
    state.counters["end_to_shown_ms"] = toShown;
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_QuickViewAroundXeLaTeX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QByteArray root = QFile::encodeName(folder().path());
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    qputenv("XDG_RUNTIME_DIR", root + "/run");
    QDir().mkpath(folder().filePath(QStringLiteral("run")));
    QFile::setPermissions(folder().filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(QStringLiteral("config/Ravolt/Ravolt.ini"),
          "[TeXSystem]\nuserDefinedPDFViewer=PelRavolt\nPDFCloseWhenMakePDF=1\n");
    MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
