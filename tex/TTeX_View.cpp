// The driver's viewer control: showing the PDF and getting the viewer out of the way.
#include "DdeClient.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "PdfViewer.h"
#include "ProcessList.h"
#include "TTeX_U.h"
#include "ToolCommands.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

// Kept in upper case because ViewOutput upper-cases the viewer setting before it looks for this
// text.
const QString Sumatra = QStringLiteral("SUMATRA");

// The registry value "Install_Dir" of SumatraPDF: Linux has no registry.
QString sumatraInstallFolder() {
    // The empty result makes FindSumatra leave its candidate empty instead of building
    // "/sumatrapdf.exe" at the file system's root.
    return {};
}

} // namespace

// Picks one way to show the PDF, in a fixed order: a setting containing "sumatra" in any case,
// then the pane, then a viewer that takes SyncTeX positions, then ToolAction. The first three pass
// line and column on; the last drops them.
void TTeX::ViewOutput(int line, int column) {
    const ActionScope action(*this);
    TTeXSystem system;
    ReadTeXSystem(system);
    if (system.userDefinedPDFViewer.toUpper().contains(Sumatra)) {
        SumatraForwardSearch(line, column);
    } else if (PaneIsViewer(system)) {
        if (!refusesDocument(PdfFileName))
            showInPane(line, column);
        // Runs even when the document was refused, so the window comes forward in either case.
        bringToFront();
    } else if (const auto viewer = syncTeXViewer(system)) {
        if (!refusesDocument(PdfFileName))
            showInViewer(*viewer, line, column);
        bringToFront();
    } else {
        // ToolAction reads the settings and tests pane and SyncTeX viewer again because it can
        // also be called on its own. It calls bringToFront itself.
        ToolAction(2);
    }
}

// ShowInPane has to be set, otherwise the pane is never chosen. A configured viewer then decides
// by its name alone, whatever its case.
bool TTeX::PaneIsViewer(const TTeXSystem& system) const {
    if (!ShowInPane)
        return false;
    const QString& viewer = system.userDefinedPDFViewer;
    if (!viewer.isEmpty())
        return viewer.compare(PaneViewerName, Qt::CaseInsensitive) == 0;
    // With nothing configured, a SyncTeX viewer of the desktop goes before the pane.
    return !DesktopSyncTeXViewer();
}

void TTeX::showInPane(int line, int column) {
    if (!FileExists(PdfFileName)) {
        MessageBoxes::Warning(PdfFileName + QStringLiteral(" 파일이 없습니다."));
        return;
    }
    // A copy, since remove() works in place and EditedFileName has to keep its quotes.
    QString source = EditedFileName;
    ShowInPane(PdfFileName, source.remove(u'"'), line, column);
}

// The caller owns the viewer. A null result sends ViewOutput and ToolAction on to their next
// choice.
std::unique_ptr<PdfViewer> TTeX::syncTeXViewer(const TTeXSystem& system) const {
    const QString& viewer = system.userDefinedPDFViewer;
    if (!viewer.isEmpty())
        return SyncTeXViewerFor(viewer);
    return DesktopSyncTeXViewer();
}

void TTeX::showInViewer(PdfViewer& viewer, int line, int column) {
    if (!FileExists(PdfFileName)) {
        MessageBoxes::Warning(PdfFileName + QStringLiteral(" 파일이 없습니다."));
        return;
    }
    PdfViewRequest request;
    request.pdf = PdfFileName;
    // ToolAction passes 0 for line and column: source and position then keep their defaults and
    // the request only names the PDF to open.
    if (line > 0 && !EditedFileName.isEmpty()) {
        // The source named as SumatraPDF is told it: relative to the PDF's folder.
        request.source = ForwardSearchSourceName(EditedFileName, PdfFileName).remove(u'"');
        request.line = line;
        request.column = column;
    }
    request.editorProgram = ProgramFile;
    request.environment = ToolEnvironment();
    if (!viewer.Show(request))
        MessageBoxes::Warning(PdfViewers::CannotStart(viewer.Name()));
}

