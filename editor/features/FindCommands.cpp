/*
 * Connects the Edit menu's search items to three dialogs, and the dialogs' signals to searches in
 * the tab that is current when the signal comes. Each handler first sets the editor's search
 * engine, plain or regular expression, then turns the dialog's option bits into SearchOptions and
 * calls EditorSearch. The engines belong to this object and editors get only bare pointers to
 * them, so the engines must outlive their use there.
 */
#include "FindCommands.h"

#include "CommonDialogs.h"
#include "EditorSearch.h"
#include "FrameCommands.h"
#include "SearchEngines.h"
#include "TFindDialog.h"
#include "TSynEdit.h"
#include "TabsFrame.h"
#include "WindowFrame.h"
#include "WordRules.h"

#include <QMainWindow>

namespace {

// Nothing found: the selection collapses to its start (backwards) or its end, and the
// caret stands there.
void collapseSelection(TSynEdit& editor, bool backwards) {
    // With 10 to 14 selected, a failed forward search leaves the caret at 14 and a backward one at
    // 10. Without a selection both ends are equal and the caret keeps its place.
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    const long at = backwards ? start : end;
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, at, at);
}

SearchOptions fromDialog(TFindDialog::Options options) {
    SearchOptions o;
    // The dialog has a bit for down and none for up, so a missing frDown means backwards.
    o.backwards = !(options & TFindDialog::frDown);
    o.matchCase = options & TFindDialog::frMatchCase;
    o.wholeWord = options & TFindDialog::frWholeWord;
    return o;
}

} // namespace

FindCommands::FindCommands(WindowFrame& frame, TSynEdit& firstEditor)
    : QObject(&frame.Window()), SynEditSearch_(std::make_unique<SynEditSearch>()),
      SynEditRegexSearch_(std::make_unique<SynEditRegexSearch>()), tabs_(frame),
      window_(&frame.Window()) {
    QWidget* window = window_;
    firstEditor.SearchEngine = SynEditSearch_.get();
    FindDialog = new TFindDialog(false, QStringLiteral("Find"), window);
    FindDialog->setObjectName(QStringLiteral("FindDialog"));
    ReplaceDialog = new TFindDialog(true, QStringLiteral("Replace"), window);
    ReplaceDialog->setObjectName(QStringLiteral("ReplaceDialog"));
    RegExDialog = new TFindDialog(false, QStringLiteral("Regular expression"), window);
    RegExDialog->setObjectName(QStringLiteral("RegExDialog"));
    connect(FindDialog, &TFindDialog::OnFind, this,
            [this] { Guarded([this] { FindDialogFind(); }); });
    connect(ReplaceDialog, &TFindDialog::OnFind, this,
            [this] { Guarded([this] { ReplaceDialogReplace(); }); });
    // Find and Replace in this dialog share one handler, which tells the buttons apart by the
    // option bits.
    connect(ReplaceDialog, &TFindDialog::OnReplace, this,
            [this] { Guarded([this] { ReplaceDialogReplace(); }); });
    connect(RegExDialog, &TFindDialog::OnFind, this,
            [this] { Guarded([this] { RegExDialogFind(); }); });

    using Menu = WindowFrame::MenuName;
    frame.Menus().AddSeparator(Menu::Edit, "N6");
    frame.Menus().AddCommand(Menu::Edit, "menFind", QStringLiteral("&Find"),
                             QKeySequence(Qt::CTRL | Qt::Key_F), 8,
                             [this] { menFindClick(false); });
    frame.Menus().AddCommand(Menu::Edit, "menSearchAgain", QStringLiteral("&Search again"),
                             QKeySequence(Qt::Key_F3), -1, [this] { menFindClick(true); });
    frame.Menus().AddCommand(Menu::Edit, "menSearchandRepalce", QStringLiteral("&Replace"),
                             QKeySequence(Qt::CTRL | Qt::Key_R), 9,
                             [this] { menSearchandRepalceClick(); });
    frame.Menus().AddCommand(Menu::Edit, "menuGoToLine", QStringLiteral("&Go to line..."),
                             QKeySequence(Qt::CTRL | Qt::Key_G), -1,
                             [this] { menuGoToLineClick(); });
    frame.Menus().AddSeparator(Menu::Edit, "N7");
    frame.Menus().AddCommand(Menu::Edit, "menRegex", QStringLiteral("Regular expression"),
                             QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), -1,
                             [this] { menRegexClick(); });
}

