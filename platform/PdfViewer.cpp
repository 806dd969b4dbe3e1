#include "PdfViewer.h"

#include "CommandLine.h"

namespace PdfViewers {

QString EditorCommand(const QString& program, const QString& filePlaceholder,
                      const QString& linePlaceholder) {
    QString quoted = program;
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return u'\'' + quoted + QStringLiteral("' ") + CommandLine::InverseSearchOption + u' ' +
           filePlaceholder + QStringLiteral(" -L") + linePlaceholder;
}

QString CannotStart(const QString& viewerName) {
    return viewerName + QStringLiteral(": the PDF viewer cannot be started.");
}

} // namespace PdfViewers
