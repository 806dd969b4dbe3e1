#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The desktop's PDF viewers that read SyncTeX data: each has its own way in
// (command-line options, D-Bus), hidden behind this one interface. A viewer shows a
// PDF in the one window that already shows it (which reloads the file on its own),
// or starts detached with it; given a source line it moves there (forward search).
// Inverse search comes back as a start of the editor's own program with
// "--inverse-search FILE -L<line>", or, for a viewer that signals it on D-Bus, through
// the handler set with SetInverseSearchHandler. No call on the bus is waited for: a
// viewer that does not answer holds nothing up.

struct PdfViewRequest {
    QString pdf;           // full path of the PDF
    QString source;        // full path of the source file for forward search
    int line = 0;          // 1-based source line; 0: show the PDF only
    int column = 0;        // 0-based
    QString editorProgram; // the program a viewer starts for inverse search
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

class PdfViewer {
public:
    virtual ~PdfViewer() = default;
    // The viewer's program name, such as "zathura".
    virtual QString Name() const = 0;
    // Shows the PDF, at the source line when the request names one. Never waits for
    // the viewer, nor for the bus. False when the viewer could not be started; a start
    // that fails after the bus answered is said in a box (CannotStart).
    virtual bool Show(const PdfViewRequest& request) = 0;
};

// The adapter for a viewer named by a program path, a desktop entry or any text that
// holds (in upper case) ZATHURA, OKULAR, QPDFVIEW or EVINCE; null for any other (and
// on Windows, where the viewers are the driver's own: SumatraPDF, Adobe Reader, the
// associated program).
std::unique_ptr<PdfViewer> SyncTeXViewerFor(const QString& nameOrProgram);

// The desktop's default application for PDF files as SyncTeXViewerFor takes it (a
// desktop entry on Linux), or empty. It reads the desktop's settings: a program asks it
// off its window's thread.
QString DesktopPdfViewer();
// The adapter for the desktop's default application for PDF files, or null when that
// is no viewer with SyncTeX support.
std::unique_ptr<PdfViewer> DesktopSyncTeXViewer();

// Inverse search arriving over D-Bus (Evince's SyncSource signal; Linux): file and
// 1-based line. Set by the front end's window; without a handler nobody listens.
using InverseSearchHandler = std::function<void(const QString& file, int line)>;
void SetInverseSearchHandler(InverseSearchHandler handler);

namespace PdfViewers {

// The editor command line for inverse search with placeholders: program quoted for a
// shell-like splitter ('...' with ' escaped), the inverse-search option, then file and
// line placeholders.
QString EditorCommand(const QString& program, const QString& filePlaceholder,
                      const QString& linePlaceholder);

// Starts program with arguments detached (in its own session, standard streams on
// /dev/null) in the PDF's folder. False when it cannot be found or started.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const PdfViewRequest& request);

// What a box says when the viewer could not be started.
QString CannotStart(const QString& viewerName);

} // namespace PdfViewers
