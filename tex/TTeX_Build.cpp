// The driver's builds: compiling with XeLaTeX, Quick view and the final build.
#include "MessageBoxes.h"
#include "PathText.h"
#include "PdfViewer.h"
#include "TTeX_U.h"
#include "ToolCommands.h"

#include <QFileInfo>

#include <algorithm>

bool TTeX::refusesDocument(const QString& path) {
    QString reason;
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (path.contains(u'"'))
        reason = QStringLiteral("its path holds a double quote");
    else if (std::any_of(path.begin(), path.end(), isControl))
        reason = QStringLiteral("its path holds a control character (a tab or a line break)");
    else if (BaseName.startsWith(u'-') || QFileInfo(path).fileName().startsWith(u'-'))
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
    const QString association = CaptureOutput(QStringLiteral("associate .pdf"));
    return association.toUpper().contains(u"SUMATRA") ||
           (viewer.isEmpty() && SyncTeXViewerFor(association));
}

void TTeX::Compile() {
    const ActionScope action(*this);
    if (refusesDocument(FileName)) {
        bringToFront();
        return;
    }
    TTeXSystem system;
    ReadTeXSystem(system);
    const QString options =
        EngineOptions(system.IsTeXLive, system.IsTeXLive && ViewerReadsSyncTeX());
    RunToolShown(QStringLiteral("tex"), QStringLiteral("xelatex"),
                 options + QuotePath(BaseName + QStringLiteral(".tex")), false);
    bringToFront();
}

void TTeX::BuildAndView(int line, int column) {
    struct ForcedWait {
        bool& flag;
        explicit ForcedWait(bool& f) : flag(f) { flag = true; }
        ~ForcedWait() { flag = false; }
    } forcedWait(WaitForTools);
    const ActionScope action(*this);
    if (refusesDocument(FileName))
        return;
    TTeXSystem system;
    ReadTeXSystem(system);
    if (system.PDFCloseWhenMakePDF)
        ToolAction(3);
    Compile();
    ViewOutput(line, column);
    bringToFront();
}

void TTeX::FinalBuild() {
    // A tab splits a command line as a blank does.
    if (BaseName.contains(u' ') || BaseName.contains(u'\t')) {
        MessageBoxes::Warning(QStringLiteral("입력하신 파일 이름중에 빈 칸이 있습니다.\r\n"
                                             "최종컴파일(veskltxmk)는 파일이름중에 빈 칸이 있으면 "
                                             "오동작을 하므로,\r\n"
                                             "이름을 바꿔주시길 바랍니다."));
    } else if (!refusesDocument(FileName)) {
        // Forward and inverse search keep working after the final build; the pane
        // reads the result by itself, so latexmk shows it only in another viewer.
        const ActionScope action(*this);
        TTeXSystem system;
        ReadTeXSystem(system);
        const bool syncTeX = system.IsTeXLive && ViewerReadsSyncTeX();
        RunToolShown(QStringLiteral("tex"), QStringLiteral("veskltxmk"),
                     FinalBuildArguments(BaseName, syncTeX, !PaneIsViewer(system)), false);
    }
    bringToFront();
}
