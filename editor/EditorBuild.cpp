// The build menu: Quick view, Compile Once, view PDF and Finalize on the active tab.
#include "BuildResultsDock.h"
#include "BuildSession.h"
#include "Document.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"

#include <QAction>

namespace {

// The driver's programs go through the session while a command runs.
class ConsoleThrough {
public:
    ConsoleThrough(TTeX& driver, ConsoleHost* host) : driver_(driver), before_(driver.Console) {
        driver_.Console = host;
    }
    ~ConsoleThrough() { driver_.Console = before_; }
    ConsoleThrough(const ConsoleThrough&) = delete;
    ConsoleThrough& operator=(const ConsoleThrough&) = delete;

private:
    TTeX& driver_;
    ConsoleHost* before_;
};

} // namespace

void TEditor_F::MenuRavoltDoClick(QAction* Sender) {
    if (CurrentEditor()->Modified()) {
        MessageBoxes::Warning(QStringLiteral("Save file before compiling"));
        return;
    }
    driver_->SetCurrentFile(CurrentFileName());
    const int line = CurrentEditor()->CaretY();
    BuildSession* session = BuildSession::Of(CurrentDocument(), Console);
    BuildResults_->Follow(session);
    if (Sender != Action(QStringLiteral("MenuRavoltViewPDF"))) {
        // One run of a compile target at a time: a run of it still going (in this
        // tab or another one naming the same main file) is ended first.
        for (Document* document : Documents().All())
            if (auto* other = document->findChild<BuildSession*>();
                other && other != session && other->LogFile() == session->LogFile())
                other->EndRun();
        session->Expect(driver_->WorkDir, driver_->BaseName);
    }
    const ConsoleThrough through(*driver_, session);
    const struct Done {
        BuildSession* session;
        ~Done() { session->StopExpecting(); }
    } done{session};
    if (Sender == Action(QStringLiteral("MenuRavoltQuickView")))
        driver_->BuildAndView(line, 0);
    else if (Sender == Action(QStringLiteral("MenuRavoltCompileOnce")))
        driver_->Compile();
    else if (Sender == Action(QStringLiteral("MenuRavoltViewPDF")))
        driver_->ViewOutput(line, 0);
    else if (Sender == Action(QStringLiteral("menuRavoltFin")))
        driver_->FinalBuild();
}
