/*
 * Decides what a key press does to bracket pairs before the editor handles it. When Key returns
 * AddTwin, the caller lets the editor insert the typed character and then calls AddTwin; twin_
 * carries the closing character between the two calls. The indicator tells a twin put here from a
 * closing character typed by hand, and only a marked one is stepped over or removed with its
 * opener.
 */
#include "BracketPairs.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

namespace {

char closingOf(char open) {
    switch (open) {
    case '{':
        return '}';
    case '[':
        return ']';
    case '(':
        return ')';
    case '$':
        return '$';
    default:
        return 0;
    }
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so an opener
// typed right before Hangul gets no twin.
bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (static_cast<unsigned char>(c) >= 0x80);
}

} // namespace

BracketPairs::BracketPairs(QsciScintilla& editor) : editor_(editor) {
    editor_.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, Indicator,
                          QsciScintillaBase::INDIC_HIDDEN);
}

char BracketPairs::byteAt(long position) const {
    return char(editor_.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position));
}

bool BracketPairs::twinAt(long position) const {
    return editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, Indicator, position) != 0;
}

BracketPairs::Action BracketPairs::Key(const QKeyEvent& event) {
    if (composing_ || editor_.isReadOnly())
        return Action::None;
    // Shift is ignored because many layouts need it for { and (. Keys with Ctrl, Alt or Meta stay
    // with the editor.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier)
        return Action::None;
    const long caret = editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const bool selection = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) == 0;
    if (selection)
        return Action::None;

    if (event.key() == Qt::Key_Backspace) {
        // Between an opening character and its own twin: both go.
        if (caret > 0 && twinAt(caret) && closingOf(byteAt(caret - 1)) == byteAt(caret)) {
            editor_.beginUndoAction();
            // Both characters are one byte each: with the caret at 5, bytes 4 and 5 go.
            editor_.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, caret - 1, 2L);
            editor_.endUndoAction();
            return Action::Handled;
        }
        return Action::None;
    }
    const QString text = event.text();
    // Only a single ASCII character can open or close a pair, which also makes the cast below
    // lossless.
    if (text.size() != 1 || text[0].unicode() >= 0x80)
        return Action::None;
    const char typed = char(text[0].unicode());
    // The closing character typed on its twin steps over it.
    if (twinAt(caret) && byteAt(caret) == typed) {
        // Tested before opening a pair because $ is its own twin; otherwise the second $ would
        // start another pair. Clearing the mark makes the character ordinary, so it is not stepped
        // over again.
        editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator);
        editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, caret, 1L);
        editor_.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret + 1);
        return Action::Handled;
    }
    const char closing = closingOf(typed);
    if (!closing)
        return Action::None;
    // The length guards the byte after the caret, as there is none at the end of the text.
    const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if ((caret > 0 && byteAt(caret - 1) == '\\') || (caret < length && isWordByte(byteAt(caret))))
        return Action::None;
    twin_ = closing;
    return Action::AddTwin;
}

void BracketPairs::AddTwin() {
    if (!twin_)
        return;
    const char text[2] = {twin_, 0};
    // Cleared at once, so a second call without a new Key does nothing.
    twin_ = 0;
    const long caret = editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    editor_.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, caret, text);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator);
    editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, caret, 1L);
    // Keeps the caret between the two: after { is typed at 4, the twin goes in at 5 and the caret
    // stays at 5.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
}