// Defined here and not in the header, because the unique_ptr members need the complete engine
// types, which the header only declares.
FindCommands::~FindCommands() = default;

void FindCommands::menFindClick(bool againOnly) {
    if (!againOnly) {
        TSynEdit* editor = tabs_.CurrentEditor();
        // Only a selection within one line becomes the search text; one that spans lines falls
        // through to the word at the caret.
        if (editor->HasSelection() &&
            editor->SelectionStart().line == editor->SelectionEnd().line) {
            FindDialog->SetFindText(editor->selectedText());
        } else {
            const QString text = editor->LineText(editor->CaretY() - 1);
            FindDialog->SetFindText(WordText(text, WordAtCaret(text, editor->CaretX() - 1)));
        }
    }
    FindDialog->Execute();
}

void FindCommands::FindDialogFind() {
    TSynEdit* editor = tabs_.CurrentEditor();
    // Set on every search, since a regular-expression find leaves its own engine in the editor.
    editor->SearchEngine = SynEditSearch_.get();
    const SearchOptions options = fromDialog(FindDialog->GetOptions());
    if (EditorSearch(*editor, *editor->SearchEngine, FindDialog->FindText(), QString(), options) ==
        0)
        collapseSelection(*editor, options.backwards);
}

void FindCommands::menSearchandRepalceClick() {
    ReplaceDialog->Execute();
}

void FindCommands::ReplaceDialogReplace() {
    TSynEdit* editor = tabs_.CurrentEditor();
    editor->SearchEngine = SynEditSearch_.get();
    // Read once, so that the direction and the pressed button come from the same state of the
    // dialog.
    const TFindDialog::Options pressed = ReplaceDialog->GetOptions();
    SearchOptions options = fromDialog(pressed);
    options.prompt = true;
    // With neither bit set this is a plain find: replace keeps its default and the selection does
    // not limit the search.
    if (pressed & (TFindDialog::frReplace | TFindDialog::frReplaceAll)) {
        options.replace = true;
        options.replaceAll = pressed & TFindDialog::frReplaceAll;
        // Taken before the search runs, as a search may change the selection. With text selected,
        // the replacing is confined to it.
        options.selectedOnly = editor->HasSelection();
    }
    if (EditorSearch(*editor, *editor->SearchEngine, ReplaceDialog->FindText(),
                     ReplaceDialog->ReplaceText(), options) == 0)
        collapseSelection(*editor, options.backwards);
}

void FindCommands::menRegexClick() {
    // Every opening starts downwards again, whatever direction was chosen before. Case and whole
    // word are hidden because RegExDialogFind does not read them.
    RegExDialog->SetOptions(TFindDialog::frDown | TFindDialog::frHideMatchCase |
                            TFindDialog::frHideWholeWord);
    RegExDialog->Execute();
}

void FindCommands::RegExDialogFind() {
    TSynEdit* editor = tabs_.CurrentEditor();
    editor->SearchEngine = SynEditRegexSearch_.get();
    SearchOptions options;
    options.backwards = !(RegExDialog->GetOptions() & TFindDialog::frDown);
    // The count of matches is not used, so unlike the other two handlers this one does not
    // collapse the selection when nothing is found.
    EditorSearch(*editor, *editor->SearchEngine, RegExDialog->FindText(), QString(), options);
}

void FindCommands::menuGoToLineClick() {
    TSynEdit* editor = tabs_.CurrentEditor();
    const int line = CommonDialogs::GetLineNumber(window_, editor->CaretY(), editor->LineCount());
    // Zero or less means there is no line to go to; the caret and the focus stay as they are.
    if (line <= 0)
        return;
    editor->GoToLine(line);
    editor->setFocus();
}
