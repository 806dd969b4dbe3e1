// The build-results panel beside the console: entries that lead to their line, error
// marks in the editors, and the build's outcome in the status bar.
#include "BuildMarkers.h"
#include "BuildResultsDock.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "Editor_U.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

// The console dock must exist before this runs, because the panel takes its place by splitting the
// console's area. The connections then carry a build through its stages: the start resets label
// and marks, each new list of entries sets the marks again, and the end puts its text over
// "Building...".
void TEditor_F::CreateBuildResults() {
    BuildResults_ = new BuildResultsDock(this);
    addDockWidget(Qt::BottomDockWidgetArea, BuildResults_);
    splitDockWidget(Console, BuildResults_, Qt::Horizontal);
    buildSummary_ = new QLabel(statusBar());
    buildSummary_->setObjectName(QStringLiteral("buildSummary"));
    statusBar()->addPermanentWidget(buildSummary_);

    connect(BuildResults_, &BuildResultsDock::RunStarting, this, [this] {
        buildSummary_->setText(QStringLiteral("Building..."));
        BuildMarkers::MarkErrors(Documents(), {});
    });
    connect(BuildResults_, &BuildResultsDock::ResultsChanged, this,
            [this](const QList<TeXLog::Entry>& entries) {
                BuildMarkers::MarkErrors(Documents(), entries);
            });
    connect(BuildResults_, &BuildResultsDock::RunEnded, buildSummary_, &QLabel::setText);
    // An error during the run brings the console up even if the user had hidden it.
    connect(BuildResults_, &BuildResultsDock::ErrorWhileRunning, Console, &QWidget::show);
    connect(BuildResults_, &BuildResultsDock::EntryActivated, this,
            [this](const QString& file, int line) {
                Guarded([&] {
                    // ShowFile gives null when the file is in no tab and not on disk, or when
                    // saving the replaced tab was declined; the focus then stays where it is.
                    if (Document* shown = ShowFile(file, TabChoice::Purpose::Navigation, line))
                        shown->Editor()->setFocus();
                });
            });
}

// The label itself holds the outcome, so this is empty until a first run starts.
QString TEditor_F::BuildSummary() const {
    return buildSummary_->text();
}
