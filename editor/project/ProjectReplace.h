#pragma once

#include <QList>
#include <QString>

#include <functional>

class TextSearchEngine;
class TSynEdit;

// Changing lines across a project's files. A plan of every changed line is made from
// the files' texts first and shown to the user; only then are the files changed, each
// line only if it still reads as it did when the plan was made. A file in a tab is
// changed in its editor, in one undo step; a file in no tab is read again, changed in
// those lines only and written back with the safe save in its own encoding, mark and
// line breaks.
namespace ProjectReplace {

struct LineChange {
    int line = 0; // from 1
    QString before;
    QString after;
};

struct FileChange {
    QString file;
    QList<LineChange> lines;
    int replacements = 0;
};

// A line's new text, or the line itself when nothing in it changes; count is given the
// number of changes made in it.
using LineEdit = std::function<QString(const QString& line, int* count)>;

// The lines of text (lines joined by "\n") that edit changes.
FileChange Plan(const QString& file, const QString& text, const LineEdit& edit);

// Replaces every match of engine (prepared) with replaceText, taken literally. The engine
// must outlive the edit; a line it gives up on throws std::runtime_error.
LineEdit Replacing(const TextSearchEngine& engine, const QString& replaceText);

// Renames a label: the key from in \label and in the \ref family (lists such as
// \cref{a,from} included) becomes to; citation keys and other text are left alone.
LineEdit RenamingLabel(const QString& from, const QString& to);

// Changes the file in no tab as planned. Empty when written; otherwise why nothing was
// written (the file changed since the plan, holds bytes its encoding cannot read, would
// need characters its encoding cannot write, or could not be saved).
QString ApplyToFile(const FileChange& change);

// Changes the text of editor as planned, in one undo step; lines that no longer read
// as planned are left. Returns the number of lines changed.
int ApplyToEditor(TSynEdit& editor, const FileChange& change);

} // namespace ProjectReplace
