/*
 * Runs the Korean and English spellers behind two Options items and fills the editor's context
 * menu with suggestions. A speller is made the first time its item is chosen, or at the start if
 * its kept setting is on, and is then only switched through its options. The spellers are shared
 * by the tabs: FollowTab moves them and the popup menu to the current editor. EnableSpellerItems
 * should run before StartKeptSpellers, which relies on items without a dictionary being disabled.
 */
#include "SpellingFeature.h"

#include "FrameCommands.h"
#include "OptionItems.h"
#include "PathText.h"
#include "TSynEdit.h"
#include "TSynSpellCheck.h"
#include "TTeX_U.h"
#include "WindowFrame.h"
#include "WordRules.h"

#include "Settings.h"
#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include <QMainWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

SpellingFeature::SpellingFeature(WindowFrame& frame, TSynEdit& firstEditor)
    : QObject(&frame.Window()), frame_(frame), firstEditor_(firstEditor) {
    // At the top of the Options menu.
    using Menu = WindowFrame::MenuName;
    // Both items and the separator go before menuFont, so they end up in the order they are added.
    // The menuFont item must already exist, or they would land at the end of the menu.
    spellerKo_ = frame.Menus().AddCommand(
        Menu::Options, "MenuSpellerkoKR", QStringLiteral("Speller ko_KR"), {}, -1,
        [this] { MenuSpeller(spellerKo_); }, "menuFont");
    spellerEn_ = frame.Menus().AddCommand(
        Menu::Options, "MenuSpellerenUS", QStringLiteral("Speller en_US"), {}, -1,
        [this] { MenuSpeller(spellerEn_); }, "menuFont");
    frame.Menus().AddSeparator(Menu::Options, "N8", "menuFont");
    // Setting the kept state emits toggled but not triggered, so no dictionary is loaded here;
    // StartKeptSpellers does that later.
    frame.Options().Bind(spellerKo_, SettingKeys::SpellerKo);
    frame.Options().Bind(spellerEn_, SettingKeys::SpellerEn);

    PopupMenuOnEdit_ = new QMenu(&frame.Window());
    PopupMenuOnEdit_->setObjectName(QStringLiteral("PopupMenuOnEdit"));
    firstEditor.SetPopupMenu(PopupMenuOnEdit_, [this] { PopupMenuOnEditPopup(); });
}

SpellingFeature::~SpellingFeature() {
    // The spellers go before the editors they paint on.
    delete SpellerkoKR_;
    delete SpellerenUS_;
}

void SpellingFeature::EnableSpellerItems() {
    const QString folder = frame_.Driver().DictionaryFolder();
    for (const auto& [action, dictionary] :
         {std::pair{spellerKo_, "/ko.dic"}, std::pair{spellerEn_, "/en_US.dic"}}) {
        action->setEnabled(FileExists(folder + QString::fromUtf8(dictionary)));
        // Without its dictionary a speller is shown off; the kept choice stays for a
        // start that has it.
        if (!action->isEnabled()) {
            // Without the blocker, unticking would reach the handler that Bind connected and write
            // "off" over the kept choice.
            const QSignalBlocker quiet(action);
            action->setChecked(false);
        }
    }
}

void SpellingFeature::StartKeptSpellers() {
    // After the window is painted: a dictionary takes a moment to read.
    QTimer::singleShot(0, this, [this] {
        for (QAction* item : {spellerKo_, spellerEn_}) {
            if (item->isEnabled() && item->isChecked())
                MenuSpeller(item);
        }
    });
}

void SpellingFeature::FollowTab() {
    TSynEdit* editor = frame_.CurrentEditor();
    // A speller that has not been loaded is null and is skipped. LoadSpeller starts a new one on
    // the first editor, so this call is what brings it to another tab.
    for (TSynSpellCheck* speller : {SpellerenUS_, SpellerkoKR_})
        if (speller)
            speller->SetEditor(editor);
    editor->SetPopupMenu(PopupMenuOnEdit_, [this] { PopupMenuOnEditPopup(); });
}

// Runs after the item's check mark has changed, so ApplySpellerCheck reads the new state. If the
// dictionary file is missing the slot stays null, nothing is applied, and the next choice tries to
// load again.
void SpellingFeature::MenuSpeller(QAction* Sender) {
    try {
        if (Sender == spellerKo_) {
            if (!SpellerkoKR_)
                LoadSpeller(SpellerkoKR_, QStringLiteral("ko"));
            ApplySpellerCheck(SpellerkoKR_, Sender);
        } else {
            if (!SpellerenUS_)
                LoadSpeller(SpellerenUS_, QStringLiteral("en_US"));
            ApplySpellerCheck(SpellerenUS_, Sender);
        }
    } catch (...) {
        // A speller that cannot be made stays off without a word.
    }
}

