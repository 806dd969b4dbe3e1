// Linux: the desktop's viewers with SyncTeX, each behind its adapter (viewers/).
#include "PdfViewer.h"

#include "DesktopAssociation.h"
#include "Programs.h"
#include "viewers/ViewerAdapters.h"

#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

// Matches on a substring in any letter case, so /usr/bin/zathura and org.kde.okular.desktop both
// find their adapter. The tests run in order and the first hit wins; a name that fits none, an
// empty one included, gives null, which callers must check for.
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

std::unique_ptr<PdfViewer> DesktopSyncTeXViewer() {
    return SyncTeXViewerFor(DesktopAssociation::DefaultDesktopEntry(
        DesktopAssociation::MimeTypeForName(QStringLiteral(".pdf"))));
}

void SetInverseSearchHandler(InverseSearchHandler handler) {
    ListenForEvinceInverseSearch(handler);
}

namespace PdfViewers {

bool StartDetached(const QString& program, const QStringList& arguments,
                   const PdfViewRequest& request) {
    // Looked up with the request's environment, the one the viewer itself is given below.
    const QString resolved = ResolveProgram(program, request.environment);
    if (resolved.isEmpty())
        return false;
    QProcess process;
    process.setProgram(resolved);
    process.setArguments(arguments);
    // The PDF's own folder, made absolute, whatever folder the editor runs in.
    process.setWorkingDirectory(QFileInfo(request.pdf).absolutePath());
    process.setProcessEnvironment(request.environment);
    // With all three streams on the null device the viewer neither takes input from the editor's
    // terminal nor prints into it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own: the viewer outlives the editor and its console pages.
    process.setChildProcessModifier([] { ::setsid(); });
    // True means only that the process was started, not that it shows the PDF.
    return process.startDetached();
}

} // namespace PdfViewers
