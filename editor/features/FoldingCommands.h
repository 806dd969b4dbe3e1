#pragma once

class WindowFrame;

// The folding items of the Edit menu: fold or unfold the block at the caret, fold the
// shown text to chapters, sections, subsections or subsubsections, unfold all.
void AddFoldingCommands(WindowFrame& frame);
