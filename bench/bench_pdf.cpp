// The PDF pane on a 296-page Korean thesis with hyperref's links, built with xelatex:
// from a rebuilt file to the visible page painted, forward search (with and without
// the SyncTeX data read), inverse search, a link followed, scrolling, keys typed while
// pages render, and the memory the pane holds after scrolling through every page.
#include "PageColours.h"
#include "PdfLinks.h"
#include "PdfPages.h"
#include "PdfPane.h"
#include "PdfView.h"
#include "SyncTeXData.h"
#include "TSynEdit.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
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
        tex.write("\\documentclass{report}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
                  "\\begin{document}\n\\tableofcontents\n");
        const QByteArray sentence =
            "한글 논문의 본문입니다. 이 문장은 여러 번 되풀이되어 긴 "
            "문서를 만듭니다. The quick brown fox jumps over the lazy dog. ";
        for (int chapter = 1; chapter <= 48; ++chapter) {
            const QByteArray number = QByteArray::number(chapter);
            tex.write("\\chapter{제" + number + "장 연구}\\label{ch" + number + "}\n");
            for (int section = 1; section <= 5; ++section) {
                tex.write("\\section{절}\n");
                for (int paragraph = 0; paragraph < 6; ++paragraph)
                    tex.write(sentence.repeated(5) + "(\\ref{ch" +
                              QByteArray::number(49 - chapter) + "}장 참조)\n\n");
            }
        }
        tex.write("\\end{document}\n");
        tex.close();
        for (int run = 0; run < 2; ++run) { // the second with the contents and references
            QProcess xelatex;
            xelatex.setWorkingDirectory(QFileInfo(thesis()).absolutePath());
            xelatex.start(QStringLiteral("xelatex"), {QStringLiteral("-synctex=-1"),
                                                      QStringLiteral("-interaction=nonstopmode"),
                                                      QStringLiteral("thesis.tex")});
            xelatex.waitForFinished(600000);
        }
        return folder().filePath(QStringLiteral("논문/thesis.pdf"));
    }();
    return path;
}

