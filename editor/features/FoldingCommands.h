#pragma once

class TabsFrame;
class QMenu;

// The folding items of the Edit menu: fold or unfold the block at the caret, fold the
// shown text to chapters, sections, subsections or subsubsections, unfold all.
void AddFoldingCommands(QMenu* edit, TabsFrame& tabs);
