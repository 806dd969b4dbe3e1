// The PDF pane on a 296-page Korean thesis built once with xelatex: from a rebuilt file
// to the visible page painted, forward and inverse search, scrolling, and the memory
// the pane holds after scrolling through every page.
#include "PdfPages.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "SyncTeXData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString thesis() {
    return folder().filePath(QStringLiteral("논문/thesis.tex"));
}

QString pdf() {
    static const QString path = [] {
        QDir().mkpath(folder().filePath(QStringLiteral("논문")));
        QFile tex(thesis());
        tex.open(QIODevice::WriteOnly);
        tex.write("\\documentclass{report}\n\\usepackage{kotex}\n\\begin{document}\n");
        const QByteArray sentence =
            "한글 논문의 본문입니다. 이 문장은 여러 번 되풀이되어 긴 "
            "문서를 만듭니다. The quick brown fox jumps over the lazy dog. ";
        for (int chapter = 1; chapter <= 48; ++chapter) {
            tex.write("\\chapter{제" + QByteArray::number(chapter) + "장 연구}\n");
            for (int section = 1; section <= 5; ++section) {
                tex.write("\\section{절}\n");
                for (int paragraph = 0; paragraph < 6; ++paragraph)
                    tex.write(sentence.repeated(5) + "\n\n");
            }
        }
        tex.write("\\end{document}\n");
        tex.close();
        QProcess xelatex;
        xelatex.setWorkingDirectory(QFileInfo(thesis()).absolutePath());
        xelatex.start(QStringLiteral("xelatex"),
                      {QStringLiteral("-synctex=-1"), QStringLiteral("-interaction=nonstopmode"),
                       QStringLiteral("thesis.tex")});
        xelatex.waitForFinished(600000);
        return folder().filePath(QStringLiteral("논문/thesis.pdf"));
    }();
    return path;
}

struct Pane {
    Pane() {
        pane.resize(640, 900);
        pane.show();
        QTest::qWaitForWindowExposed(&pane);
        pane.Show(pdf(), QString(), 0, 0);
        settle();
    }
    // Until the pages in view are painted from images of the current document.
    void settle() {
        QSignalSpy rendered(&pane.Pages(), &PdfPages::Rendered);
        for (int i = 0; i < 200 && !rendered.wait(20);)
            ++i;
        while (rendered.wait(30)) {
        }
    }
    PdfPane pane;
};

void BM_RebuildToRepaintedPage(benchmark::State& state) {
    Pane p;
    PdfView::Place place;
    place.page = 150;
    p.pane.View()->GoTo(place);
    p.settle();
    for (auto _ : state) {
        QSignalSpy rendered(&p.pane.Pages(), &PdfPages::Rendered);
        p.pane.Reload();
        p.pane.View()->viewport()->repaint();
        rendered.wait(5000);
        p.pane.View()->viewport()->repaint();
    }
}
BENCHMARK(BM_RebuildToRepaintedPage)->Unit(benchmark::kMillisecond)->Iterations(20);

// The longest the window's thread goes without turning its event loop while the
// shown PDF is read again and its SyncTeX data parsed (both off that thread).
void BM_WindowThreadWhileReading(benchmark::State& state) {
    Pane p;
    qint64 worst = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longest = qMax(longest, sinceTick.restart()); });
        p.pane.Reload();
        sinceTick.start();
        tick.start();
        (void)QTest::qWaitFor([&] { return !p.pane.Busy(); }, 60000);
        tick.stop();
        worst = qMax(worst, longest);
        state.counters["longest_ms"] = double(longest);
    }
    state.counters["worst_ms"] = double(worst);
}
BENCHMARK(BM_WindowThreadWhileReading)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ForwardSearch(benchmark::State& state) {
    Pane p;
    p.pane.Show(pdf(), thesis(), 1500, 0); // reads the SyncTeX data once
    (void)QTest::qWaitFor([&] { return !p.pane.Busy(); }, 60000);
    int line = 100;
    for (auto _ : state) {
        p.pane.Show(pdf(), thesis(), line, 0);
        p.pane.View()->viewport()->repaint();
        line = line % 2800 + 97;
    }
}
BENCHMARK(BM_ForwardSearch)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_InverseSearch(benchmark::State& state) {
    auto data = SyncTeXData::Open(pdf(), nullptr);
    int page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(data->Inverse(page, QPointF(200, 400)));
        page = page % 290 + 7;
    }
}
BENCHMARK(BM_InverseSearch)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ScrollOnePage(benchmark::State& state) {
    Pane p;
    QScrollBar* bar = p.pane.View()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 30);
        p.pane.View()->viewport()->repaint();
        QCoreApplication::processEvents();
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ScrollThroughEveryPage(benchmark::State& state) {
    Pane p;
    QScrollBar* bar = p.pane.View()->verticalScrollBar();
    for (auto _ : state) {
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            p.pane.View()->viewport()->repaint();
            p.settle();
        }
    }
    state.counters["cache_MiB"] = double(p.pane.View()->CachedBytes()) / (1024 * 1024);
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            state.counters["peak_MiB"] = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
}
BENCHMARK(BM_ScrollThroughEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    pdf();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
