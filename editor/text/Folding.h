#pragma once

#include <QList>

class TSynEdit;

// Folding in an editor: at the caret, all sections, and the folded lines kept in a
// session. The fold levels come from the highlighter (TeXFolding.h).
namespace Folding {

// Folds (or unfolds) the block the caret is in: its own heading, or the heading of
// the block around it.
void AtCaret(TSynEdit& editor, bool fold);
// Folds the headings of rank and below (2 \chapter, 3 \section, 4 \subsection,
// 5 \subsubsection) and opens those above them, so the outline shows down to the
// level above rank.
void ToLevel(TSynEdit& editor, int rank);
// Folds every section under its chapter; chapter and part lines stay open.
void AllSections(TSynEdit& editor);
// Opens every fold.
void UnfoldAll(TSynEdit& editor);
// The heading lines (from 0) folded now, and folding them again.
QList<int> Folded(TSynEdit& editor);
void Fold(TSynEdit& editor, const QList<int>& lines);

} // namespace Folding
