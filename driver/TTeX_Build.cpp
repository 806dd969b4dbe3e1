// The driver's builds: compiling with XeLaTeX, Quick view and the final build.
#include "MessageBoxes.h"
#include "PathText.h"
#include "PdfViewer.h"
#include "TTeX_U.h"
#include "ToolCommands.h"

#include <QFileInfo>

#include <algorithm>

bool TTeX::RefusesDocument(const BuildTarget& target) {
    return refusesDocument(target, target.FileName);
}

bool TTeX::refusesDocument(const BuildTarget& target, const QString& path) {
    QString reason;
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (path.contains(u'"'))
        reason = QStringLiteral("its path holds a double quote");
    else if (std::any_of(path.begin(), path.end(), isControl))
        reason = QStringLiteral("its path holds a control character (a tab or a line break)");
    else if (target.BaseName.startsWith(u'-') || QFileInfo(path).fileName().startsWith(u'-'))
        reason = QStringLiteral("its name begins with \"-\"");
    if (reason.isEmpty())
        return false;
    MessageBoxes::Warning(
        QStringLiteral("%1\r\ncannot be built or shown: %2, which would change what "
                       "the command line of the TeX tools or the viewer does.\r\n"
                       "Please rename the file or its folder.")
            .arg(path, reason));
    return true;
}

bool TTeX::ViewerReadsSyncTeX() {
    TTeXSystem system;
    ReadTeXSystem(system);
    if (PaneIsViewer(system))
        return true;
    const QString& viewer = system.userDefinedPDFViewer;
    if (viewer.toUpper().contains(u"SUMATRA") || SyncTeXViewerFor(viewer))
        return true;
    // What associate printed when it was last asked; a program that could not be
    // started is said now, as each build asks.
    const QString association = OutputOf(answers_->AssociatePdf());
    return association.toUpper().contains(u"SUMATRA") ||
           (viewer.isEmpty() && SyncTeXViewerFor(association));
}

std::optional<ProgramStart> TTeX::CompileRun(const BuildTarget& target) {
    const ActionScope action(*this);
    if (!hasInput(target, QStringLiteral("tex")))
        return std::nullopt;
    TTeXSystem system;
    ReadTeXSystem(system);
    EngineRun run;
    run.isTeXLive = system.IsTeXLive;
    run.syncTeX = system.IsTeXLive && ViewerReadsSyncTeX();
    run.input = target.BaseName + QStringLiteral(".tex");
    const ToolCommand command = XeLaTeXCommand(run);
    ProgramStart start = toolStart(command.program, command.text.mid(command.program.size() + 1),
                                   true, target.WorkDir);
    start.arguments = command.arguments;
    return start;
}

bool TTeX::HasBlank(const BuildTarget& target) {
    // A tab splits a command line as a blank does.
    if (!target.BaseName.contains(u' ') && !target.BaseName.contains(u'\t'))
        return false;
    MessageBoxes::Warning(QStringLiteral("입력하신 파일 이름중에 빈 칸이 있습니다.\r\n"
                                         "최종컴파일(veskltxmk)는 파일이름중에 빈 칸이 있으면 "
                                         "오동작을 하므로,\r\n"
                                         "이름을 바꿔주시길 바랍니다."));
    return true;
}

std::optional<ProgramStart> TTeX::FinalBuildRun(const BuildTarget& target) {
    if (!hasInput(target, QStringLiteral("tex")))
        return std::nullopt;
    // Forward and inverse search keep working after the final build; the pane reads
    // the result by itself, so latexmk shows it only in another viewer.
    const ActionScope action(*this);
    TTeXSystem system;
    ReadTeXSystem(system);
    const bool syncTeX = system.IsTeXLive && ViewerReadsSyncTeX();
    const ToolCommand command = FinalBuildCommand(target.BaseName, syncTeX, !PaneIsViewer(system));
    ProgramStart start = toolStart(command.program, command.text.mid(command.program.size() + 1),
                                   true, target.WorkDir);
    start.arguments = command.arguments;
    return start;
}

void TTeX::ClosePdfBeforeBuild(const BuildTarget& target) {
    const ActionScope action(*this);
    TTeXSystem system;
    ReadTeXSystem(system);
    if (system.PDFCloseWhenMakePDF)
        ToolAction(target, 3);
}

void TTeX::Compile(const BuildTarget& target) {
    const ActionScope action(*this);
    // A refused name and a missing input are said before anything is asked.
    if (!RefusesDocument(target) &&
        answered(target, buildNeeds(target), [this, target] { Compile(target); }))
        if (const auto run = CompileRun(target); run && Runs)
            Runs->Run(target, *run, {});
    bringToFront();
}

void TTeX::BuildAndView(const BuildTarget& target, int line, int column) {
    const ActionScope action(*this);
    if (RefusesDocument(target)) {
        bringToFront();
        return;
    }
    if (!answered(target, buildNeeds(target) | PdfProgram,
                  [this, target, line, column] { BuildAndView(target, line, column); }))
        return;
    ClosePdfBeforeBuild(target);
    // The PDF there is is shown also when the run failed or nothing was run.
    const auto view = [this, target, line, column] { ViewOutput(target, line, column); };
    const auto run = CompileRun(target);
    if (run && Runs)
        Runs->Run(target, *run, view);
    else if (!target.PdfFileName.isEmpty())
        view();
    bringToFront();
}

void TTeX::FinalBuild(const BuildTarget& target) {
    const ActionScope action(*this);
    if (!HasBlank(target) && !RefusesDocument(target) &&
        answered(target, buildNeeds(target), [this, target] { FinalBuild(target); }))
        if (const auto run = FinalBuildRun(target); run && Runs)
            Runs->Run(target, *run, {});
    bringToFront();
}

int TTeX::buildNeeds(const BuildTarget& target) const {
    // Without its input nothing is built, and nothing is asked for it.
    return FileExists(ChangeFileExt(target.FileName, QStringLiteral(".tex"))) ? Association
                                                                              : DesktopOnly;
}
