// Linux: the desktop's viewers with SyncTeX, each behind its adapter (viewers/).
#include "PdfViewer.h"

#include "DesktopAssociation.h"
#include "viewers/ViewerAdapters.h"

// Matches any part of the name without regard to case, so "org.kde.okular.desktop" and
// "/usr/bin/okular" both give the Okular adapter. The first match in this order wins; no match
// gives null.
std::unique_ptr<PdfViewer> SyncTeXViewerFor(const QString& nameOrProgram) {
    const QString upper = nameOrProgram.toUpper();
    if (upper.contains(u"ZATHURA"))
        return MakeZathuraViewer();
    if (upper.contains(u"OKULAR"))
        return MakeOkularViewer();
    if (upper.contains(u"QPDFVIEW"))
        return MakeQpdfviewViewer();
    if (upper.contains(u"EVINCE"))
        return MakeEvinceViewer();
    return nullptr;
}

QString DesktopPdfViewer() {
    return DesktopAssociation::DefaultDesktopEntry(
        DesktopAssociation::MimeTypeForName(QStringLiteral(".pdf")));
}

std::unique_ptr<PdfViewer> DesktopSyncTeXViewer() {
    // Without a default PDF program the name is empty, matches nothing and gives null.
    return SyncTeXViewerFor(DesktopPdfViewer());
}

void SetInverseSearchHandler(InverseSearchHandler handler) {
    ListenForEvinceInverseSearch(handler);
}
