#pragma once

#include <QChar>

// The two character classes of the TeX highlighter that decide what a word is.
// Hangul and other non-ASCII letters belong to neither.

// ASCII digits, ASCII letters and the underscore.
bool IsIdentChar(QChar c);

// Control characters, the blank, ASCII punctuation but "_", and the signs §, ° and ´.
bool IsWordBreakChar(QChar c);
