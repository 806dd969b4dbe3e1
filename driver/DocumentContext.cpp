/*
 * Merges each command's target into the kept one and returns a copy of the result.
 */
#include "DocumentContext.h"

DocumentContext::Step DocumentContext::Take(const BuildTarget& handed) {
    Step step;
    current_.EditedFileName = handed.EditedFileName;
    if (!handed.PdfToShow.isEmpty()) {
        step.pdfToShow = handed.PdfToShow;
    } else if (handed.IsDocument()) {
        current_ = handed;
    } else {
        // Only these three are emptied; the other fields outlive the document.
        current_.FileName.clear();
        current_.BaseName.clear();
        current_.WorkDir.clear();
    }
    step.target = current_;
    return step;
}
