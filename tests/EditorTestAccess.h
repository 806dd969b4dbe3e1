#pragma once

#include "BuildFeature.h"
#include "Editor_U.h"
#include "FindCommands.h"
#include "PdfBeside.h"
#include "ProjectFeature.h"
#include "SpellingFeature.h"

#include <QAction>
#include <QMenuBar>

// What tests and benchmarks look at inside the window: its parts and the state of its
// commands, which the window's public face does not offer. Peek(window).Pdf() ...
struct EditorTestAccess {
    TEditor_F& w;

    // A menu item or tool-bar command by its component name ("menuOpen", ...).
    QAction* Action(const QString& name) const { return w.menuBar()->findChild<QAction*>(name); }
    TTeX& Driver() const { return w.Driver(); }
    BuildResultsDock* BuildResults() const { return w.builds_->Results(); }
    BuildErrorMarks* Marks() const { return w.builds_->Marks(); }
    BuildSessions& Sessions() const { return w.builds_->Sessions(); }
    QString BuildSummary() const { return w.builds_->Summary(); }
    ConsoleDock* ConsolePages() const { return w.builds_->Console(); }
    PdfPane* Pdf() const { return w.pdf_->Pane(); }
    LivePreview* Live() const { return w.pdf_->Live(); }
    ProjectOutline* Project() const { return &w.project_->Project(); }
    OutlineDock* Outline() const { return w.project_->Outline(); }
    TeXCompletion* Completion() const { return w.project_->Completion(); }
    RecoveryKeeper* Recovery() const { return w.recovery_; }
    RecentFiles* Recent() const { return w.recentFiles_; }
    QLabel* StatusPanel(int index) const { return w.statusPanels_[index]; }
    QToolBar* ToolBar() const { return w.ToolBarMain; }
    bool OpenFilesInNewTabs() const { return w.switches_.openInNewTabs->isChecked(); }
    bool SaveBeforeBuild() const { return w.switches_.saveBeforeBuild->isChecked(); }
    bool SaveWithoutAsking() const { return w.switches_.saveWithoutAsking->isChecked(); }

    void MenuSpeller(QAction* item) const { w.spelling_->MenuSpeller(item); }
    void PopupMenuOnEditPopup() const { w.spelling_->PopupMenuOnEditPopup(); }
    void SuggestionItemClick(QAction* item) const { w.spelling_->SuggestionItemClick(item); }
    TSynSpellCheck*& SpellerkoKR() const { return w.spelling_->SpellerkoKR(); }
    TSynSpellCheck*& SpellerenUS() const { return w.spelling_->SpellerenUS(); }
    QMenu* PopupMenuOnEdit() const { return w.spelling_->PopupMenuOnEdit(); }

    TFindDialog* FindDialog() const { return w.find_->FindDialog; }
    TFindDialog* ReplaceDialog() const { return w.find_->ReplaceDialog; }
    TFindDialog* RegExDialog() const { return w.find_->RegExDialog; }
    std::unique_ptr<SynEditSearch>& SynEditSearch_() const { return w.find_->SynEditSearch_; }
    std::unique_ptr<SynEditRegexSearch>& SynEditRegexSearch_() const {
        return w.find_->SynEditRegexSearch_;
    }
};

inline EditorTestAccess Peek(TEditor_F& window) {
    return {window};
}
inline EditorTestAccess Peek(const TEditor_F& window) {
    return {const_cast<TEditor_F&>(window)};
}
