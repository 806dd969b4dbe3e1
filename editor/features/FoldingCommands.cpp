/*
 * Adds the folding items to the Edit menu, each tying a name, caption and shortcut to a small
 * function that calls Folding on an editor.
 */
#include "FoldingCommands.h"

#include "Folding.h"
#include "TSynEdit.h"
#include "WindowFrame.h"

void AddFoldingCommands(WindowFrame& frame) {
    using Menu = WindowFrame::MenuName;
    // The functions capture nothing, so they convert to this plain pointer type.
    const auto add = [&](const char* name, const char* caption, const char* keys,
                         void (*fold)(TSynEdit&)) {
        // The editor is looked up when the item is chosen, so it acts on the tab shown then. The
        // frame is held by reference and must outlive the menu item.
        frame.Menus().AddCommand(Menu::Edit, name, QString::fromUtf8(caption),
                                 QKeySequence(QString::fromLatin1(keys)), -1,
                                 [&frame, fold] { fold(*frame.CurrentEditor()); });
    };
    frame.Menus().AddSeparator(Menu::Edit, "N10");
    add("menuFoldHere", "Fold here", "Ctrl+Shift+[",
        [](TSynEdit& e) { Folding::AtCaret(e, true); });
    add("menuUnfoldHere", "Unfold here", "Ctrl+Shift+]",
        [](TSynEdit& e) { Folding::AtCaret(e, false); });
    // The level passed is one above the digit in the item's name: 1 gives 2, 3 gives 4 and 4 gives
    // 5.
    add("menuFoldLevel1", "Fold to chapters", "Ctrl+Alt+1",
        [](TSynEdit& e) { Folding::ToLevel(e, 2); });
    add("menuFoldSections", "Fold all sections", "Ctrl+Alt+2",
        [](TSynEdit& e) { Folding::AllSections(e); });
    add("menuFoldLevel3", "Fold to subsections", "Ctrl+Alt+3",
        [](TSynEdit& e) { Folding::ToLevel(e, 4); });
    add("menuFoldLevel4", "Fold to subsubsections", "Ctrl+Alt+4",
        [](TSynEdit& e) { Folding::ToLevel(e, 5); });
    add("menuUnfoldAll", "Unfold all", "Ctrl+Shift+0", [](TSynEdit& e) { Folding::UnfoldAll(e); });
}
