// The build menu: Quick view, Compile Once, view PDF and Finalize on the active tab.
// A command takes its document as a value when it is chosen and hands the run to the
// session of the document's main file; what follows the run (Quick view's viewing)
// continues when it ends. Nothing here waits.
#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "BuildSessions.h"
#include "BuildTarget.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "Editor_U.h"
#include "LivePreview.h"
#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"

#include <QAction>
#include <QPointer>

void TEditor_F::MenuRavoltDoClick(QAction* Sender) {
    // In live preview the PDF to view is the live one, unsaved text and all.
    if (Sender == items_.viewPdf && Live_ && CurrentDocument() &&
        Live_->ShowPlace(*CurrentDocument(), CurrentEditor()->CaretY(), CurrentEditor()->CaretX()))
        return;
    if (SaveBeforeBuild()) {
        if (!SaveProjectForBuild())
            return;
    } else if (CurrentEditor()->Modified()) {
        MessageBoxes::Warning(QStringLiteral("Save file before compiling"));
        return;
    }
    const BuildTarget target = BuildTarget::For(CurrentFileName());
    const int line = CurrentEditor()->CaretY();
    TTeX& driver = *driver_;
    if (!target.PdfToShow.isEmpty()) {
        // The marker names a PDF: every command shows it.
        BuildTarget shown = driver.Current();
        shown.PdfFileName = target.PdfToShow;
        driver.ToolAction(shown, 2);
        return;
    }
    if (Sender == items_.viewPdf) {
        driver.ViewOutput(target, line, 0);
        return;
    }
    const bool quickView = Sender == items_.quickView;
    const bool final = Sender == items_.finalize;
    if ((final && driver.HasBlank(target)) || driver.RefusesDocument(target)) {
        emit driver.BringToFront();
        return;
    }
    if (quickView)
        driver.ClosePdfBeforeBuild(target);
    const std::optional<ProgramStart> run =
        final ? driver.FinalBuildRun(target) : driver.CompileRun(target);
    // The driver outlives the window; the view follows only while the window lives.
    const QPointer<TEditor_F> window(this);
    const auto view = [window, &driver, target, line] {
        if (window)
            driver.ViewOutput(target, line, 0);
    };
    if (!run) {
        // Quick view shows the PDF there is, also when nothing was built.
        if (quickView && target.IsDocument())
            view();
        emit driver.BringToFront();
        return;
    }
    BuildSession* session = sessions_->For(target.FileName);
    BuildResults_->Follow(session);
    session->Start(*run, quickView ? std::function<void()>(view) : std::function<void()>());
    emit driver.BringToFront();
}

bool TEditor_F::SaveProjectForBuild() {
    Document* current = CurrentDocument();
    // An untitled text is given a name first; a cancelled dialog builds nothing.
    if (current->Modified() && !current->HasFileName())
        return SaveCurrentFile(true);
    // Every changed tab of the project, the one shown included: the build reads the
    // files the main file reads, and those that name it as their main file.
    const QString main = current->ProjectMainFile();
    if (Project_->Busy() || Project_->MainFile() != main)
        Project_->Rebuild();
    const QStringList read = Project_->Files();
    for (Document* document : Documents().All()) {
        if (!document->Modified() || !document->HasFileName())
            continue;
        if (document != current && document->ProjectMainFile() != main &&
            !read.contains(document->FileName()))
            continue;
        if (!files_->SaveInItsEncoding(*document))
            return false;
    }
    return true;
}
