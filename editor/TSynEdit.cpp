/*
 * Adds to QScintilla a caret counted from 1 and a modified mark that can be set without an edit.
 * Caret moves go through moveCaret, which limits line and column to the text; the mark is
 * forcedModified_ or the control's own state, and reaching a save point clears both.
 */
#include "TSynEdit.h"

#include <algorithm>

TSynEdit::TSynEdit(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    setEolMode(EolWindows);
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool m) {
        if (!m)
            forcedModified_ = false;
    });
}

namespace {

QString lineWithoutBreak(const QsciScintilla& editor, int line) {
    QString text = editor.text(line);
    // Takes off both characters of a Windows line break, so they count neither as columns nor as
    // places for the caret.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

int TSynEdit::CaretX() const {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QByteArray bytes = lineWithoutBreak(*this, line).toUtf8();
    return int(QString::fromUtf8(bytes.left(index)).size()) + 1;
}

int TSynEdit::CaretY() const {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int TSynEdit::LineCount() const { return lines(); }

void TSynEdit::moveCaret(int line, int column) {
    line = std::clamp(line, 1, std::max(1, lines()));
    const QString text = lineWithoutBreak(*this, line - 1);
    // The caret may stand behind the last character: a line of 5 characters allows columns 1 to 6.
    const int chars = std::clamp(column, 1, int(text.size()) + 1) - 1;
    setCursorPosition(line - 1, int(text.left(chars).toUtf8().size()));
}

void TSynEdit::SetCaretX(int column) { moveCaret(CaretY(), column); }

void TSynEdit::SetCaretY(int line) { moveCaret(line, CaretX()); }

void TSynEdit::LoadText(const QString& text) {
    // Read before the save point below, which can emit modificationChanged(false) and so clear
    // forcedModified_ in the constructor's handler. An edit typed earlier also survives, now as
    // the forced mark.
    const bool wasModified = Modified();
    setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    forcedModified_ = wasModified;
    setCursorPosition(0, 0);
}

bool TSynEdit::Modified() const { return forcedModified_ || isModified(); }

void TSynEdit::SetModified(bool modified) {
    if (modified) {
        // Scintilla can be told that its text is saved but not that it is unsaved, hence the
        // separate flag.
        forcedModified_ = true;
    } else {
        forcedModified_ = false;
        setModified(false);
    }
}
