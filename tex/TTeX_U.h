#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ConsoleHost;
class PdfViewer;
struct ProgramStart;

// The settings read anew before each action.
struct TTeXSystem {
    bool IsTeXLive = false;
    QString userDefinedPDFViewer;
    bool PDFCloseWhenMakePDF = true;
};

// The tool-chain driver: the one object through which the editor builds and views
// documents. One instance lives for the whole run (held by the process's guard).
//
// The document fields describe the file of the last SetCurrentFile:
//   FileName        full path of the compile target, the main project file
//   BaseName        its file name without folder and last extension
//   WorkDir         its folder, no trailing separator; working folder of every tool
//   PdfFileName     FileName with the extension ".pdf"
//   EditedFileName  the file handed in, expanded and quoted; the forward-search source
class TTeX {
public:
    TTeX();
    ~TTeX() = default;

    TTeX(const TTeX&) = delete;
    TTeX& operator=(const TTeX&) = delete;

    // --- The current document.
    // Makes name the current document, following its main-project marker, and makes
    // the document's folder the process's current folder. A PDF is shown instead and
    // leaves the document fields as they were.
    void SetCurrentFile(const QString& name);

    // --- Settings.
    QString IniFileName() const;
    // A folder of Hunspell dictionaries, or empty. Callers add "/" and the file name.
    QString DictionaryFolder() const;
    // Fills the record; writes the two TeXSystem keys when missing (throws
    // std::runtime_error "Unable to write to <file>" when it cannot), and on its first
    // call asks kpsewhich for the fonts.conf location. The file is read once per
    // action: the steps of one build or view share what the first step read.
    void ReadTeXSystem(TTeXSystem& system);

    // --- Running outside programs.
    // Starts program on the current document when the input it needs (the document
    // with extension ext, or the PDF for "pdf") exists; otherwise warns.
    void RunTool(const QString& ext, const QString& program, const QString& args, bool wait,
                 bool show);
    void RunToolShown(const QString& ext, const QString& program, const QString& args, bool wait);
    void LaunchTool(const QString& program, const QString& args, bool wait, bool show);
    void RunAndWait(const QString& program, const QString& args, bool show);
    // What a hidden console command printed (standard output and error), or empty.
    QString CaptureOutput(const QString& command);
    // The program the desktop opens file with, quoted when it holds a blank; or empty.
    QString FindAssociatedProgram(const QString& file) const;

    // --- Building.
    // Runs xelatex once on the current document.
    void Compile();
    // Quick view: closes the old PDF when the settings say so, runs xelatex to its
    // end and shows the PDF (forward search to line and column with SumatraPDF).
    void BuildAndView(int line, int column);
    // The PDF viewer reads SyncTeX data: SumatraPDF, or one of the desktop's viewers
    // (zathura, Okular, qpdfview, Evince) configured or, with none configured,
    // associated with PDF files.
    bool ViewerReadsSyncTeX();
    // Hands the whole build to veskltxmk.
    void FinalBuild();

    // --- Viewers.
    void ViewOutput(int line, int column);
    // Numbered viewer actions: 2 views the PDF, 3 closes it.
    void ToolAction(int action);
    void ClosePdfInAdobe();
    // Ends every process whose executable name holds name (in any case).
    void EndProcessesByName(const QString& name);
    QString FindSumatra();
    void SumatraForwardSearch(int line, int column);

    // The environment of every program the driver starts: the distribution's
    // stand-ins first on PATH, their TeX files on TEXINPUTS.
    QProcessEnvironment ToolEnvironment() const;

    QString FileName;
    QString BaseName;
    QString WorkDir;
    QString PdfFileName;
    QString EditedFileName;
    bool WaitForTools = false;
    QString FontsConfPath;

    // Where the program lives (its real path), and its folder of stand-in tools.
    QString ProgramFile;
    QString DistFolder;
    // Where shown runs put their output; none keeps it out of sight.
    ConsoleHost* Console = nullptr;
    // Brings the application's window to the front.
    std::function<void()> BringToFront;
    // The window's PDF pane, when it has one: shows pdf, at line of source (a full
    // path) when line is above 0.
    std::function<void(const QString& pdf, const QString& source, int line, int column)>
        ShowInPane;
    // The settings choose the pane: userDefinedPDFViewer is "PelRavolt" (any letter
    // case), or names no viewer while the desktop's viewer for PDF reads no SyncTeX.
    bool PaneIsViewer(const TTeXSystem& system) const;

private:
    // One action of the driver (a build, a view): the settings are read once in it.
    class ActionScope {
    public:
        explicit ActionScope(TTeX& driver);
        ~ActionScope();
        ActionScope(const ActionScope&) = delete;
        ActionScope& operator=(const ActionScope&) = delete;

    private:
        TTeX& driver_;
    };
    int actionDepth_ = 0;
    std::optional<TTeXSystem> actionSystem_;

    void bringToFront();
    // The desktop viewer with SyncTeX support that shows PDFs: the configured one, or
    // with none configured the desktop's default for PDF; null for any other.
    std::unique_ptr<PdfViewer> syncTeXViewer(const TTeXSystem& system) const;
    // Shows the PDF in that viewer (at line, when it is above 0); warns when the PDF
    // is missing or the viewer cannot be started.
    void showInViewer(PdfViewer& viewer, int line, int column);
    void showInPane(int line, int column);
    ProgramStart toolStart(const QString& program, const QString& args, bool show) const;
    // A document whose names would change what a command line does is refused with
    // a warning: a double quote in its path, or a base name starting with "-".
    bool refusesDocument(const QString& path);
};
