#pragma once

class TEditor_F;

// Edit → "Word count": the words of the current file, of the selection and of the
// whole project (the files the outline knows), as WordCount counts them; open files
// from their tabs, unsaved text included.
namespace WordCountReport {

void Show(TEditor_F& window);

} // namespace WordCountReport
