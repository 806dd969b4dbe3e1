#pragma once

#include <QString>

// The word rules of the spellers, on one line of text. Positions count UTF-16
// characters from 0; caret is the index of the character just right of the caret.
struct WordSpan {
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character
    bool isEmpty() const { return end <= start; }
    qsizetype length() const { return end - start; }
};

// The longest run of identifier characters around the character right of caret, or
// empty when that character is not one.
WordSpan WordAtCaret(const QString& line, qsizetype caret);

// The longest run of characters that are not word-break characters around the
// character right of caret, or empty when that character is a word break (or none).
WordSpan WordAtCaretKo(const QString& line, qsizetype caret);

// From the character after the last word break before caret (the line's start if
// none) up to the first word break at or right of caret (the line's end if none).
WordSpan SelectWordAtCaret(const QString& line, qsizetype caret);

// The text of a span, trimmed of characters with codes up to 32.
QString WordText(const QString& line, WordSpan span);
