// The spellers: switching them, their status, and the suggestions menu.
#include "Editor_U.h"
#include "PathText.h"
#include "TSynEdit.h"
#include "TSynSpellCheck.h"
#include "TTeX_U.h"
#include "WordRules.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

// Each speller is made the first time its item is switched and then kept, so later switches only
// change its options. Any sender other than the Korean item is taken as the English one.
void TEditor_F::MenuSpeller(QAction* Sender) {
    try {
        if (Sender == items_.spellerKo) {
            if (!SpellerkoKR)
                LoadSpeller(SpellerkoKR, QStringLiteral("ko"));
            ApplySpellerCheck(SpellerkoKR, Sender);
        } else {
            if (!SpellerenUS)
                LoadSpeller(SpellerenUS, QStringLiteral("en_US"));
            ApplySpellerCheck(SpellerenUS, Sender);
        }
    } catch (...) {
        // A speller that cannot be made stays off without a word.
    }
}

// Fills the caller's speller pointer through the reference. Without a dictionary file it returns
// false and leaves the pointer null, so the next switch looks for the file again.
bool TEditor_F::LoadSpeller(TSynSpellCheck*& slot, const QString& name) {
    const QString dic =
        ExpandFileName(driver_->DictionaryFolder() + u'/' + name + QStringLiteral(".dic"));
    if (!FileExists(dic))
        return false;
    slot = new TSynSpellCheck(this);
    slot->setObjectName(name == u"ko" ? QStringLiteral("SpellerkoKR")
                                      : QStringLiteral("SpellerenUS"));
    // Comparing addresses tells which member was passed, as both may hold null beforehand; the
    // Korean speller gets its own underline style.
    if (&slot == &SpellerkoKR)
        slot->UnderlineStyle = TSynSpellCheck::usCorelWordPerfect;
    slot->DictionaryPath = QFileInfo(dic).absolutePath();
    slot->Options_ = TSynSpellCheck::sscoAutoSpellCheck | TSynSpellCheck::sscoSuggestWords;
    slot->UserDirectory.clear();
    slot->UseUserDictionary = false;
    slot->OpenSpellerDictionary(name);
    slot->SetEditor(SynEditFile);
    return true;
}

void TEditor_F::ApplySpellerCheck(TSynSpellCheck* speller, QAction* item) {
    // Null here means that no dictionary file was found.
    if (!speller)
        return;
    if (item->isChecked()) {
        speller->Options_ = TSynSpellCheck::sscoAutoSpellCheck | TSynSpellCheck::sscoSuggestWords;
        speller->Repaint();
    } else {
        // Underlines on screen stay until the editor repaints; suggestions stop now.
        speller->Options_ = {};
    }
}

void TEditor_F::ShowSpellerStatus(TSynSpellCheck* speller) {
    if (!speller || !speller->OpenDictionary())
        return;
    // The status is added to what the panel already shows, so two spellers can stand side by side.
    // An idle speller with dictionary en_US adds " en_US:idle, AutoSpellCheck" while it is
    // switched on.
    QString text = statusPanels_[3]->text() + u' ' + speller->Dictionary + u':';
    text += speller->Busy ? QStringLiteral("busy") : QStringLiteral("idle");
    if (speller->Options_ & TSynSpellCheck::sscoAutoSpellCheck)
        text += QStringLiteral(", AutoSpellCheck");
    statusPanels_[3]->setText(text);
}

// Rebuilds the context menu for the word at the caret each time it opens. The Korean speller is
// asked only when the first word rule finds nothing there.
void TEditor_F::PopupMenuOnEditPopup() {
    for (QAction* action : PopupMenuOnEdit->actions()) {
        PopupMenuOnEdit->removeAction(action);
        // Deleted later rather than at once, since an action may still be in the middle of its own
        // signal.
        action->deleteLater();
    }
    TSynEdit* editor = CurrentEditor();
    const QString text = editor->LineText(editor->CaretY() - 1);
    const qsizetype caret = editor->CaretX() - 1;

    QStringList suggestions;
    int n = 0;
    const QString word = WordText(text, WordAtCaret(text, caret));
    if (!word.isEmpty()) {
        if (SpellerenUS && SpellerenUS->Editor())
            n = SpellerenUS->CollectSuggestions(word, suggestions);
    } else if (SpellerkoKR && SpellerkoKR->Editor()) {
        const QString korean = WordText(text, WordAtCaretKo(text, caret));
        if (!korean.isEmpty())
            n = SpellerkoKR->CollectSuggestions(korean, suggestions);
    }
    // Zero leaves the menu empty; a negative count is a failure and adds an error entry below any
    // suggestions.
    if (n == 0)
        return;
    for (const QString& suggestion : suggestions) {
        QAction* item = PopupMenuOnEdit->addAction(suggestion);
        connect(item, &QAction::triggered, this, [this, item] { SuggestionItemClick(item); });
    }
    if (n < 0)
        PopupMenuOnEdit->addAction(
            QStringLiteral("Error when make suggestions\rat hunspell_suggest_free"));
}

// The word is looked up again at the caret, not remembered from when the menu was built, so the
// caret must still be in it.
void TEditor_F::SuggestionItemClick(QAction* item) {
    TSynEdit* editor = CurrentEditor();
    const int line = editor->CaretY() - 1;
    const QString text = editor->LineText(line);
    const WordSpan span = SelectWordAtCaret(text, editor->CaretX() - 1);
    editor->SelectChars({line, span.start}, {line, span.end});
    QString replacement = item->text();
    // A menu may put an ampersand into an item's text as its shortcut mark, which must not reach
    // the document: "wo&rd" becomes "word". Only the first one is removed.
    const qsizetype amp = replacement.indexOf(u'&');
    if (amp >= 0)
        replacement.remove(amp, 1);
    // Grouped so that a single undo brings the old word back.
    editor->beginUndoAction();
    editor->replaceSelectedText(replacement);
    editor->endUndoAction();
}
