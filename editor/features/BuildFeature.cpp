#include "BuildFeature.h"

#include "BuildMarkers.h"
#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "BuildSessions.h"
#include "BuildTarget.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "FrameCommands.h"
#include "MessageBoxes.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "WindowFrame.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

BuildFeature::BuildFeature(WindowFrame& frame, const QAction& saveBeforeBuild,
                           ProjectOutline& project, DocumentFiles& files)
    : QObject(&frame.Window()), frame_(frame), saveBeforeBuild_(saveBeforeBuild), project_(project),
      files_(files) {
    QMainWindow& window = frame.Window();
    console_ = new ConsoleDock(&window);
    frame.AddDock(console_, Qt::BottomDockWidgetArea);
    sessions_ = new BuildSessions(console_, frame.Documents(), this);
    results_ = new BuildResultsDock(&window);
    frame.AddDock(results_, Qt::BottomDockWidgetArea);
    window.splitDockWidget(console_, results_, Qt::Horizontal);
    summary_ = new QLabel(window.statusBar());
    summary_->setObjectName(QStringLiteral("buildSummary"));
    window.statusBar()->addPermanentWidget(summary_);

    marks_ = new BuildErrorMarks(frame.Documents(), this);
    connect(results_, &BuildResultsDock::RunStarting, this, [this] {
        summary_->setText(QStringLiteral("Building..."));
        marks_->MarkErrors({});
    });
    connect(results_, &BuildResultsDock::ResultsChanged, marks_, &BuildErrorMarks::MarkErrors);
    connect(results_, &BuildResultsDock::RunEnded, summary_, &QLabel::setText);
    connect(results_, &BuildResultsDock::ErrorWhileRunning, console_, &QWidget::show);
    connect(results_, &BuildResultsDock::EntryActivated, this,
            [this](const QString& file, int line) { frame_.ShowAndFocus(file, line); });
}

QString BuildFeature::Summary() const {
    return summary_->text();
}

void BuildFeature::MenuRavoltDoClick(Command command) {
    Document* document = frame_.CurrentDocument();
    TSynEdit* editor = document->Editor();
    // In live preview the PDF to view is the live one, unsaved text and all.
    if (command == Command::ViewPdf && livePlace_ &&
        livePlace_(*document, editor->CaretY(), editor->CaretX()))
        return;
    if (saveBeforeBuild_.isChecked()) {
        if (!SaveProjectForBuild())
            return;
    } else if (editor->Modified()) {
        MessageBoxes::Warning(QStringLiteral("Save file before compiling"));
        return;
    }
    // The main file as the document says it: what its first lines name.
    const BuildTarget target =
        frame_.Documents().InStep()
            ? BuildTarget::For(document->FileName(), document->ProjectMainFile())
            : BuildTarget();
    const int line = editor->CaretY();
    TTeX& driver = frame_.Driver();
    if (!target.PdfToShow.isEmpty()) {
        // The marker names a PDF: every command shows it.
        BuildTarget shown = driver.Current();
        shown.PdfFileName = target.PdfToShow;
        driver.ToolAction(shown, 2);
        return;
    }
    if (command == Command::ViewPdf) {
        driver.ViewOutput(target, line, 0);
        return;
    }
    const bool quickView = command == Command::QuickView;
    const bool final = command == Command::Finalize;
    if ((final && driver.HasBlank(target)) || driver.RefusesDocument(target)) {
        emit driver.BringToFront();
        return;
    }
    if (quickView)
        driver.ClosePdfBeforeBuild(target);
    const std::optional<ProgramStart> run =
        final ? driver.FinalBuildRun(target) : driver.CompileRun(target);
    // The driver outlives the window; the view follows only while the window lives.
    const QPointer<BuildFeature> alive(this);
    const auto view = [alive, &driver, target, line] {
        if (alive)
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
    results_->Follow(session);
    session->Start(*run, quickView ? std::function<void()>(view) : std::function<void()>());
    emit driver.BringToFront();
}

bool BuildFeature::SaveProjectForBuild() {
    Document* current = frame_.CurrentDocument();
    // An untitled text is given a name first; a cancelled dialog builds nothing.
    if (current->Modified() && !current->HasFileName())
        return files_.SaveWithDialog(*current, true);
    // Every changed tab of the project, the one shown included: the build reads the
    // files the main file reads, and those that name it as their main file.
    const QString main = current->ProjectMainFile();
    if (project_.Busy() || project_.MainFile() != main)
        project_.Rebuild();
    const QStringList read = project_.Files();
    for (Document* document : frame_.Documents().All()) {
        if (!document->Modified() || !document->HasFileName())
            continue;
        if (document != current && document->ProjectMainFile() != main &&
            !read.contains(document->FileName()))
            continue;
        if (!files_.SaveInItsEncoding(*document))
            return false;
    }
    return true;
}
