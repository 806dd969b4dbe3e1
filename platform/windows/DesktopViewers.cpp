// Windows: the viewers are the driver's own (SumatraPDF and Adobe Reader through DDE,
// else the program associated with PDF files); no desktop viewer needs an adapter, and
// inverse search comes as a start of the program with -L, not over a bus.
#include "PdfViewer.h"

std::unique_ptr<PdfViewer> SyncTeXViewerFor(const QString&) {
    return nullptr;
}

QString DesktopPdfViewer() {
    return {};
}

std::unique_ptr<PdfViewer> DesktopSyncTeXViewer() {
    return nullptr;
}

void SetInverseSearchHandler(InverseSearchHandler) {}
