/*
 * Finds text in a range of the editor, then selects one match, replaces it, or replaces them all.
 * The range is fixed first as two line and column pairs; the engine then gets one line at a time,
 * so no match spans a line break. A single search stops at the first line with a match, while
 * replace all builds the new text of the whole range and swaps it in once. Columns count UTF-16
 * units but Scintilla counts UTF-8 bytes, so columns are converted before they reach the editor.
 */
#include "EditorSearch.h"

#include "SearchEngines.h"
#include "TSynEdit.h"

#include <stdexcept>

namespace {

struct Pos {
    int line = 0;
    qsizetype col = 0;
};

// QScintilla returns a line with its break; without it, a column at the text's size is the line's
// end.
QString lineText(const TSynEdit& editor, int line) {
    QString text = editor.text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// text must be the line's present content. With "가b" on a line that starts at byte 100, column 1
// gives 103, because the syllable takes three bytes.
long bytePos(TSynEdit& editor, const QString& text, int line, qsizetype col) {
    return editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line)) +
           long(QStringView(text).left(col).toUtf8().size());
}

} // namespace

int EditorSearch(TSynEdit& editor, TextSearchEngine& engine, const QString& findText,
                 const QString& replaceText, const SearchOptions& o) {
    if (findText.isEmpty())
        return 0;
    QString error;
    if (!engine.Prepare(findText, o.matchCase, o.wholeWord, &error))
        throw std::runtime_error(error.toStdString());

    Pos start, end;
    if (o.selectedOnly && editor.HasSelection()) {
        const TSynEdit::CharPos a = editor.SelectionStart();
        const TSynEdit::CharPos b = editor.SelectionEnd();
        start = {a.line, a.column};
        end = {b.line, b.column};
    } else {
        const int caretLine = editor.CaretY() - 1;
        // The caret can stand in virtual space past the line's end, so its column is cut to the
        // text's length.
        const Pos caret{caretLine,
                        qMin<qsizetype>(editor.CaretX() - 1, lineText(editor, caretLine).size())};
        const int last = editor.lines() - 1;
        if (o.backwards) {
            start = {0, 0};
            end = caret;
        } else {
            start = caret;
            end = {last, lineText(editor, last).size()};
        }
    }

    const auto matchesOn = [&](int line, const QString& text) {
        const qsizetype from = line == start.line ? start.col : 0;
        const qsizetype to = line == end.line ? qMin(end.col, text.size()) : text.size();
        return from > to ? std::vector<LineMatch>{} : engine.Matches(text, from, to);
    };

    if (!o.replaceAll) {
        const int step = o.backwards ? -1 : 1;
        for (int line = o.backwards ? end.line : start.line;
             o.backwards ? line >= start.line : line <= end.line; line += step) {
            const QString text = lineText(editor, line);
            const std::vector<LineMatch> found = matchesOn(line, text);
            if (found.empty())
                continue;
            const LineMatch m = o.backwards ? found.back() : found.front();
            const long a = bytePos(editor, text, line, m.start);
            const long b = bytePos(editor, text, line, m.start + m.length);
            if (o.replace) {
                editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, a, b);
                editor.beginUndoAction();
                editor.replaceSelectedText(replaceText);
                editor.endUndoAction();
            } else if (o.backwards) {
                // Anchor at the end, caret at the start: the next backwards search ends at the
                // caret and so stops before this match.
                editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, b, a);
            } else {
                editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, a, b);
            }
            editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
            return 1;
        }
        return 0;
    }

    // Replace all: the range is rebuilt once and replaced in one step.
    QString rebuilt;
    int count = 0;
    qsizetype firstReplaced = -1; // in rebuilt
    qsizetype lastReplacedEnd = -1;
    // Nothing is edited in this loop, so an exception from the engine leaves the text as it was.
    for (int line = start.line; line <= end.line; ++line) {
        const QString text = lineText(editor, line);
        const qsizetype from = line == start.line ? start.col : 0;
        const qsizetype to = line == end.line ? qMin(end.col, text.size()) : text.size();
        qsizetype copied = from;
        // With "-" replaced by "+" in "a-b-c", the loop adds "a", "+", "b" and "+"; the rest, "c",
        // is added after it.
        for (const LineMatch& m : matchesOn(line, text)) {
            rebuilt += QStringView(text).mid(copied, m.start - copied);
            if (firstReplaced < 0)
                firstReplaced = rebuilt.size();
            rebuilt += replaceText;
            lastReplacedEnd = rebuilt.size();
            copied = m.start + m.length;
            ++count;
        }
        rebuilt += QStringView(text).mid(copied, to - copied);
        if (line < end.line)
            rebuilt += u'\n';
    }
    if (count == 0)
        return 0;
    // Both ends are measured before the edit, while the columns still fit the lines.
    const long a = bytePos(editor, lineText(editor, start.line), start.line, start.col);
    const long b = bytePos(editor, lineText(editor, end.line), end.line, end.col);
    const QByteArray bytes = rebuilt.toUtf8();
    // Wrapping every replaced line at once would cost seconds on a large text; with
    // wrapping switched on again afterwards, lines are wrapped as they come into view.
    const QsciScintilla::WrapMode wrap = editor.wrapMode();
    editor.setWrapMode(QsciScintilla::WrapNone);
    editor.beginUndoAction();
    editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, a, b);
    editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, long(bytes.size()),
                         bytes.constData());
    editor.endUndoAction();
    editor.setWrapMode(wrap);
    // This offset counts UTF-16 units in rebuilt and is turned into bytes below. Adding it to a is
    // right after the edit too, since nothing before the range has changed.
    const qsizetype caretAt = o.backwards ? firstReplaced : lastReplacedEnd;
    const long caret = a + long(QStringView(rebuilt).left(caretAt).toUtf8().size());
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, caret, caret);
    editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    return count;
}
