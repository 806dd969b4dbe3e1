/*
 * Sets up the driver and holds back commands until the answers they read are in. A command calls
 * answered() inside its own action and goes on only when that returns true. On false it must
 * return, since its retry later runs the whole command again.
 */
#include "TTeX_U.h"

#include "PathText.h"
#include "PdfViewer.h"
#include "ProgramIdentity.h"
#include "ToolCommands.h"

#include <QFileInfo>

TTeX::TTeX()
    : ProgramFile(ProgramIdentity::ExecutablePath()), settings_([this] { return IniFileName(); }),
      answers_(new DesktopAnswers(this)) {
    DistFolder = QFileInfo(ProgramFile).absolutePath() + QStringLiteral("/dist");
    // With the folder missing the name is emptied, and ToolEnvironment then leaves PATH and
    // TEXINPUTS as they are.
    if (!QFileInfo(DistFolder).isDir())
        DistFolder.clear();
    connect(answers_, &DesktopAnswers::FontsIn, this, [this] {
        // A program that cannot be started is said now, once for each question.
        const QString path = TrimBlanks(OutputOf(answers_->FontConfigPath()));
        const QString file = TrimBlanks(OutputOf(answers_->FontConfigFile()));
        FontsConfPath = path + u'/' + file;
    });
}

void TTeX::AskAgain() {
    asked_ = true;
    answers_->Ask(ToolEnvironment());
}

bool TTeX::answered(const BuildTarget& target, int needs, std::function<void()> retry) {
    if (!asked_)
        AskAgain();
    // Which viewer the pane stands for needs the desktop's PDF program first.
    if (answers_->Ready()) {
        TTeXSystem system;
        ReadTeXSystem(system);
        const QString& viewer = system.userDefinedPDFViewer;
        const bool pane = PaneIsViewer(system);
        // An empty viewer passes these tests too, since ViewerReadsSyncTeX then also goes by the
        // association.
        if ((needs & Association) && system.IsTeXLive && !pane &&
            !viewer.toUpper().contains(u"SUMATRA") && !SyncTeXViewerFor(viewer))
            answers_->AskAssociation();
        // Matches the branch of ToolAction's closing that calls FindAssociatedProgram; the viewers
        // excluded here are settled there without it.
        if ((needs & PdfProgram) && !pane && !viewer.isEmpty() && viewer != u"Ravolt" &&
            !IsFoxitLike(viewer) && FileExists(target.PdfFileName))
            answers_->AskProgramFor(target.PdfFileName);
    }
    // Checked again because the questions just asked may still be open.
    if (answers_->Ready())
        return true;
    answers_->WhenReady(this, std::move(retry));
    return false;
}
