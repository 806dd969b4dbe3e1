/*
 * Builds the command a viewer runs for inverse search, and starts viewers as processes independent
 * of the editor. A failed start is reported only through the return value; CannotStart supplies
 * the words, and showing them is left to the caller.
 */
#include "PdfViewer.h"

#include "ChildProcess.h"
#include "CommandLine.h"
#include "Programs.h"

#include <QFileInfo>
#include <QProcess>

namespace PdfViewers {

QString EditorCommand(const QString& program, const QString& filePlaceholder,
                      const QString& linePlaceholder) {
    QString quoted = program;
    // Inside single quotes a quote cannot be escaped, so it closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    // Only the program is quoted; the placeholders go in as given, for the viewer to fill in.
    return u'\'' + quoted + QStringLiteral("' ") + CommandLine::InverseSearchOption + u' ' +
           filePlaceholder + QStringLiteral(" -L") + linePlaceholder;
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const PdfViewRequest& request) {
    // An empty result means the program was not found, and nothing is started.
    const QString resolved = ResolveProgram(program, request.environment);
    if (resolved.isEmpty())
        return false;
    QProcess process;
    process.setProgram(resolved);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(request.pdf).absolutePath());
    process.setProcessEnvironment(request.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // On its own: the viewer outlives the editor and its console pages.
    ChildProcess::OnItsOwn(process);
    return process.startDetached();
}

QString CannotStart(const QString& viewerName) {
    return viewerName + QStringLiteral(": the PDF viewer cannot be started.");
}

} // namespace PdfViewers
