// The driver's viewer control: showing the PDF and getting the viewer out of the way.
#include "CommandLine.h"
#include "DdeClient.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "PdfViewer.h"
#include "ProcessList.h"
#include "Registry.h"
#include "TTeX_U.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

const QString Sumatra = QStringLiteral("SUMATRA");

// The registry value "Install_Dir" of SumatraPDF.
QString sumatraInstallFolder() {
    return ReadMachineRegistryText(QStringLiteral("\\Software\\SumatraPDF"),
                                   QStringLiteral("Install_Dir"));
}

} // namespace

void TTeX::ViewOutput(const BuildTarget& target, int line, int column) {
    const ActionScope action(*this);
    if (!answered(target, DesktopOnly,
                  [this, target, line, column] { ViewOutput(target, line, column); }))
        return;
    TTeXSystem system;
    ReadTeXSystem(system);
    if (system.userDefinedPDFViewer.toUpper().contains(Sumatra)) {
        SumatraForwardSearch(target, line, column);
    } else if (PaneIsViewer(system)) {
        if (!refusesDocument(target, target.PdfFileName))
            showInPane(target, line, column);
        bringToFront();
    } else if (const auto viewer = syncTeXViewer(system)) {
        if (!refusesDocument(target, target.PdfFileName))
            showInViewer(target, *viewer, line, column);
        bringToFront();
    } else {
        ToolAction(target, 2);
    }
}

bool TTeX::PaneIsViewer(const TTeXSystem& system) const {
    if (!HasPane)
        return false;
    const QString& viewer = system.userDefinedPDFViewer;
    if (!viewer.isEmpty())
        return viewer.compare(PaneViewerName, Qt::CaseInsensitive) == 0;
    return !system.PaneSwitchedOff && !SyncTeXViewerFor(answers_->DesktopPdfViewer());
}

void TTeX::showInPane(const BuildTarget& target, int line, int column) {
    if (!FileExists(target.PdfFileName)) {
        MessageBoxes::Warning(target.PdfFileName + QStringLiteral(" 파일이 없습니다."));
        return;
    }
    QString source = target.EditedFileName;
    emit ShowInPane(target.PdfFileName, source.remove(u'"'), line, column);
}

std::unique_ptr<PdfViewer> TTeX::syncTeXViewer(const TTeXSystem& system) const {
    const QString& viewer = system.userDefinedPDFViewer;
    if (!viewer.isEmpty())
        return SyncTeXViewerFor(viewer);
    return SyncTeXViewerFor(answers_->DesktopPdfViewer());
}

void TTeX::showInViewer(const BuildTarget& target, PdfViewer& viewer, int line, int column) {
    if (!FileExists(target.PdfFileName)) {
        MessageBoxes::Warning(target.PdfFileName + QStringLiteral(" 파일이 없습니다."));
        return;
    }
    PdfViewRequest request;
    request.pdf = target.PdfFileName;
    if (line > 0 && !target.EditedFileName.isEmpty()) {
        // The source named as SumatraPDF is told it: relative to the PDF's folder.
        request.source =
            ForwardSearchSourceName(target.EditedFileName, target.PdfFileName).remove(u'"');
        request.line = line;
        request.column = column;
    }
    request.editorProgram = ProgramFile;
    request.environment = ToolEnvironment();
    if (!viewer.Show(request))
        MessageBoxes::Warning(PdfViewers::CannotStart(viewer.Name()));
}

