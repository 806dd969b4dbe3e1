/*
 * Lets the user pick a printer, then sends it the editor's whole text or the lines its selection
 * touches.
 */
#include "EditorPrinting.h"

#include "CommonDialogs.h"
#include "TSynEdit.h"

#include <Qsci/qsciprinter.h>

void PrintEditorText(QWidget* parent, TSynEdit& editor) {
    QsciPrinter printer(QPrinter::HighResolution);
    if (!CommonDialogs::GetPrinter(parent, printer, editor.HasSelection()))
        return;
    printer.setPageMargins(QMarginsF(25, 25, 15, 25), QPageLayout::Millimeter);
    printer.setColorMode(QPrinter::Color);
    printer.setMagnification(-1); // one point smaller than the editor's font
    printer.setWrapMode(QsciScintilla::WrapWord);
    int from = -1;
    int to = -1;
    // The cast is needed because QsciPrinter's own printRange hides QPrinter's. Left at -1, from
    // and to stand for the first and last line, so the whole text is printed.
    if (static_cast<QPrinter&>(printer).printRange() == QPrinter::Selection &&
        editor.HasSelection()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        from = lineFrom;
        to = lineTo;
    }
    printer.printRange(&editor, from, to);
}
