#pragma once

#include <QList>

class TSynEdit;

// Folding in an editor: at the caret, all sections, and the folded lines kept in a
// session. The fold levels come from the highlighter (TeXFolding.h).
namespace Folding {

// Folds (or unfolds) the block the caret is in: its own heading, or the heading of
// the block around it.
void AtCaret(TSynEdit& editor, bool fold);
// Folds every sectioning heading (\part … \subsubsection).
void AllSections(TSynEdit& editor);
// The heading lines (from 0) folded now, and folding them again.
QList<int> Folded(TSynEdit& editor);
void Fold(TSynEdit& editor, const QList<int>& lines);

} // namespace Folding
