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

// Looks for a quote, then for control characters, then for a leading dash, and tells only the
// first one found. A name such as -x.tex would reach a tool as an option, and a quote would end a
// quoted argument early.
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

// Asks the cheapest source first: the pane, then the configured viewer, and only then the
// desktop's association, for which a command has to run.
bool TTeX::ViewerReadsSyncTeX() {
    TTeXSystem system;
    ReadTeXSystem(system);
    if (PaneIsViewer(system))
        return true;
    const QString& viewer = system.userDefinedPDFViewer;
    if (viewer.toUpper().contains(u"SUMATRA") || SyncTeXViewerFor(viewer))
        return true;
    const QString association = CaptureOutput(QStringLiteral("associate .pdf"));
    // A configured viewer that matched nothing above still lets a SumatraPDF association count,
    // while the desktop's own SyncTeX viewers count only when no viewer is configured.
    return association.toUpper().contains(u"SUMATRA") ||
           (viewer.isEmpty() && SyncTeXViewerFor(association));
}

std::optional<ProgramStart> TTeX::CompileRun(const BuildTarget& target) {
    // One scope spans the read below and the one inside ViewerReadsSyncTeX, so both work from the
    // same settings.
    const ActionScope action(*this);
    if (!hasInput(target, QStringLiteral("tex")))
        return std::nullopt;
    TTeXSystem system;
    ReadTeXSystem(system);
    EngineRun run;
    run.isTeXLive = system.IsTeXLive;
    // Without TeX Live the viewer is not asked about at all, which also spares the association
    // command.
    run.syncTeX = system.IsTeXLive && ViewerReadsSyncTeX();
    run.input = target.BaseName + QStringLiteral(".tex");
    const ToolCommand command = XeLaTeXCommand(run);
    // toolStart puts the program and a blank in front again, so both are cut off here: "xelatex
    // a.tex" loses 8 characters and leaves "a.tex". The argument list is set afterwards, as
    // toolStart does not fill it.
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

void TTeX::Compile() {
    const ActionScope action(*this);
    if (RefusesDocument(Current())) {
        bringToFront();
        return;
    }
    if (const auto run = CompileRun(Current())) {
        if (WaitForTools)
            RunProgramAndWait(*run);
        else
            StartProgram(*run);
    }
    bringToFront();
}

void TTeX::BuildAndView(int line, int column) {
    // Without the forced wait Compile would start xelatex and return at once, and ViewOutput would
    // find the old PDF or none. The destructor clears the flag on the early return as well.
    struct ForcedWait {
        bool& flag;
        explicit ForcedWait(bool& f) : flag(f) { flag = true; }
        ~ForcedWait() { flag = false; }
    } forcedWait(WaitForTools);
    const ActionScope action(*this);
    // Closing and viewing share this one copy, so both concern the document that was current at
    // the start.
    const BuildTarget target = Current();
    // Checked here although Compile checks too: Compile returns nothing, so the view would
    // otherwise go ahead after a refusal.
    if (RefusesDocument(target))
        return;
    ClosePdfBeforeBuild(target);
    Compile();
    ViewOutput(target, line, column);
    bringToFront();
}

void TTeX::FinalBuild() {
    const BuildTarget target = Current();
    // The tests run in this order and stop at the first refusal, so the user sees one warning and
    // not several.
    if (const auto run = HasBlank(target)          ? std::nullopt
                         : RefusesDocument(target) ? std::nullopt
                                                   : FinalBuildRun(target)) {
        if (WaitForTools)
            RunProgramAndWait(*run);
        else
            StartProgram(*run);
    }
    bringToFront();
}
