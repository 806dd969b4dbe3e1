// What the driver adds to XeLaTeX: Quick view against a bare xelatex run on the same
// document, and Compile Once up to the start of xelatex.
#include "BenchData.h"
#include "BuildSession.h"
#include "BuildSessions.h"
#include "DesktopAssociation.h"
#include "MessageBoxes.h"
#include "PdfViewer.h"
#include "TTeX_U.h"
#include "TeXLog.h"
#include "viewers/ViewerBus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString document() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("doc/문서.tex"));
        QDir().mkpath(folder().filePath(QStringLiteral("doc")));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("\\documentclass{article}\\usepackage{kotex}\\begin{document}\n"
                "한글 문서입니다. Quick view를 잽니다.\\end{document}\n");
        return p;
    }();
    return path;
}

// The driver with the window's build sessions, and the document F5 builds.
struct Driver {
    std::unique_ptr<TTeX> tex = std::make_unique<TTeX>();
    BuildSessions sessions{nullptr, nullptr};
    BuildTarget target = BuildTarget::For(document());

    // Until what was asked is done: the answers in, no run going (what follows a run
    // has followed).
    void Settle() {
        const auto busy = [this] {
            if (!tex->Answers().Ready())
                return true;
            for (const BuildSession* session : sessions.All())
                if (session->Running())
                    return true;
            return false;
        };
        while (busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            50);
    }
};

std::unique_ptr<Driver> driver(const char* viewer) {
    auto driver = std::make_unique<Driver>();
    TTeX* tex = driver->tex.get();
    tex->Runs = &driver->sessions;
    tex->ProgramFile = folder().filePath(QStringLiteral("texlive/PelRavolt"));
    QDir().mkpath(QFileInfo(tex->IniFileName()).absolutePath());
    QFile ini(tex->IniFileName());
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Closing on, as it is by default: the old PDF's viewer is asked to let go first.
    ini.write(QByteArray("[TeXSystem]\nuserDefinedPDFViewer=") + viewer +
              "\nPDFCloseWhenMakePDF=1\n");
    ini.close();
    return driver;
}

void BM_BareXeLaTeX(benchmark::State& state) {
    for (auto _ : state) {
        QProcess xelatex;
        xelatex.setWorkingDirectory(QFileInfo(document()).absolutePath());
        xelatex.start(QStringLiteral("xelatex"), {QStringLiteral("-interaction=nonstopmode"),
                                                  QFileInfo(document()).fileName()});
        xelatex.closeWriteChannel();
        xelatex.waitForFinished(-1);
    }
}
BENCHMARK(BM_BareXeLaTeX)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuickViewF5(benchmark::State& state) {
    const auto build = driver("/bin/true"); // a viewer that returns at once
    for (auto _ : state) {
        build->tex->BuildAndView(build->target, 1, 0);
        build->Settle();
    }
}
BENCHMARK(BM_QuickViewF5)->Unit(benchmark::kMillisecond)->Iterations(3);

// Quick view with zathura already showing the PDF: xelatex, then the forward search in
// that window. Needs a desktop (an X server and a session bus: tools/bench gives one).
void BM_QuickViewF5Zathura(benchmark::State& state) {
    if (!PdfViewers::HaveSessionBus() || qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable(QStringLiteral("zathura")).isEmpty()) {
        state.SkipWithError("needs a desktop and zathura");
        return;
    }
    const auto build = driver("zathura");
    build->tex->BuildAndView(build->target, 2, 0); // the window opens
    build->Settle();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (auto _ : state) {
        build->tex->BuildAndView(build->target, 2, 0);
        build->Settle();
    }
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-x"), QStringLiteral("zathura")});
}
BENCHMARK(BM_QuickViewF5Zathura)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stand-in's whole run, as the driver asks it (once, off the window's thread).
void BM_AssociatePdfRun(benchmark::State& state) {
    const QString associate = QStringLiteral(PELRAVOLT_DIST "/associate");
    for (auto _ : state) {
        QProcess run;
        run.start(associate, {QStringLiteral(".pdf")});
        run.waitForFinished(-1);
        benchmark::DoNotOptimize(run.readAllStandardOutput());
    }
}
BENCHMARK(BM_AssociatePdfRun)->Unit(benchmark::kMillisecond)->Iterations(20);

