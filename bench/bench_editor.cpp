// Opening, typing and the status bar on a large Korean text, in the real window.
#include "BenchData.h"
#include "EditorSearch.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "RecoveryKeeper.h"
#include "SearchEngines.h"
#include "TSynEdit.h"
#include "TextCodec.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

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
    RecoveryKeeper* keeper = w.window.Recovery();
    keeper->SetPauseMs(0);
    for (auto _ : state) {
        state.PauseTiming();
        keeper->Store().Flush();
        editor->insert(QStringLiteral("a"));
        keeper->NoteEdit(editor);
        state.ResumeTiming();
        keeper->Tick();
    }
    keeper->Store().Flush();
}
BENCHMARK(BM_RecoveryWriteOfLargeText)->Unit(benchmark::kMillisecond)->Iterations(20);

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

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
