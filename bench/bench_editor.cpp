// Opening, typing and the status bar on a large Korean text, in the real window.
#include "BenchData.h"
#include "EditorSearch.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "Folding.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "ProjectOutline.h"
#include "ProjectSearch.h"
#include "RecoveryKeeper.h"
#include "SearchEngines.h"
#include "TSynEdit.h"
#include "TextCodec.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <string>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString largeFile() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("large.tex"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(KoreanTeX(5 * 1024 * 1024, 100000));
        return p;
    }();
    return path;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Window {
    ProcessLife life{QStringLiteral("/opt/bench/TextViewer")};
    TEditor_F window{life, {}};
    Window() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
    }
};

void BM_OpenLargeToFirstPaint(benchmark::State& state) {
    const QString file = largeFile();
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        const long before = residentKiB();
        state.ResumeTiming();
        w->window.OpenFile(file, false, false);
        w->window.CurrentEditor()->repaint();
        state.PauseTiming();
        rss = residentKiB() - before;
        w.reset();
        state.ResumeTiming();
    }
    state.SetLabel(
        QStringLiteral("memory +%1 MiB").arg(double(rss) / 1024.0, 0, 'f', 1).toStdString());
}
BENCHMARK(BM_OpenLargeToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeAtEndOfLargeText(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    editor->SetCaretY(editor->LineCount());
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        editor->repaint();
    }
}
BENCHMARK(BM_KeystrokeAtEndOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(200);

// What a recovery write of the unsaved 5 MB text costs the window's thread: the copy
// of the editor's buffer and the hand-over to the writer (the writing itself runs on
// the writer's thread, waited for outside the measurement).
void BM_RecoveryWriteOfLargeText(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    editor->SetCaretY(editor->LineCount());
    RecoveryKeeper* keeper = Peek(w.window).Recovery();
    keeper->SetPauseMs(0);
    for (auto _ : state) {
        state.PauseTiming();
        keeper->Store().Flush();
        editor->insert(QStringLiteral("a"));
        state.ResumeTiming();
        keeper->Tick();
    }
    keeper->Store().Flush();
}
BENCHMARK(BM_RecoveryWriteOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(20);

// Folding every section of a text (its fold levels computed first), unfolded again
// between the runs.
void foldAllSectionsOf(benchmark::State& state, const QString& file) {
    Window w;
    w.window.OpenFile(file, false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    for (auto _ : state) {
        state.PauseTiming();
        editor->SendScintilla(QsciScintillaBase::SCI_FOLDALL,
                              QsciScintillaBase::SC_FOLDACTION_EXPAND);
        state.ResumeTiming();
        Folding::AllSections(*editor);
    }
}

// The 5 MB text: a heading every third line.
void BM_FoldAllSectionsOfLargeText(benchmark::State& state) {
    foldAllSectionsOf(state, largeFile());
}
BENCHMARK(BM_FoldAllSectionsOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same text with a heading every 99 lines (about 1,000), as a long thesis has.
void BM_FoldAllSectionsOfThesisSizedText(benchmark::State& state) {
    static const QString path = [] {
        QFile in(largeFile());
        in.open(QIODevice::ReadOnly);
        QList<QByteArray> lines = in.readAll().split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (i % 99 != 0)
                lines[i].replace("\\section{", "\\emph{");
        const QString p = folder().filePath(QStringLiteral("thesis.tex"));
        QFile out(p);
        out.open(QIODevice::WriteOnly);
        out.write(lines.join('\n'));
        return p;
    }();
    foldAllSectionsOf(state, path);
}
BENCHMARK(BM_FoldAllSectionsOfThesisSizedText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Find in project over 300 files, 20 MB: the main file reads 299 chapters by \input,
// one chapter open in a tab. Reported: the first results and all of them from Enter,
// and the longest the window's event loop waited meanwhile (a 1 ms timer's worst gap).
QString largeProject() {
    static const QString main = [] {
        const QString root = folder().filePath(QStringLiteral("project"));
        QDir().mkpath(root);
        QByteArray text = "\\documentclass{report}\n\\begin{document}\n";
        for (int i = 1; i < 300; ++i) {
            const QString chapter = QStringLiteral("%1/ch%2.tex").arg(root).arg(i);
            QFile f(chapter);
            f.open(QIODevice::WriteOnly);
            f.write("%PROJECTMAIN=main.tex\n\\chapter{장 " + QByteArray::number(i) + "}\n");
            f.write(KoreanTeX(20 * 1024 * 1024 / 300, 1300));
            text += "\\input{ch" + QByteArray::number(i) + "}\n";
        }
        text += "\\end{document}\n";
        QFile f(root + QStringLiteral("/main.tex"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }();
    return main;
}

void BM_FindInProject300Files20MB(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeProject(), false, false);
    w.window.NewTab();
    w.window.OpenFile(QFileInfo(largeProject()).absolutePath() + QStringLiteral("/ch150.tex"),
                      false, false);
    Peek(w.window).Project()->Rebuild();
    auto* search = w.window.findChild<ProjectSearch*>();
    search->Start(QStringLiteral("\\section"));
    double first = 0, all = 0, stall = 0;
    int found = 0;
    for (auto _ : state) {
        QElapsedTimer clock, gap;
        double firstMs = -1, worstGap = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, gap.nsecsElapsed() / 1e6);
            gap.restart();
            if (firstMs < 0 && search->Results()->topLevelItemCount() > 0)
                firstMs = clock.nsecsElapsed() / 1e6;
        });
        QSignalSpy done(search, &ProjectSearch::SearchDone);
        clock.start();
        gap.start();
        tick.start();
        search->Search();
        done.wait(10000);
        all += clock.nsecsElapsed() / 1e6;
        tick.stop();
        first += firstMs;
        stall += worstGap;
        found = done.isEmpty() ? -1 : done.first().first().toInt();
    }
    const double n = double(state.iterations());
    state.counters["first_ms"] = first / n;
    state.counters["all_ms"] = all / n;
    state.counters["worst_loop_gap_ms"] = stall / n;
    state.counters["matches"] = found;
}
BENCHMARK(BM_FindInProject300Files20MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// What keeps the window's thread busy after a large text is opened and shown: every
// event handled in the first 3 s is timed (from the application's event filter to the
// next event or to the moment the thread goes to sleep), and the longest, the time over 8 ms in all
// and who received the longest (Scintilla's idle timer, a paint, ...) are reported. A key arriving
// meanwhile waits for the event under way.
class EventClock : public QObject {
public:
    struct Busy {
        double ms = 0;
        QString who;
        double at = 0; // since the clock started
    };
    QElapsedTimer clock;
    double lastAt = -1;
    QString lastWho;
    QList<Busy> longest;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const double now = clock.nsecsElapsed() / 1e6;
        if (lastAt >= 0)
            longest.append({now - lastAt, lastWho, lastAt});
        lastAt = now;
        QObject* named = receiver;
        while (named && named->objectName().isEmpty())
            named = named->parent();
        lastWho = QString::fromLatin1(receiver->metaObject()->className()) + u'/' +
                  QString::number(int(event->type())) + u'@' +
                  (named ? named->objectName() : QString()) +
                  (receiver->parent()
                       ? u'<' + QString::fromLatin1(receiver->parent()->metaObject()->className())
                       : QString());
        return false;
    }
    // The thread goes to sleep: the event under way has ended.
    void blocking() {
        if (lastAt >= 0)
            longest.append({clock.nsecsElapsed() / 1e6 - lastAt, lastWho, lastAt});
        lastAt = -1;
    }
};

// shownAfter: the window is shown only once the text is in, as at a start with a file,
// so that its first paint is timed too.
void idleAfterOpen(benchmark::State& state, qsizetype bytes, int lines, bool shownAfter = false) {
    const QString file = folder().filePath(QStringLiteral("idle-%1.tex").arg(bytes));
    if (!QFileInfo::exists(file)) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(KoreanTeX(bytes, lines));
    }
    double worst = 0, over = 0;
    QString who;
    QList<EventClock::Busy> shown; // over 5 ms
    for (auto _ : state) {
        ProcessLife life{QStringLiteral("/opt/bench/TextViewer")};
        TEditor_F window{life, {}};
        if (!shownAfter)
            window.show();
        EventClock events;
        window.OpenFile(file, false, false);
        events.clock.start();
        qApp->installEventFilter(&events);
        if (shownAfter)
            window.show();
        const QMetaObject::Connection sleeping =
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [&] { events.blocking(); });
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(sleeping);
        qApp->removeEventFilter(&events);
        for (const EventClock::Busy& busy : events.longest) {
            if (busy.ms > worst) {
                worst = busy.ms;
                who = busy.who;
            }
            if (busy.ms > 8)
                over += busy.ms;
            if (busy.ms > 5)
                shown.append(busy);
        }
    }
    state.counters["longest_ms"] = worst;
    state.counters["over_8ms_total_ms"] = over / double(state.iterations());
    state.SetLabel(who.toStdString());
    if (qEnvironmentVariableIsSet("BENCH_SHOW_BUSY"))
        for (const EventClock::Busy& b : shown)
            fprintf(stderr, "%7.1f: %7.2f %s\n", b.at, b.ms, qPrintable(b.who));
}
void BM_WindowThreadAfterOpening5MB(benchmark::State& state) {
    idleAfterOpen(state, 5 * 1024 * 1024, 100000);
}
void BM_WindowThreadAfterOpening20MB(benchmark::State& state) {
    idleAfterOpen(state, 20 * 1024 * 1024, 400000);
}
void BM_WindowThreadShowing20MB(benchmark::State& state) {
    idleAfterOpen(state, 20 * 1024 * 1024, 400000, true);
}
BENCHMARK(BM_WindowThreadAfterOpening5MB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WindowThreadShowing20MB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WindowThreadAfterOpening20MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StatusBarRefreshOfLargeText(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    w.window.CurrentEditor()->SetCaretY(w.window.CurrentEditor()->LineCount());
    for (auto _ : state)
        QTest::qWait(100); // one refresh per wait
}
BENCHMARK(BM_StatusBarRefreshOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Utf8TestAndLoad20MB(benchmark::State& state) {
    const QByteArray bytes = KoreanTeX(20 * 1024 * 1024, 400000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextCodec::IsUtf8(bytes));
        benchmark::DoNotOptimize(TextCodec::LoadUtf8(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Utf8TestAndLoad20MB)->Unit(benchmark::kMillisecond);

void BM_Cp949Load20MB(benchmark::State& state) {
    const QByteArray bytes =
        TextCodec::EncodeCp949(QString::fromUtf8(KoreanTeX(20 * 1024 * 1024, 400000)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::LoadGeneral(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Cp949Load20MB)->Unit(benchmark::kMillisecond);

// Replace All over the whole 5 MB text, from its start: 100,000 matches.
int replaceAll(TSynEdit& editor, const QString& find, const QString& replace) {
    SynEditSearch engine;
    SearchOptions options;
    options.replace = options.replaceAll = true;
    editor.SetCaretY(1);
    editor.SetCaretX(1);
    return EditorSearch(editor, engine, find, replace, options);
}

void BM_ReplaceAll100kMatches(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    int replaced = 0;
    for (auto _ : state) {
        replaced = replaceAll(*editor, QStringLiteral("니다"), QStringLiteral("니당"));
        state.PauseTiming();
        replaceAll(*editor, QStringLiteral("니당"), QStringLiteral("니다"));
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1 replaced").arg(replaced).toStdString());
}
BENCHMARK(BM_ReplaceAll100kMatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undoing and redoing that Replace All: one step each.
void BM_UndoRedoReplaceAll(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    replaceAll(*editor, QStringLiteral("니다"), QStringLiteral("니당"));
    for (auto _ : state) {
        editor->undo();
        editor->redo();
    }
}
BENCHMARK(BM_UndoRedoReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FindToTheEndWithoutMatch(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    SynEditSearch engine;
    for (auto _ : state) {
        editor->SetCaretY(1);
        benchmark::DoNotOptimize(
            EditorSearch(*editor, engine, QStringLiteral("없는낱말"), QString(), SearchOptions()));
    }
}
BENCHMARK(BM_FindToTheEndWithoutMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RegexFindToTheEndWithoutMatch(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    SynEditRegexSearch engine;
    for (auto _ : state) {
        editor->SetCaretY(1);
        benchmark::DoNotOptimize(
            EditorSearch(*editor, engine, QStringLiteral("x{3}y+"), QString(), SearchOptions()));
    }
}
BENCHMARK(BM_RegexFindToTheEndWithoutMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole outline of the 5 MB text (33,000 sections): reading it, the tree, and the
// dock's view taking it.
void BM_OutlineOfLargeText(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    for (auto _ : state) {
        state.PauseTiming();
        w.window.CurrentEditor()->SetCaretY(1); // a change of shape each time
        w.window.CurrentEditor()->insert(QStringLiteral("\\section{x}\n"));
        state.ResumeTiming();
        Peek(w.window).Project()->Rebuild();
    }
    state.SetLabel(
        QStringLiteral("%1 entries").arg(Peek(w.window).Project()->Tree().Nodes().size()).toStdString());
}
BENCHMARK(BM_OutlineOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(10);

// Keys while the outline is rebuilt in slices after each pause: a key, its repaint and
// whatever waits in the event loop (a slice of the rebuild at most); the longest is
// reported beside the mean.
void BM_KeystrokeWithOutlineOpen(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    editor->SetCaretY(editor->LineCount());
    Peek(w.window).Project()->Rebuild();
    QTest::qWait(1000); // what the start left to do is done
    double longest = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        editor->repaint();
        QApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // Every tenth key comes after a pause long enough for a rebuild to start.
        if (++n % 10 == 0)
            QTest::qWait(ProjectOutline::PauseMs + 5);
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_KeystrokeWithOutlineOpen)->Unit(benchmark::kMillisecond)->Iterations(300);

// From the key of the second letter after a backslash to the list shown, at the end of
// the 5 MB text.
void BM_CompletionListAfterSecondLetter(benchmark::State& state) {
    Window w;
    w.window.OpenFile(largeFile(), false, false);
    TSynEdit* editor = w.window.CurrentEditor();
    editor->SetCaretY(editor->LineCount());
    Peek(w.window).Project()->Rebuild();
    const auto key = [editor](Qt::Key code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
    };
    for (auto _ : state) {
        state.PauseTiming();
        key(Qt::Key_Backslash, QStringLiteral("\\"));
        key(Qt::Key_S, QStringLiteral("s"));
        state.ResumeTiming();
        key(Qt::Key_E, QStringLiteral("e"));
        state.PauseTiming();
        if (!editor->isListActive())
            state.SkipWithError("no list");
        key(Qt::Key_Escape, {});
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Backspace, {});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompletionListAfterSecondLetter)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
