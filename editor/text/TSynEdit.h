#pragma once

#include "SpellEditor.h"

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>

class BracketPairs;
class QMenu;
class TextSearchEngine;

class TeXHighlighter;

// The editor control of every tab: QScintilla set up as the program's editors behave
// (auto indent, Home and End to the first and last non-blank, the caret past the end
// of a line, smart tabs, Tab and Shift+Tab indenting a selection, tabs typed as
// blanks, word wrap, line numbers in a gutter that grows with them) and the caret,
// text and modified-mark operations the window relies on. Caret columns and lines
// count characters from 1.
//
// Scintilla keeps every undo step (there is no depth limit). Insertions and
// deletions are reported before they are made (SCN_MODIFIED with
// SC_MOD_BEFOREINSERT or SC_MOD_BEFOREDELETE); nothing else is.
class TSynEdit : public QsciScintilla, public SpellEditor {
    Q_OBJECT
public:
    explicit TSynEdit(QWidget* parent = nullptr);
    ~TSynEdit() override;

    // The first tab's editor: Tab edits instead of moving the focus, and undo is
    // bound to Alt+Backspace followed by Ctrl+Z instead of Alt+Backspace alone.
    void MakeFirstEditor();

    // Takes font, gutter, highlighter and options of another editor (a new tab's).
    void CopySettingsFrom(const TSynEdit& other);

    // The engine the editor's search uses; the window's search commands set it.
    TextSearchEngine* SearchEngine = nullptr;

    QFont EditorFont() const { return font_; }
    void SetEditorFont(const QFont& font);

    int CaretX() const;
    int CaretY() const;
    // Keeps the line (the column) and stays within the valid range; the column may
    // lie past the end of the line.
    void SetCaretX(int column);
    void SetCaretY(int line);
    // The caret to line and column (from 1; the line's start when column is 0), and
    // the line into view.
    void GoToLine(int line, int column = 0);
    // The editor component binds keys of its own (Ctrl+/ moves by word parts) and takes
    // them before the window's shortcuts: these keys are unbound here, so that the
    // menus' shortcuts do what the menus say.
    void YieldKeys(const QList<QKeySequence>& keys);
    int LineCount() const;

    // Positions as (line from 0, UTF-16 column from 0). QScintilla's own "index"
    // counts code points, which differ from the text's columns after an emoji.
    struct CharPos {
        int line = 0;
        qsizetype column = 0;
    };
    CharPos CharPosAt(long bytePosition) const;
    long BytePosOf(CharPos pos) const;
    // The text of a line without its line break.
    QString LineText(int line) const override;
    // Start and end of the selection (the caret's place when nothing is selected).
    CharPos SelectionStart() const;
    CharPos SelectionEnd() const;
    // Whether text is selected now (QScintilla's own flag lags until the next repaint).
    bool HasSelection() const;
    // Selects from anchor to caret.
    void SelectChars(CharPos anchor, CharPos caret);
    // Comments the selected lines (or the caret's) out with %, or back in when all are
    // commented; one undo step.
    void ToggleComment();

    // The source line (from 0) at the top of the view, and putting one there: now, and
    // again when the editor is first shown with its lines wrapped to its width (a tab
    // restored in the background); the caret's line is kept in view then.
    int TopLine() const;
    void SetTopLine(int line);

    // Undo and redo with wrapping deferred, as after a load: a step that puts back a
    // large text (the undo of a Replace All) would otherwise wrap every line at once.
    void undo() override;
    void redo() override;
    // Keeps the layouts of the lines on screen only. QScintilla's own choice for
    // wrapped text is a layout kept for every line of the document: each edit then
    // walks a cache as long as the document, and the layouts of a 5 MB text hold
    // tens of megabytes.
    void setWrapMode(WrapMode mode) override;

    // Replaces the whole text (lines joined by "\n"), clears undo and redo and puts
    // the caret on 1:1. The modified mark stays as it was.
    void LoadText(const QString& text);
    // Lines from which LoadText has Scintilla's per-line display data built with the
    // load (about 10 ms of work) instead of in the first paint.
    static constexpr int LineDataBuiltWithLoad = 150000;
    // Empties text and history.
    void ClearAll();

    bool Modified() const;
    void SetModified(bool modified);

    // The highlighter's token kind ("Text", "Comment", ...) at a byte position.
    QString TokenKindAt(int position) override;

    QsciScintilla* Scintilla() override { return this; }
    void AddPainter(SpellPainter* painter) override;
    void RemovePainter(SpellPainter* painter) override;

    // The context menu: onPopup fills it before it opens; an empty menu stays closed.
    void SetPopupMenu(QMenu* menu, std::function<void()> onPopup);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void moveCaret(int line, int column);
    void applyTopLine();
    int pendingTopLine_ = -1;
    void enhancedEnd(bool extend);
    bool smartTab();
    void updateGutterWidth();

    TeXHighlighter* highlighter_;
    std::unique_ptr<BracketPairs> pairs_;
    QList<SpellPainter*> painters_;
    QMenu* popupMenu_ = nullptr;
    std::function<void()> onPopup_;
    QFont font_;
    bool wantTabs_ = false;
    bool chord_ = false;
    bool chordPending_ = false;
    bool forcedModified_ = false;
    int gutterDigits_ = 0;
};