void TTeX::ToolAction(const BuildTarget& target, int action) {
    const ActionScope scope(*this);
    if (!answered(target, action == 3 ? PdfProgram : DesktopOnly,
                  [this, target, action] { ToolAction(target, action); }))
        return;
    const QString& pdf = target.PdfFileName;
    if (action == 2 && !refusesDocument(target, pdf)) {
        TTeXSystem system;
        ReadTeXSystem(system);
        const QString& viewer = system.userDefinedPDFViewer;
        if (PaneIsViewer(system))
            showInPane(target, 0, 0);
        else if (viewer.contains(u'"'))
            // A quote would end the program's name on the command line: another
            // program would start.
            MessageBoxes::Warning(
                QStringLiteral("The PDF viewer %1 cannot be started: its name holds a double "
                               "quote. Choose another in Preferences.")
                    .arg(viewer));
        else if (const auto syncTeX = syncTeXViewer(system))
            showInViewer(target, *syncTeX, 0, 0);
        else if (viewer.isEmpty())
            RunTool(target, QStringLiteral("pdf"), QStringLiteral("pdfopen"),
                    QStringLiteral("--file ") + QuotePath(pdf), false, false);
        else if (IsFoxitLike(viewer))
            RunTool(target, QStringLiteral("pdf"), QuotePath(viewer),
                    QStringLiteral(" -NoRegister ") + QuotePath(pdf), false, true);
        else
            RunTool(target, QStringLiteral("pdf"), QuotePath(viewer), QuotePath(pdf), false, true);
    } else if (action == 3 && FileExists(pdf)) {
        TTeXSystem system;
        ReadTeXSystem(system);
        const QString& viewer = system.userDefinedPDFViewer;
        if (PaneIsViewer(system)) {
            // Nothing outside holds the file: the pane has its own copy.
        } else if (viewer.isEmpty()) {
            ClosePdfInAdobe(pdf);
        } else if (viewer == u"Ravolt") {
            // The sibling front end's own viewer keeps the file open harmlessly.
        } else if (IsFoxitLike(viewer) || IsFoxitLike(FindAssociatedProgram(pdf))) {
            EndProcessesByName(QStringLiteral("pdfplus"));
            EndProcessesByName(QStringLiteral("foxit"));
        } else {
            ClosePdfInAdobe(pdf);
        }
    }
    bringToFront();
}

void TTeX::ClosePdfInAdobe(const QString& pdf) {
    if (!FileExists(pdf))
        return;
    // No viewer on Linux serves this service and none keeps the PDF from being
    // rewritten: the commands go only to a server that already answers, and nothing
    // is started for it.
    DdeClientConv conversation;
    if (!conversation.SetLink(QStringLiteral("Acroview"), QStringLiteral("Control")))
        return;
    conversation.OpenLink();
    conversation.ExecuteMacro(AdobeCloseCommand(pdf).toUtf8(), true);
    conversation.CloseLink();
}

void TTeX::EndProcessesByName(const QString& name) {
    const QString wanted = name.toLower();
    for (const RunningProcess& process : RunningProcesses()) {
        // The program never ends itself.
        if (process.pid == QCoreApplication::applicationPid() ||
            !process.executableName.toLower().contains(wanted))
            continue;
        if (!EndProcess(process.pid))
            MessageBoxes::Warning(QStringLiteral("요청하신 실행프로그램 닫기를 할 수 없습니다."));
    }
}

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

void TTeX::SumatraForwardSearch(const BuildTarget& target, int line, int column) {
    const QString command = ForwardSearchCommand(
        target.PdfFileName, ForwardSearchSourceName(target.EditedFileName, target.PdfFileName),
        line, column);
    // The editor the viewer's inverse search starts: TEXEDIT's, else this program as
    // every viewer starts it for an inverse search, which hands the place to its
    // running window.
    QString editor = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TEXEDIT"));
    if (editor.isEmpty() && !ProgramFile.isEmpty())
        editor = u'"' + QDir::toNativeSeparators(ProgramFile) + QStringLiteral("\" ") +
                 CommandLine::InverseSearchOption + QStringLiteral(" \"%s\" -L%d");
    const QString options = InverseSearchOptions(editor);
    DdeClientConv conversation;
    // Quoted, so that a viewer in a folder with a blank starts as one program.
    conversation.ServiceApplication = QuotePath(FindSumatra()) + options;
    if (!conversation.SetLink(QStringLiteral("SUMATRA"), QStringLiteral("control"))) {
        MessageBoxes::Error(QStringLiteral("Cannot connect to sumatraPDF"));
        return;
    }
    conversation.OpenLink();
    conversation.ExecuteMacro(command.toUtf8(), true);
    conversation.CloseLink();
}
