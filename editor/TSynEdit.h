#pragma once

#include <Qsci/qsciscintilla.h>

// The editor control of every tab: QScintilla with the caret, text and modified-mark
// operations the window relies on. Caret columns and lines count characters from 1.
class TSynEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSynEdit(QWidget* parent = nullptr);

    int CaretX() const;
    int CaretY() const;
    // Keeps the line (column) and moves within the valid range.
    void SetCaretX(int column);
    void SetCaretY(int line);
    int LineCount() const;

    // Replaces the whole text, clears undo and redo and puts the caret on 1:1.
    // The modified mark stays as it was.
    void LoadText(const QString& text);

    bool Modified() const;
    void SetModified(bool modified);

private:
    void moveCaret(int line, int column);
    bool forcedModified_ = false;
};
