/*
 * Folds and unfolds headings through Scintilla's own fold commands, and reads back which are
 * folded. Scintilla knows a line as a fold header only once the highlighter has styled it, so the
 * functions that fold by line first have the rest of the text styled. ToLevel also reads each
 * header's line state to learn its rank. No state is kept here: what is folded lives in the
 * editor.
 */
#include "Folding.h"

#include "TSynEdit.h"

#include "TeXFolding.h"
#include <QScrollBar>
#include <QSignalBlocker>

namespace Folding {
namespace {

// Fold levels for every line: the highlighter sets them as it styles the lines not
// styled yet.
void levelsForAllLines(TSynEdit& editor) {
    const long styled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    // The end position -1 means the end of the text. When all is styled already, nothing is done.
    if (styled < editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, styled, -1L);
}

// The fold level packs a depth and flags into one number; only the header bit counts here.
bool isHeader(TSynEdit& editor, int line) {
    return (editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line) &
            QsciScintillaBase::SC_FOLDLEVELHEADERFLAG) != 0;
}

} // namespace

void AtCaret(TSynEdit& editor, bool fold) {
    levelsForAllLines(editor);
    int line = editor.CaretY() - 1;
    if (!isHeader(editor, line))
        line = int(editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDPARENT, line));
    // Scintilla gives -1 as the parent of a line outside every block, so there is nothing to fold.
    if (line < 0)
        return;
    editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, line,
                         fold ? QsciScintillaBase::SC_FOLDACTION_CONTRACT
                              : QsciScintillaBase::SC_FOLDACTION_EXPAND);
}

void ToLevel(TSynEdit& editor, int rank) {
    levelsForAllLines(editor);
    // Each fold resets the scroll bar's range; what listens to it would answer every
    // time (a third of the time here). Scintilla keeps the bar's range and value itself.
    const QSignalBlocker quiet(editor.verticalScrollBar());
    const int lines = editor.LineCount();
    for (int line = 0; line < lines; ++line) {
        if (!isHeader(editor, line))
            continue;
        const TeXFolding::State state = TeXFolding::State::Unpack(
            int(editor.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line)));
        // With rank 3, a heading of rank 2 is opened and those of rank 3 and 4 are folded. Fold
        // headers that are no headings stay as they are.
        if (state.heading)
            editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, line,
                                 state.rank >= rank ? QsciScintillaBase::SC_FOLDACTION_CONTRACT
                                                    : QsciScintillaBase::SC_FOLDACTION_EXPAND);
    }
}

void AllSections(TSynEdit& editor) {
    ToLevel(editor, 3);
}

void UnfoldAll(TSynEdit& editor) {
    const QSignalBlocker quiet(editor.verticalScrollBar()); // as in ToLevel
    editor.SendScintilla(QsciScintillaBase::SCI_FOLDALL, QsciScintillaBase::SC_FOLDACTION_EXPAND);
}

// Each header has its own expanded flag, so one folded inside another folded block is listed too.
QList<int> Folded(TSynEdit& editor) {
    QList<int> folded;
    const int lines = editor.LineCount();
    for (int line = 0; line < lines; ++line)
        if (isHeader(editor, line) &&
            !editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, line))
            folded.append(line);
    return folded;
}

void Fold(TSynEdit& editor, const QList<int>& lines) {
    if (lines.isEmpty())
        return;
    levelsForAllLines(editor);
    const QSignalBlocker quiet(editor.verticalScrollBar()); // as in AllSections
    // The text may have changed since the lines were noted: numbers out of range and lines that
    // are no longer headers are skipped.
    for (const int line : lines)
        if (line >= 0 && line < editor.LineCount() && isHeader(editor, line))
            editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, line,
                                 QsciScintillaBase::SC_FOLDACTION_CONTRACT);
}

} // namespace Folding
