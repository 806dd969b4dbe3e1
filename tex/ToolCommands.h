#pragma once

#include <QString>

// The texts the driver puts on the command lines of the TeX tools and sends to the
// viewers, exactly as they have always been written (blanks included: the pieces are
// joined with nothing between them).

#include <QStringList>

// A command of the TeX tools: the program and its argument list, and the command
// line's text as the console titles it (program, one blank, the argument text with its
// blanks as they have always been written). Both come from the same pieces, so the
// text split by the command-line rules is the argument list.
struct ToolCommand {
    QString program;
    QStringList arguments;
    QString text;
};

// What an XeLaTeX run is asked to do.
struct EngineRun {
    bool isTeXLive = false;
    bool syncTeX = false;    // the viewer reads SyncTeX: -synctex=-1 (TeX Live only)
    bool shellEscape = true; // the builds of the build menu allow it; live preview does not
    bool nonstop = false;    // -interaction=nonstopmode
    QString jobName;         // -jobname=, when not TeX's own
    QString input;           // the file named last, relative to the working folder
};
ToolCommand XeLaTeXCommand(const EngineRun& run);

// Engine options before the file name (with shell escape, as the build menu runs it).
QString EngineOptions(bool isTeXLive, bool syncTeX);

// veskltxmk's command for a base name: with syncTeX the engine writes SyncTeX data
// (as Compile's -synctex=-1 does), with preview latexmk shows the result (-pv).
ToolCommand FinalBuildCommand(const QString& baseName, bool syncTeX = false, bool preview = true);
// Its argument text.
QString FinalBuildArguments(const QString& baseName, bool syncTeX = false, bool preview = true);

// The value of userDefinedPDFViewer that chooses the window's own PDF pane.
inline const QString PaneViewerName = QStringLiteral("PelRavolt");

// The forward-search source: the edited file's name when it lies in the PDF's
// folder, a path relative to it (with "/") below it, its full path elsewhere; in
// double quotes. Both names may carry quotes of QuotePath, which are dropped.
QString ForwardSearchSourceName(const QString& editedFileName, const QString& pdfFileName);

QString ForwardSearchCommand(const QString& pdfFileName, const QString& sourceName, int line,
                             int column);

// The inverse-search options SumatraPDF is started with for an editor command line
// in TEXEDIT (%d becomes %l, %s becomes %f, quotes are escaped); empty without one.
QString InverseSearchOptions(const QString& texEdit);

QString AdobeCloseCommand(const QString& pdfFileName);

// The viewer's name holds FOXIT or PDFPLUS (in any case).
bool IsFoxitLike(const QString& name);
