#pragma once

#include <QObject>

#include <memory>

class QAction;
class QWidget;
class SynEditRegexSearch;
class SynEditSearch;
class TFindDialog;
class TSynEdit;
class TabsFrame;
class WindowFrame;

// Find, find again, replace, regular-expression find and go to line in the shown tab:
// the Edit menu's search items, with their dialogs.
class FindCommands final : public QObject {
    Q_OBJECT
public:
    // Adds the search items to the Edit menu.
    FindCommands(WindowFrame& frame, TSynEdit& firstEditor);
    ~FindCommands() override;

    // Find (Ctrl+F) takes the selected text or the word at the caret; Search again
    // (againOnly) keeps the text there is.
    void menFindClick(bool againOnly);
    void menSearchandRepalceClick();
    void menRegexClick();
    // Asks for a line and puts the caret at its start, the line in view.
    void menuGoToLineClick();

    TFindDialog* FindDialog = nullptr;
    TFindDialog* ReplaceDialog = nullptr;
    TFindDialog* RegExDialog = nullptr;
    std::unique_ptr<SynEditSearch> SynEditSearch_;
    std::unique_ptr<SynEditRegexSearch> SynEditRegexSearch_;

private:
    void FindDialogFind();
    void ReplaceDialogReplace();
    void RegExDialogFind();

    TabsFrame& tabs_;
    QWidget* window_;
};
