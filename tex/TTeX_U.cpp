#include "TTeX_U.h"

#include "PathText.h"
#include "ProgramIdentity.h"
#include "ProjectMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTeX::TTeX() : ProgramFile(ProgramIdentity::ExecutablePath()) {
    DistFolder = QFileInfo(ProgramFile).absolutePath() + QStringLiteral("/dist");
    if (!QFileInfo(DistFolder).isDir())
        DistFolder.clear();
    SetCurrentFile(QString());
}

void TTeX::SetCurrentFile(const QString& name) {
    // Expanded before the current folder moves, so that a relative name goes on
    // naming the file the caller meant.
    const QString handed = ExpandFileName(name);
    EditedFileName = FileExists(handed) ? QuotePath(handed) : QString();

    QString main;
    if (FileExists(handed)) {
        main = handed;
        const QString folder = QFileInfo(handed).absolutePath();
        QDir::setCurrent(folder);
        QFile file(handed);
        if (file.open(QIODevice::ReadOnly)) {
            const QString named = ProjectMainFromMarker(file.readAll(), folder);
            if (FileExists(named))
                main = named;
        }
    }

    if (!FileExists(main)) {
        FileName.clear();
        BaseName.clear();
        WorkDir.clear();
        return;
    }

    if (ExtractFileExt(main).toUpper() == u".PDF") {
        const QString kept = PdfFileName;
        PdfFileName = main;
        ToolAction(2);
        PdfFileName = kept;
        return;
    }

    FileName = main;
    const QFileInfo info(FileName);
    BaseName = info.completeBaseName();
    WorkDir = info.absolutePath();
    PdfFileName = ChangeFileExt(FileName, QStringLiteral(".pdf"));
    QDir::setCurrent(WorkDir);
}
