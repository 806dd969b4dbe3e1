#pragma once

#include "Editor_U.h"

#include <QMenuBar>

// What tests and benchmarks look at inside the window: its parts and the state of its
// commands, which the window's public face does not offer. Peek(window).Pdf() ...
struct EditorTestAccess {
    TEditor_F& w;

    // A menu item or tool-bar command by its component name ("menuOpen", ...).
    QAction* Action(const QString& name) const { return w.menuBar()->findChild<QAction*>(name); }
    TTeX& Driver() const { return w.Driver(); }
    BuildResultsDock* BuildResults() const { return w.BuildResults(); }
    BuildSessions& Sessions() const { return w.Sessions(); }
    QString BuildSummary() const { return w.BuildSummary(); }
    ConsoleDock* ConsolePages() const { return w.ConsolePages(); }
    PdfPane* Pdf() const { return w.Pdf(); }
    LivePreview* Live() const { return w.Live(); }
    ProjectOutline* Project() const { return w.Project(); }
    OutlineDock* Outline() const { return w.Outline(); }
    TeXCompletion* Completion() const { return w.Completion(); }
    RecoveryKeeper* Recovery() const { return w.Recovery(); }
    RecentFiles* Recent() const { return w.Recent(); }
    QLabel* StatusPanel(int index) const { return w.StatusPanel(index); }
    QToolBar* ToolBar() const { return w.ToolBar(); }
    QString AboutText() const { return w.AboutText(); }
    bool OpenFilesInNewTabs() const { return w.OpenFilesInNewTabs(); }
    bool SaveBeforeBuild() const { return w.SaveBeforeBuild(); }
    bool SaveWithoutAsking() const { return w.SaveWithoutAsking(); }

    void MenuSpeller(QAction* item) const { w.MenuSpeller(item); }
    void PopupMenuOnEditPopup() const { w.PopupMenuOnEditPopup(); }
    void SuggestionItemClick(QAction* item) const { w.SuggestionItemClick(item); }
    TSynSpellCheck*& SpellerkoKR() const { return w.SpellerkoKR; }
    TSynSpellCheck*& SpellerenUS() const { return w.SpellerenUS; }
    QMenu* PopupMenuOnEdit() const { return w.PopupMenuOnEdit; }

    TFindDialog* FindDialog() const { return w.FindDialog; }
    TFindDialog* ReplaceDialog() const { return w.ReplaceDialog; }
    TFindDialog* RegExDialog() const { return w.RegExDialog; }
    std::unique_ptr<SynEditSearch>& SynEditSearch_() const { return w.SynEditSearch_; }
    std::unique_ptr<SynEditRegexSearch>& SynEditRegexSearch_() const {
        return w.SynEditRegexSearch_;
    }
};

inline EditorTestAccess Peek(TEditor_F& window) {
    return {window};
}
inline EditorTestAccess Peek(const TEditor_F& window) {
    return {const_cast<TEditor_F&>(window)};
}
