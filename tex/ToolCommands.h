#pragma once

#include <QString>

// The texts the driver puts on the command lines of the TeX tools and sends to the
// viewers, exactly as they have always been written (blanks included: the pieces are
// joined with nothing between them).

// Engine options before the file name.
QString EngineOptions(bool isTeXLive, bool sumatraIsViewer);

// veskltxmk's arguments for a base name: with syncTeX the engine writes SyncTeX data
// (as Compile's -synctex=-1 does), with preview latexmk shows the result (-pv).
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
