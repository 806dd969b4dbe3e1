/*
 * Settles the paths of a build in two steps: the first For reads the file for a marker and falls
 * back to the file itself, the second checks that both files exist and fills the value. A marker
 * is followed once, not onward from the file it names.
 */
#include "BuildTarget.h"
#include "SettledRead.h"

#include "PathText.h"
#include "ProjectMarker.h"

#include <QFile>
#include <QFileInfo>

BuildTarget BuildTarget::For(const QString& name) {
    const QString handed = ExpandFileName(name);
    QString main = handed;
    const SettledRead read =
        handed.isEmpty() ? SettledRead{} : ReadFileSettled(handed, 0, 64 * 1024 * 1024);
    if (read.ok) {
        const QString named = ProjectMainFromMarker(read.bytes, QFileInfo(handed).absolutePath());
        if (FileExists(named))
            main = named;
    }
    return For(handed, main);
}

BuildTarget BuildTarget::For(const QString& name, const QString& main) {
    BuildTarget target;
    const QString handed = ExpandFileName(name);
    if (!FileExists(handed) || !FileExists(main))
        return target;
    target.EditedFileName = QuotePath(handed);
    // FileName stays empty here, so IsDocument() is false.
    if (ExtractFileExt(main).toUpper() == u".PDF") {
        target.PdfToShow = main;
        return target;
    }
    const QFileInfo info(main);
    target.FileName = main;
    target.BaseName = info.completeBaseName();
    target.WorkDir = info.absolutePath();
    target.PdfFileName = ChangeFileExt(main, QStringLiteral(".pdf"));
    return target;
}
