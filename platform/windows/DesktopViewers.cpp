// Windows: the viewers are the driver's own (SumatraPDF and Adobe Reader through DDE,
// else the program associated with PDF files); no desktop viewer needs an adapter, and
// inverse search comes as a start of the program with -L, not over a bus.
#include "PdfViewer.h"

#include "Programs.h"

#include <QFileInfo>
#include <QProcess>

std::unique_ptr<PdfViewer> SyncTeXViewerFor(const QString&) {
    return nullptr;
}

std::unique_ptr<PdfViewer> DesktopSyncTeXViewer() {
    return nullptr;
}

void SetInverseSearchHandler(InverseSearchHandler) {}

namespace PdfViewers {

bool StartDetached(const QString& program, const QStringList& arguments,
                   const PdfViewRequest& request) {
    const QString resolved = ResolveProgram(program, request.environment);
    if (resolved.isEmpty())
        return false;
    QProcess process;
    process.setProgram(resolved);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(request.pdf).absolutePath());
    process.setProcessEnvironment(request.environment);
    return process.startDetached();
}

} // namespace PdfViewers