struct Pane {
    Pane() {
        pane.resize(640, 900);
        pane.show();
        (void)QTest::qWaitForWindowExposed(&pane);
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

// Dark pages: an A4 page at 150 dpi, paper with grey text and a tenth of its marks
// coloured (links, a red pen), turned for the dark.
void BM_DarkPage(benchmark::State& state) {
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 100; y < 1650; y += 3)
        for (int x = 100; x < 1140; x += 2) {
            const int mark = (x * 7 + y * 13) % 20;
            if (mark == 0)
                page.setPixel(x, y, qRgb(255, 0, 0));
            else if (mark < 8)
                page.setPixel(x, y, qRgb(mark * 20, mark * 20, mark * 20));
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(PageColours::ForTheDark(page));
}
BENCHMARK(BM_DarkPage)->Unit(benchmark::kMillisecond)->Iterations(20);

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

// Another program (a build outside the window) puts a new PDF in the shown one's place:
// from the rename until the visible page is painted sharp from the new file. The pane
// waits until the file has been still for StillMs first. bench/pdf_reload.sh measures
// the same of other viewers from outside (xwatch -r).
void BM_RewrittenToRepainted(benchmark::State& state) {
    const QString shown = folder().filePath(QStringLiteral("shown.pdf"));
    QFile::remove(shown);
    QFile::copy(pdf(), shown);
    PdfPane pane;
    pane.resize(640, 900);
    pane.show();
    (void)QTest::qWaitForWindowExposed(&pane);
    pane.Show(shown, QString(), 0, 0);
    (void)QTest::qWaitFor([&] { return !pane.Busy(); }, 60000);
    pane.View()->GoTo(PdfView::Place{150, 0, 0});
    for (auto _ : state) {
        const quint64 before = pane.Pages().Generation();
        const QString part = shown + QStringLiteral(".part");
        QFile::remove(part);
        QFile::copy(pdf(), part);
        QElapsedTimer clock;
        clock.start();
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(shown).constData());
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (pane.Pages().Generation() != before &&
                pane.View()->PageSharp(pane.View()->CurrentPage())) {
                pane.View()->viewport()->repaint();
                loop.quit();
            }
        });
        look.start(1);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QTest::qWait(500);
    }
}
BENCHMARK(BM_RewrittenToRepainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// The first forward search of a pane that has not read the PDF yet, as after a start:
// the PDF and its SyncTeX data are read (off the window's thread) before the box is
// marked and painted.
void BM_ForwardSearchFirst(benchmark::State& state) {
    int line = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<PdfPane>();
        pane->resize(640, 900);
        pane->show();
        (void)QTest::qWaitForWindowExposed(pane.get());
        state.ResumeTiming();
        pane->Show(pdf(), thesis(), line, 0);
        (void)QTest::qWaitFor([&] { return pane->View()->Marked(); }, 60000);
        pane->View()->viewport()->repaint();
        state.PauseTiming();
        line = line % 2800 + 397;
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ForwardSearchFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

// A link of the table of contents or a reference clicked: until its destination's page
// is painted sharp, from an image rendered for the click (pages away from where the
// clicks start, not kept from before).
void BM_LinkToItsPage(benchmark::State& state) {
    Pane p;
    PdfView* view = p.pane.View();
    QList<PdfLink> links;
    for (int page = 0; page < 8; ++page) {
        view->GoTo(PdfView::Place{page, 0, 0});
        view->viewport()->repaint();
        p.settle();
        for (const PdfLink& link : p.pane.Pages().Links(page))
            if (link.Internal() && link.page > 12)
                links << link;
    }
    int next = 0;
    std::vector<double> all;
    for (auto _ : state) {
        const PdfLink& link = links[next++ % links.size()];
        view->GoTo(PdfView::Place{0, 0, 0});
        view->viewport()->repaint();
        QElapsedTimer clock;
        clock.start();
        view->Follow(link);
        view->viewport()->repaint();
        QEventLoop loop;
        QObject::connect(&p.pane.Pages(), &PdfPages::Rendered, &loop, [&] {
            view->viewport()->repaint();
            if (view->PageSharp(link.page))
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!view->PageSharp(link.page))
            loop.exec();
        all.push_back(clock.nsecsElapsed() / 1e9);
        state.SetIterationTime(all.back());
    }
    std::sort(all.begin(), all.end());
    state.counters["median_ms"] = all[all.size() / 2] * 1000;
    state.counters["max_ms"] = all.back() * 1000;
    state.counters["links"] = double(links.size());
}
BENCHMARK(BM_LinkToItsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The program's editor, telling when it has painted.
class TimedEditor : public TSynEdit {
public:
    QElapsedTimer since;
    qint64 paintedAfter = -1; // nanoseconds after since started, once painted
    QEventLoop* waiting = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        TSynEdit::paintEvent(event);
        if (paintedAfter < 0) {
            paintedAfter = since.nsecsElapsed();
            if (waiting)
                waiting->quit();
        }
    }
};

// Keys typed in the editor beside the pane: from the key posted until the editor has
// painted it, the pane still (0), scrolling a page every 50 ms so that pages render (1),
// and so with dark pages (2).
void BM_KeyToPixelsWhileThePaneRenders(benchmark::State& state) {
    QWidget window;
    window.resize(1400, 900);
    auto* layout = new QHBoxLayout(&window);
    auto* editor = new TimedEditor;
    auto* pane = new PdfPane;
    layout->addWidget(editor, 1);
    layout->addWidget(pane, 1);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QFile text(thesis());
    text.open(QIODevice::ReadOnly);
    editor->setText(QString::fromUtf8(text.readAll()));
    pane->Show(pdf(), QString(), 0, 0);
    (void)QTest::qWaitFor([&] { return !pane->Busy(); }, 60000);
    pane->View()->SetDarkMode(state.range(0) == 2);
    editor->setFocus();
    QTimer scroll;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        QScrollBar* bar = pane->View()->verticalScrollBar();
        bar->setValue(bar->value() + bar->pageStep());
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
    });
    if (state.range(0) > 0)
        scroll.start(50);
    std::vector<double> all;
    for (auto _ : state) {
        editor->paintedAfter = -1;
        editor->since.start();
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                          Qt::NoModifier, QStringLiteral("a")));
        // Not qWaitFor: it sleeps between its looks.
        QEventLoop loop;
        editor->waiting = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (editor->paintedAfter < 0)
            loop.exec();
        editor->waiting = nullptr;
        all.push_back(editor->paintedAfter / 1e9);
        state.SetIterationTime(all.back());
        QTest::qWait(30); // the pace of typing
    }
    std::sort(all.begin(), all.end());
    state.counters["median_ms"] = all[all.size() / 2] * 1000;
    state.counters["p95_ms"] = all[all.size() * 95 / 100] * 1000;
    state.counters["max_ms"] = all.back() * 1000;
}
BENCHMARK(BM_KeyToPixelsWhileThePaneRenders)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The parts of a first forward search, each on its own thread in the pane: the PDF
// read and parsed, and the SyncTeX data read.
void BM_ReadPages(benchmark::State& state) {
    for (auto _ : state) {
        PdfPages pages;
        QSignalSpy loaded(&pages, &PdfPages::Loaded);
        pages.Load(pdf());
        loaded.wait(60000);
    }
}
BENCHMARK(BM_ReadPages)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReadSyncTeX(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncTeXData::Open(pdf(), nullptr));
}
BENCHMARK(BM_ReadSyncTeX)->Unit(benchmark::kMillisecond)->Iterations(10);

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
