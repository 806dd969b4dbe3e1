#pragma once

#include <QString>

// Pages of one PDF put in place of pages of another, as a new PDF: the live preview's
// whole run with one chapter's pages taken from a run of that chapter alone. The whole
// run's document stays what it is (its outline, page labels and named destinations);
// named destinations on the replaced pages are taken from the chapter's run where it has
// them, so that hyperref's contents, \ref and bookmark links land on the new pages.
namespace PdfSplice {

// The number of pages of pdf, or -1 with the reason in error (not a PDF, damaged).
int PageCount(const QString& pdf, QString* error);

struct Pages {
    QString full, part;              // the two PDFs
    int fullFirst = 0, fullLast = 0; // pages of full replaced (from 1)
    int partFirst = 0, partLast = 0; // by these pages of part
};
// Writes the spliced PDF to out; false with the reason in error (a range that is not
// in its PDF, a PDF that cannot be read, a file that cannot be written).
bool Write(const Pages& pages, const QString& out, QString* error);

} // namespace PdfSplice
