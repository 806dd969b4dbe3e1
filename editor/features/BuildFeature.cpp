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
#include <QStatusBar>

BuildFeature::BuildFeature(WindowFrame& frame, const QAction& saveBeforeBuild,
                           ProjectOutline& project, DocumentFiles& files)
    : QObject(&frame.Window()), frame_(frame), saveBeforeBuild_(saveBeforeBuild), project_(project),
      files_(files), driver_(frame.Driver()) {
    QMainWindow& window = frame.Window();
    console_ = new ConsoleDock(&window);
    frame.AddDock(console_, Qt::BottomDockWidgetArea);
    sessions_ = new BuildSessions(&frame.Documents(), this);
    connect(sessions_, &BuildSessions::RunStarted, console_, &ConsoleDock::ShowRun);
    results_ = new BuildResultsDock(&window);
    results_->Follow(*sessions_);
    frame.AddDock(results_, Qt::BottomDockWidgetArea);
    window.splitDockWidget(console_, results_, Qt::Horizontal);
    console_->KeepWidth(window, *results_, frame.Settings());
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

    // The build menu: the four commands on the shown tab.
    using Menu = WindowFrame::MenuName;
    const auto command = [this](Command which) {
        return [this, which] { MenuRavoltDoClick(which); };
    };
    frame.Menus().AddCommand(Menu::Build, "MenuRavoltQuickView", QStringLiteral("&Quick view"),
                             QKeySequence(Qt::Key_F5), 10, command(Command::QuickView));
    frame.Menus().AddCommand(Menu::Build, "MenuRavoltCompileOnce", QStringLiteral("Compile Once"),
                             QKeySequence(Qt::Key_F6), 11, command(Command::CompileOnce));
    frame.Menus().AddCommand(Menu::Build, "MenuRavoltViewPDF", QStringLiteral("view PDF"),
                             QKeySequence(Qt::Key_F7), 12, command(Command::ViewPdf));
    frame.Menus().AddCommand(Menu::Build, "menuRavoltFin", QStringLiteral("Finalize"),
                             QKeySequence(Qt::Key_F8), 13, command(Command::Finalize));
    frame.Menus().AddSeparator(Menu::Build, "N5");
    // Not done by the builds yet.
    frame.Menus()
        .AddCommand(Menu::Build, "MenuRavoltFontcache", QStringLiteral("font caching"), {}, -1, {})
        ->setEnabled(false);

    // The driver's runs go to the sessions; what it has to say, to the results.
    driver_.Runs = sessions_;
    driver_.Console = console_;
    connect(&driver_, &TTeX::Note, results_, &BuildResultsDock::AddNote);
}

BuildFeature::~BuildFeature() {
    // The console's width as the user left it, for the next start.
    if (!console_->isHidden())
        console_->KeepWidthNow();
    // The driver outlives the window.
    if (driver_.Runs == sessions_)
        driver_.Runs = nullptr;
    if (driver_.Console == console_)
        driver_.Console = nullptr;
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
    // The main file as the document says it (what its first lines name), made the
    // document the commands act on.
    const DocumentContext::Step step = sessions_->Context().Take(
        frame_.Documents().InStep()
            ? BuildTarget::For(document->FileName(), document->ProjectMainFile())
            : BuildTarget());
    const BuildTarget& target = step.target;
    const int line = editor->CaretY();
    TTeX& driver = driver_;
    if (!step.pdfToShow.isEmpty()) {
        // The marker names a PDF: it is shown, and the command goes on with the
        // document before.
        BuildTarget shown = target;
        shown.PdfFileName = step.pdfToShow;
        driver.ToolAction(shown, 2);
    }
    switch (command) {
    case Command::QuickView:
        driver.BuildAndView(target, line, 0);
        break;
    case Command::CompileOnce:
        driver.Compile(target);
        break;
    case Command::ViewPdf:
        driver.ViewOutput(target, line, 0);
        break;
    case Command::Finalize:
        driver.FinalBuild(target);
        break;
    }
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
