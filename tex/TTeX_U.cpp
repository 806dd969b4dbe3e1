/*
 * Sets up the driver and keeps its document fields in step with the last file handed in, while a
 * PDF handed in is shown through a changed copy of those fields, so that the document to build
 * stays current.
 */
#include "TTeX_U.h"

#include "PathText.h"
#include "ProgramIdentity.h"

#include <QFileInfo>

TTeX::TTeX() : ProgramFile(ProgramIdentity::ExecutablePath()) {
    DistFolder = QFileInfo(ProgramFile).absolutePath() + QStringLiteral("/dist");
    // With DistFolder empty, ToolEnvironment leaves PATH and TEXINPUTS as the system has them.
    if (!QFileInfo(DistFolder).isDir())
        DistFolder.clear();
    SetCurrentFile(QString());
}

void TTeX::SetCurrentFile(const QString& name) {
    const BuildTarget target = BuildTarget::For(name);
    EditedFileName = target.EditedFileName;
    if (!target.PdfToShow.isEmpty()) {
        BuildTarget shown = Current();
        shown.PdfFileName = target.PdfToShow;
        ToolAction(shown, 2);
        return;
    }
    FileName = target.FileName;
    BaseName = target.BaseName;
    WorkDir = target.WorkDir;
    // A name that is no document keeps the PDF of the last one.
    if (target.IsDocument())
        PdfFileName = target.PdfFileName;
}

BuildTarget TTeX::Current() const {
    BuildTarget target;
    target.FileName = FileName;
    target.BaseName = BaseName;
    target.WorkDir = WorkDir;
    target.PdfFileName = PdfFileName;
    target.EditedFileName = EditedFileName;
    return target;
}