// Action 2 shows the PDF, action 3 makes an outside viewer let go of it. Any other number, a
// refused document or a missing file only brings the window to the front. ViewOutput calls this
// while its own ActionScope is open, so scopes have to nest.
void TTeX::ToolAction(int action) {
    const ActionScope scope(*this);
    if (action == 2 && !refusesDocument(PdfFileName)) {
        TTeXSystem system;
        ReadTeXSystem(system);
        const QString& viewer = system.userDefinedPDFViewer;
        if (PaneIsViewer(system))
            showInPane(0, 0);
        else if (const auto syncTeX = syncTeXViewer(system))
            showInViewer(*syncTeX, 0, 0);
        else if (viewer.isEmpty())
            RunTool(QStringLiteral("pdf"), QStringLiteral("pdfopen"),
                    QStringLiteral("--file ") + QuotePath(PdfFileName), false, false);
        else if (IsFoxitLike(viewer))
            RunToolShown(QStringLiteral("pdf"), QuotePath(viewer),
                         QStringLiteral(" -NoRegister ") + QuotePath(PdfFileName), false);
        else
            RunToolShown(QStringLiteral("pdf"), QuotePath(viewer), QuotePath(PdfFileName), false);
    } else if (action == 3 && FileExists(PdfFileName)) {
        TTeXSystem system;
        ReadTeXSystem(system);
        const QString& viewer = system.userDefinedPDFViewer;
        if (PaneIsViewer(system)) {
            // Nothing outside holds the file: the pane has its own copy.
        } else if (viewer.isEmpty()) {
            ClosePdfInAdobe();
        } else if (viewer == u"Ravolt") {
            // The sibling front end's own viewer keeps the file open harmlessly.
        } else if (IsFoxitLike(viewer) || IsFoxitLike(FindAssociatedProgram(PdfFileName))) {
            // Names are matched by any part, so "foxit" also ends a process called "foxitreader".
            EndProcessesByName(QStringLiteral("pdfplus"));
            EndProcessesByName(QStringLiteral("foxit"));
        } else {
            ClosePdfInAdobe();
        }
    }
    bringToFront();
}

void TTeX::ClosePdfInAdobe() {
    if (!FileExists(PdfFileName))
        return;
    // No viewer on Linux serves this service and none keeps the PDF from being
    // rewritten: the commands go only to a server that already answers, and nothing
    // is started for it.
    DdeClientConv conversation;
    // ServiceApplication stays unset here, unlike in SumatraForwardSearch, so there is no program
    // to start when the link fails.
    if (!conversation.SetLink(QStringLiteral("Acroview"), QStringLiteral("Control")))
        return;
    conversation.OpenLink();
    conversation.ExecuteMacro(AdobeCloseCommand(PdfFileName).toUtf8(), true);
    conversation.CloseLink();
}

// Ends each process whose name contains the given text, ignoring case. A failure is reported for
// that process and the loop goes on with the next.
void TTeX::EndProcessesByName(const QString& name) {
    const QString wanted = name.toLower();
    for (const RunningProcess& process : RunningProcesses()) {
        // The program never ends itself.
        if (process.pid == getpid() || !process.executableName.toLower().contains(wanted))
            continue;
        if (!EndProcess(process.pid))
            MessageBoxes::Warning(QStringLiteral("요청하신 실행프로그램 닫기를 할 수 없습니다."));
    }
}

// Tries the install folder, then the configured viewer if it exists as a file, and last the bare
// program name, so the result is never empty.
QString TTeX::FindSumatra() {
    const QString folder = sumatraInstallFolder();
    const QString candidate =
        folder.isEmpty() ? QString() : ExpandFileName(folder + QStringLiteral("/sumatrapdf.exe"));
    if (FileExists(candidate))
        return candidate;
    TTeXSystem system;
    ReadTeXSystem(system);
    if (FileExists(system.userDefinedPDFViewer))
        return system.userDefinedPDFViewer;
    return QStringLiteral("sumatrapdf.exe");
}

void TTeX::SumatraForwardSearch(int line, int column) {
    const QString command = ForwardSearchCommand(
        PdfFileName, ForwardSearchSourceName(EditedFileName, PdfFileName), line, column);
    // TEXEDIT is read from this process's own environment, not from ToolEnvironment(). When it is
    // unset, InverseSearchOptions gets an empty string.
    const QString options = InverseSearchOptions(
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("TEXEDIT")));
    DdeClientConv conversation;
    // Quoted, so that a viewer in a folder with a blank starts as one program.
    conversation.ServiceApplication = QuotePath(FindSumatra()) + options;
    if (!conversation.SetLink(QStringLiteral("SUMATRA"), QStringLiteral("control"))) {
        MessageBoxes::Error(QStringLiteral("Cannot connect to sumatraPDF"));
        return;
    }
    // The macro has to go between OpenLink and CloseLink, and only after SetLink has succeeded.
    conversation.OpenLink();
    conversation.ExecuteMacro(command.toUtf8(), true);
    conversation.CloseLink();
}
