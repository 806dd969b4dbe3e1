// pdfopen --file FILE: has the desktop's PDF viewer show FILE, and returns.
//
// A viewer that reads SyncTeX data (zathura, Okular, qpdfview, Evince) is asked for
// the window that already shows FILE, which reloads it; only when there is none does
// a new window open, with the editor's inverse-search command. Any other viewer gets
// FILE through xdg-open. The editor is the program named by PELRAVOLT_PROGRAM, or the
// PelRavolt beside this tool's folder.
#include "PdfViewer.h"
#include "viewers/ViewerBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString file;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--file" && i + 1 < args.size())
            file = args[++i];
        else if (args[i].startsWith(u"--file="))
            file = args[i].mid(7);
    }
    if (file.isEmpty()) {
        std::fputs("usage: pdfopen --file FILE\n", stderr);
        return 2;
    }
    const QFileInfo info(file);
    if (!info.isFile()) {
        std::fprintf(stderr, "pdfopen: %s: no such file\n", QFile::encodeName(file).constData());
        return 1;
    }
    const auto viewer = DesktopSyncTeXViewer();
    if (viewer) {
        PdfViewRequest request;
        request.pdf = info.absoluteFilePath();
        request.editorProgram = qEnvironmentVariable("PELRAVOLT_PROGRAM");
        if (request.editorProgram.isEmpty())
            request.editorProgram = QDir(QCoreApplication::applicationDirPath())
                                        .absoluteFilePath(QStringLiteral("../PelRavolt"));
        if (viewer->Show(request)) {
            PdfViewers::WaitForPendingCalls(20000);
            return 0;
        }
    }
    // The viewer outlives this call and has no ties to our streams.
    QProcess open;
    open.setProgram(QStringLiteral("xdg-open"));
    open.setArguments({file});
    open.setStandardInputFile(QProcess::nullDevice());
    open.setStandardOutputFile(QProcess::nullDevice());
    open.setStandardErrorFile(QProcess::nullDevice());
    return open.startDetached() ? 0 : 1;
}
