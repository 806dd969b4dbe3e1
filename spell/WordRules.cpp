/*
 * Finds words by growing a span from the caret to both sides until a character fails the class
 * test, and trims a span's text. The functions keep no state and judge one UTF-16 unit at a time.
 */
#include "WordRules.h"

#include "CharClasses.h"

namespace {

template <typename Inside> WordSpan runAround(const QString& line, qsizetype caret, Inside inside) {
    if (caret < 0 || caret >= line.size() || !inside(line[caret]))
        return {caret, caret};
    qsizetype start = caret;
    qsizetype end = caret + 1;
    while (start > 0 && inside(line[start - 1]))
        --start;
    while (end < line.size() && inside(line[end]))
        ++end;
    return {start, end};
}

} // namespace

WordSpan WordAtCaret(const QString& line, qsizetype caret) {
    return runAround(line, caret, IsIdentChar);
}

WordSpan WordAtCaretKo(const QString& line, qsizetype caret) {
    return runAround(line, caret, [](QChar c) { return !IsWordBreakChar(c); });
}

// A caret just behind a word still selects it: in "ab cd" caret 2 gives {0, 2}, where WordAtCaret
// gives the empty {2, 2}.
WordSpan SelectWordAtCaret(const QString& line, qsizetype caret) {
    caret = qBound<qsizetype>(0, caret, line.size());
    qsizetype start = caret;
    while (start > 0 && !IsWordBreakChar(line[start - 1]))
        --start;
    qsizetype end = caret;
    while (end < line.size() && !IsWordBreakChar(line[end]))
        ++end;
    return {start, end};
}

QString WordText(const QString& line, WordSpan span) {
    if (span.isEmpty())
        return {};
    QString word = line.mid(span.start, span.length());
    qsizetype first = 0;
    qsizetype last = word.size();
    // The two bounds stop at each other, so a span of blanks gives an empty text.
    while (first < last && word[first].unicode() <= 32)
        ++first;
    while (last > first && word[last - 1].unicode() <= 32)
        --last;
    return word.mid(first, last - first);
}