// The slot is passed by reference so that one function can fill either member. It is left
// untouched when false is returned.
bool SpellingFeature::LoadSpeller(TSynSpellCheck*& slot, const QString& name) {
    const QString dic =
        ExpandFileName(frame_.Driver().DictionaryFolder() + u'/' + name + QStringLiteral(".dic"));
    if (!FileExists(dic))
        return false;
    slot = new TSynSpellCheck(&frame_.Window());
    slot->setObjectName(name == u"ko" ? QStringLiteral("SpellerkoKR")
                                      : QStringLiteral("SpellerenUS"));
    // Compares the address of the slot, not the pointer in it, to tell which member is being
    // filled. Only the Korean speller gets its own underline style.
    if (&slot == &SpellerkoKR_)
        slot->UnderlineStyle = TSynSpellCheck::usCorelWordPerfect;
    slot->DictionaryPath = QFileInfo(dic).absolutePath();
    slot->Options_ = TSynSpellCheck::sscoAutoSpellCheck | TSynSpellCheck::sscoSuggestWords;
    slot->UserDirectory.clear();
    slot->UseUserDictionary = false;
    slot->OpenSpellerDictionary(name);
    slot->SetEditor(&firstEditor_);
    return true;
}

void SpellingFeature::ApplySpellerCheck(TSynSpellCheck* speller, const QAction* item) {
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

void SpellingFeature::ShowStatus() {
    ShowSpellerStatus(SpellerkoKR_);
    ShowSpellerStatus(SpellerenUS_);
}

// Appends to the text the panel already holds, which is how the Korean and English states end up
// side by side. A speller without an open dictionary adds nothing.
void SpellingFeature::ShowSpellerStatus(const TSynSpellCheck* speller) {
    if (!speller || !speller->OpenDictionary())
        return;
    using Panel = WindowFrame::Panel;
    QString text = frame_.StatusText(Panel::Spellers) + u' ' + speller->Dictionary + u':';
    text += speller->Busy ? QStringLiteral("busy") : QStringLiteral("idle");
    if (speller->Options_ & TSynSpellCheck::sscoAutoSpellCheck)
        text += QStringLiteral(", AutoSpellCheck");
    frame_.SetStatusText(Panel::Spellers, text);
}

// Rebuilds the menu for the word at the caret just before it opens. The old items are removed at
// once but deleted later, from the event loop, and the loop walks a copy of the list, so removing
// while iterating is sound.
void SpellingFeature::PopupMenuOnEditPopup() {
    for (QAction* action : PopupMenuOnEdit_->actions()) {
        PopupMenuOnEdit_->removeAction(action);
        action->deleteLater();
    }
    TSynEdit* editor = frame_.CurrentEditor();
    const QString text = editor->LineText(editor->CaretY() - 1);
    const qsizetype caret = editor->CaretX() - 1;

    QStringList suggestions;
    int n = 0;
    const QString word = WordText(text, WordAtCaret(text, caret));
    if (!word.isEmpty()) {
        // The Korean rule is tried only when the first rule finds no word. A word found by the
        // first rule gets no suggestions if the English speller is not loaded, even when the
        // Korean one is.
        if (SpellerenUS_ && SpellerenUS_->Editor())
            n = SpellerenUS_->CollectSuggestions(word, suggestions);
    } else if (SpellerkoKR_ && SpellerkoKR_->Editor()) {
        const QString korean = WordText(text, WordAtCaretKo(text, caret));
        if (!korean.isEmpty())
            n = SpellerkoKR_->CollectSuggestions(korean, suggestions);
    }
    // Zero leaves the menu empty, a positive count lists the suggestions, and a negative one adds
    // an error line after them.
    if (n == 0)
        return;
    for (const QString& suggestion : suggestions) {
        QAction* item = PopupMenuOnEdit_->addAction(suggestion);
        connect(item, &QAction::triggered, this, [this, item] { SuggestionItemClick(item); });
    }
    if (n < 0)
        PopupMenuOnEdit_->addAction(
            QStringLiteral("Error when make suggestions\rat hunspell_suggest_free"));
}

void SpellingFeature::SuggestionItemClick(QAction* item) {
    TSynEdit* editor = frame_.CurrentEditor();
    const int line = editor->CaretY() - 1;
    const QString text = editor->LineText(line);
    // The word is located again from the caret at the time of the click, not remembered from when
    // the menu opened.
    const WordSpan span = SelectWordAtCaret(text, editor->CaretX() - 1);
    editor->SelectChars({line, span.start}, {line, span.end});
    QString replacement = item->text();
    // Item text can hold an ampersand as a mnemonic mark, which must not reach the document:
    // "wo&rd" is inserted as "word".
    const qsizetype amp = replacement.indexOf(u'&');
    if (amp >= 0)
        replacement.remove(amp, 1);
    // Groups the replacement so that a single undo brings the old word back.
    editor->beginUndoAction();
    editor->replaceSelectedText(replacement);
    editor->endUndoAction();
}
