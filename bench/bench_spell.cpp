// The spellers: loading the dictionaries, look-ups, and painting a Korean text with
// both spellers on.
#include "BenchData.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "HunspellDictionary.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TSynSpellCheck.h"
#include "TextCodec.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path ends in a slash because the dictionary names are appended to it directly.
const QString Folder = QStringLiteral("/usr/share/hunspell/");

// The dictionary lives for one iteration, so its construction from the two files and its
// destruction are both timed. DoNotOptimize keeps the result of IsOpen from being discarded.
void BM_LoadDictionary(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        HunspellDictionary dictionary(Folder + QString::fromLatin1(name) + QStringLiteral(".aff"),
                                      Folder + QString::fromLatin1(name) + QStringLiteral(".dic"));
        benchmark::DoNotOptimize(dictionary.IsOpen());
    }
}
BENCHMARK_CAPTURE(BM_LoadDictionary, ko, "ko")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadDictionary, en_US, "en_US")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LookupKorean(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count: the files are loaded on the first call only, before the timed loop.
    static HunspellDictionary dictionary(Folder + QStringLiteral("ko.aff"),
                                         Folder + QStringLiteral("ko.dic"));
    // The first literal ends in a space, so the joined text splits into 12 whole words. The index
    // wraps, so the 13th look-up asks for the first word again.
    const QStringList words = QString::fromUtf8("한글과 섞인 문장입니다 이 글은 작성중입니다 "
                                                "맞춤법 검사와 찾기 바꾸기를 시험합니다 한국오")
                                  .split(u' ');
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dictionary.Spell(words[i++ % words.size()]));
}
BENCHMARK(BM_LookupKorean)->Unit(benchmark::kMicrosecond);

// The window is built with life, so life must be declared first: members are built in this order
// and destroyed in reverse.
struct SpellWindow {
    ProcessLife life{QStringLiteral("/opt/bench/TextViewer")};
    TEditor_F window{life, {}};
    SpellWindow() {
        window.resize(1200, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
        for (const char* item : {"MenuSpellerenUS", "MenuSpellerkoKR"}) {
            // setChecked does not emit triggered, so the menu's handler is called by hand, after
            // the action already shows its new state.
            QAction* action = Peek(window).Action(QString::fromLatin1(item));
            action->setChecked(true);
            Peek(window).MenuSpeller(action);
        }
        // Both dictionaries are waited for before the text goes in, so that the benchmarks measure
        // painting and not loading.
        Peek(window).SpellerenUS()->WaitForDictionary();
        Peek(window).SpellerkoKR()->WaitForDictionary();
        window.CurrentDocument()->Load(TextCodec::LoadUtf8(KoreanTeX(10000 * 70, 10000)));
    }
};

void BM_RepaintKoreanScreen(benchmark::State& state) {
    SpellWindow w;
    TSynEdit* editor = w.window.CurrentEditor();
    editor->viewport()->repaint(); // the first paint asks Hunspell about the screen's words
    for (auto _ : state)
        editor->viewport()->repaint();
}
BENCHMARK(BM_RepaintKoreanScreen)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_FirstPaintKoreanScreen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new window for each iteration, since a second repaint in the same one would find the
        // screen's words already asked about.
        auto w = std::make_unique<SpellWindow>();
        state.ResumeTiming();
        w->window.CurrentEditor()->viewport()->repaint();
        state.PauseTiming();
        // Destroyed by hand while the timer is paused; left to the end of the scope, the window's
        // destruction would be timed.
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaintKoreanScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollThroughKoreanText(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<SpellWindow>();
        TSynEdit* editor = w->window.CurrentEditor();
        state.ResumeTiming();
        const long pageLines = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        // Steps by whole screens: with 40 lines on screen the first visible lines are 0, 40, 80
        // and so on.
        for (long line = 0; line < editor->lines(); line += pageLines) {
            editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, line);
            // repaint paints before it returns; update would let the event loop merge several
            // pages into one paint.
            editor->viewport()->repaint();
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScrollThroughKoreanText)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
