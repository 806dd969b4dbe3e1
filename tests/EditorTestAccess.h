#pragma once

#include "BuildFeature.h"
#include "Editor_U.h"
#include "FindCommands.h"
#include "PdfBeside.h"
#include "ProjectFeature.h"
#include "SpellingFeature.h"

#include "BuildResultsDock.h"
#include "ConsoleDock.h"
#include "PdfPane.h"
#include "TFindDialog.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// What tests and benchmarks look at inside the window. Most of it is the window's object
// tree, found by the component names a user's tools see too (menus, docks, dialogs,
// panels); the rest are parts no widget shows (sessions, spellers, the project's
// outline), which only a befriended look reaches. Peek(window).Pdf() ...
struct EditorTestAccess {
    TEditor_F& w;

    template <typename Part> Part* named(const char* name) const {
        return w.findChild<Part*>(QString::fromLatin1(name));
    }

    // A menu item or tool-bar command by its component name ("menuOpen", ...).
    QAction* Action(const QString& name) const { return w.menuBar()->findChild<QAction*>(name); }
    TTeX& Driver() const { return w.Driver(); }
    BuildResultsDock* BuildResults() const { return named<BuildResultsDock>("BuildResultsDock"); }
    QString BuildSummary() const { return named<QLabel>("buildSummary")->text(); }
    ConsoleDock* ConsolePages() const { return named<ConsoleDock>("ConsoleDock"); }
    PdfPane* Pdf() const { return named<PdfPane>("PdfPane"); }
    // The status bar's panels, left to right: file, caret, font, spellers.
    QLabel* StatusPanel(int index) const {
        return w.statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).value(index);
    }
    QToolBar* ToolBar() const { return named<QToolBar>("ToolBarMain"); }
    bool OpenFilesInNewTabs() const {
        return Action(QStringLiteral("menuOpenInNewTabs"))->isChecked();
    }
    bool SaveBeforeBuild() const {
        return Action(QStringLiteral("menuSaveBeforeBuild"))->isChecked();
    }
    bool SaveWithoutAsking() const {
        return Action(QStringLiteral("menuSaveWithoutAsking"))->isChecked();
    }
    TFindDialog* FindDialog() const { return named<TFindDialog>("FindDialog"); }
    TFindDialog* ReplaceDialog() const { return named<TFindDialog>("ReplaceDialog"); }
    TFindDialog* RegExDialog() const { return named<TFindDialog>("RegExDialog"); }

    // Parts no widget shows.
    BuildErrorMarks* Marks() const { return w.builds_->Marks(); }
    BuildSessions& Sessions() const { return w.builds_->Sessions(); }
    LivePreview* Live() const { return w.pdf_->Live(); }
    ProjectOutline* Project() const { return &w.project_->Project(); }
    OutlineDock* Outline() const { return w.project_->Outline(); }
    TeXCompletion* Completion() const { return w.project_->Completion(); }
    RecoveryKeeper* Recovery() const { return w.recovery_; }
    RecentFiles* Recent() const { return w.recentFiles_; }

    void MenuSpeller(QAction* item) const { w.spelling_->MenuSpeller(item); }
    void PopupMenuOnEditPopup() const { w.spelling_->PopupMenuOnEditPopup(); }
    void SuggestionItemClick(QAction* item) const { w.spelling_->SuggestionItemClick(item); }
    TSynSpellCheck*& SpellerkoKR() const { return w.spelling_->SpellerkoKR(); }
    TSynSpellCheck*& SpellerenUS() const { return w.spelling_->SpellerenUS(); }
    QMenu* PopupMenuOnEdit() const { return w.spelling_->PopupMenuOnEdit(); }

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
