// The build menu: Quick view, Compile Once, view PDF and Finalize on the active tab.
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "TSynEdit.h"
#include "TTeX_U.h"

#include <QAction>

void TEditor_F::MenuRavoltDoClick(QAction* Sender) {
    if (CurrentEditor()->Modified()) {
        MessageBoxes::Warning(QStringLiteral("Save file before compiling"));
        return;
    }
    driver_->SetCurrentFile(CurrentFileName());
    const int line = CurrentEditor()->CaretY();
    if (Sender == Action(QStringLiteral("MenuRavoltQuickView")))
        driver_->BuildAndView(line, 0);
    else if (Sender == Action(QStringLiteral("MenuRavoltCompileOnce")))
        driver_->Compile();
    else if (Sender == Action(QStringLiteral("MenuRavoltViewPDF")))
        driver_->ViewOutput(line, 0);
    else if (Sender == Action(QStringLiteral("menuRavoltFin")))
        driver_->FinalBuild();
}
