#include "TTeX_U.h"

#include "CommandChannel.h"
#include "PathText.h"
#include "ProjectMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTeX::TTeX() { SetCurrentFile(QString()); }

void TTeX::SetCurrentFile(const QString& name) {
    EditedFileName = FileExists(name) ? QuotePath(ExpandFileName(name)) : QString();

    QString main;
    if (FileExists(name)) {
        main = name;
        const QString folder = QFileInfo(name).absolutePath();
        QDir::setCurrent(folder);
        QFile file(name);
        if (file.open(QIODevice::ReadOnly)) {
            const QString named = ProjectMainFromMarker(file.readAll(), folder);
            if (!named.isEmpty())
                main = named;
        }
        if (!FileExists(main))
            main = name;
    }

    if (!FileExists(main)) {
        FileName.clear();
        BaseName.clear();
        WorkDir.clear();
        return;
    }

    if (ExtractFileExt(main).toUpper() == u".PDF") {
        const QString kept = PdfFileName;
        PdfFileName = ExpandFileName(main);
        ToolAction(2);
        PdfFileName = kept;
        return;
    }

    FileName = ExpandFileName(main);
    const QFileInfo info(FileName);
    BaseName = info.completeBaseName();
    WorkDir = info.absolutePath();
    PdfFileName = ChangeFileExt(FileName, QStringLiteral(".pdf"));
    QDir::setCurrent(WorkDir);
}

void TTeX::ToolAction(int action) {
    // Viewing and closing the PDF come with the viewer control.
    Q_UNUSED(action);
}

void TTeX::SendMessage_COPYDATA(const QString& TargetWindow, std::uint32_t Code,
                                const QByteArray& Text) {
    if (TargetWindow.isEmpty())
        return;
    CommandChannel::SendCopyData(TargetWindow, Code, Text);
}