// The desktop's lookup the driver makes off the window's thread, once per PDF.
void BM_FindAssociatedProgram(benchmark::State& state) {
    QFile pdf(folder().filePath(QStringLiteral("doc/a.pdf")));
    pdf.open(QIODevice::WriteOnly);
    pdf.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(DesktopAssociation::FindExecutable(pdf.fileName()));
}
BENCHMARK(BM_FindAssociatedProgram)->Unit(benchmark::kMillisecond)->Iterations(50);

// The log of a 300-page thesis in chapter files, shaped as XeLaTeX writes one: mostly
// packages and fonts being loaded, registers allocated and page numbers; per page two
// bad boxes with their contents and a warning; paths wrapped at 79 characters (~3 MB).
QByteArray thesisLog() {
    QByteArray log = "This is XeTeX, Version 3.141592653-2.6-0.999994 (TeX Live 2022/Debian)\n"
                     "(./thesis.tex\nLaTeX2e <2022-11-01> patch level 1\n";
    for (int page = 1; page <= 300; ++page) {
        if (page % 30 == 1)
            log += "(./chapters/" + QByteArray::number(page / 30) +
                   "-a-chapter-with-a-long-nam\n"
                   "e.tex\n";
        for (int i = 0; i < 40; ++i)
            log += "(/usr/share/texlive/texmf-dist/tex/latex/somepackage/part" +
                   QByteArray::number(i) + ".sty\nPackage: part" + QByteArray::number(i) +
                   " 2022/01/01 v1.0 a part of something\n\\c@part" + QByteArray::number(i) +
                   "=\\count" + QByteArray::number(200 + i) + "\n\\part@skip=\\skip" +
                   QByteArray::number(50 + i) + "\n)\n";
        for (int i = 0; i < 2; ++i)
            log +=
                "Overfull \\hbox (1.5pt too wide) in paragraph at lines " +
                QByteArray::number(page * 10 + i) + "--" + QByteArray::number(page * 10 + i + 2) +
                "\n\\TU/NanumMyeongjo(0)/m/n/10 한글 문장이 상자를 넘칩니다 overfull text of the "
                "line\n []\n\n";
        log += "LaTeX Warning: Reference `fig:" + QByteArray::number(page) + "' on page " +
               QByteArray::number(page) + " undefined on input line " +
               QByteArray::number(page * 10) + ".\n\n";
        log += "[" + QByteArray::number(page) + "] ";
        if (page % 30 == 0)
            log += ")\n";
    }
    return log + ")\n";
}

void BM_ParseThesisLog(benchmark::State& state) {
    const QByteArray log = thesisLog();
    int entries = 0;
    for (auto _ : state)
        entries = int(TeXLog::Parse(log, QStringLiteral("/doc")).entries.size());
    state.SetLabel(QStringLiteral("%1 MB, %2 entries")
                       .arg(double(log.size()) / (1 << 20), 0, 'f', 1)
                       .arg(entries)
                       .toStdString());
}
BENCHMARK(BM_ParseThesisLog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CompileOnceToXeLaTeXStart(benchmark::State& state) {
    // xelatex replaced by a program that ends at once: what is left is the driver's
    // work before the start (settings, associate .pdf) and the start itself.
    static QTemporaryDir bin;
    QFile::link(QStringLiteral("/bin/true"), bin.filePath(QStringLiteral("xelatex")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const auto build = driver("");
    build->tex->DistFolder.clear();
    for (auto _ : state) {
        build->tex->Compile(build->target);
        build->Settle();
    }
    qputenv("PATH", path);
}
BENCHMARK(BM_CompileOnceToXeLaTeXStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
