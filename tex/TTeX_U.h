#pragma once

#include "BuildTarget.h"
#include "Programs.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PdfViewer;

// The settings read anew before each action.
struct TTeXSystem {
    bool IsTeXLive = false;
    QString userDefinedPDFViewer;
    bool PDFCloseWhenMakePDF = true;
    // [PelRavolt] PdfPane=0: the user switched the pane off; with no viewer named, the
    // desktop's viewer shows PDFs even when it reads no SyncTeX.
    bool PaneSwitchedOff = false;
};

// The tool-chain driver: the one object through which the editor builds and views
// documents. One instance lives for the whole run (held by the process's guard).
//
// Every build and view acts on a BuildTarget handed in as a value. The builds of the
// build menu are not run here: CompileRun and FinalBuildRun say what to start (after
// their checks and warnings), and the document's build session runs it without
// waiting. The driver reports what the window is to do through its signals.
//
// The document fields are a face over targets, as the tool-chain's own commands know
// them: they describe the file of the last SetCurrentFile, and the field-based
// commands act on Current().
//   FileName        full path of the compile target, the main project file
//   BaseName        its file name without folder and last extension
//   WorkDir         its folder, no trailing separator; working folder of every tool
//   PdfFileName     FileName with the extension ".pdf"
//   EditedFileName  the file handed in, expanded and quoted; the forward-search source
class TTeX : public QObject {
    Q_OBJECT
public:
    TTeX();
    ~TTeX() override = default;

    TTeX(const TTeX&) = delete;
    TTeX& operator=(const TTeX&) = delete;

    // --- The current document.
    // Makes name the current document, following its main-project marker. A PDF is
    // shown instead and leaves the document fields as they were. The process's current
    // folder is never changed: every program gets its working folder.
    void SetCurrentFile(const QString& name);
    // The fields as a target.
    BuildTarget Current() const;

    // --- Settings.
    QString IniFileName() const;
    // A folder of Hunspell dictionaries, or empty. Callers add "/" and the file name.
    QString DictionaryFolder() const;
    // Fills the record; writes the two TeXSystem keys when missing (throws
    // std::runtime_error "Unable to write to <file>" when it cannot), and on its first
    // call asks kpsewhich for the fonts.conf location: off the window's thread, so that
    // a kpsewhich that never answers delays nothing; FontsConfPath is set (and a
    // program that cannot be started said) when the answers are in. The file is read
    // once per action: the steps of one build or view share what the first step read.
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
    // What a captured command printed, or empty with a box that says why.
    static QString OutputOf(const CapturedOutput& captured);
    // The program the desktop opens file with, quoted when it holds a blank; or empty.
    QString FindAssociatedProgram(const QString& file) const;

    // --- Building the current document, as the tool-chain's commands do: Quick view
    // waits for xelatex (WaitForTools) before it shows the PDF.
    void Compile();
    void BuildAndView(int line, int column);
    void FinalBuild();

    // --- Building a target without waiting. A target whose names would change what a
    // command line does is refused first (said in a box), and the final build refuses a
    // base name with a blank (HasBlank). Then the Run functions say what to start, or
    // none when the input is missing (said in a box). Quick view closes the PDF in its
    // viewer first when the settings say so (ClosePdfBeforeBuild), and views the PDF
    // with ViewOutput once the run has ended.
    bool RefusesDocument(const BuildTarget& target);
    bool HasBlank(const BuildTarget& target);
    std::optional<ProgramStart> CompileRun(const BuildTarget& target);
    std::optional<ProgramStart> FinalBuildRun(const BuildTarget& target);
    void ClosePdfBeforeBuild(const BuildTarget& target);

    // The PDF viewer reads SyncTeX data: SumatraPDF, the pane, or one of the desktop's
    // viewers (zathura, Okular, qpdfview, Evince) configured or, with none configured,
    // associated with PDF files.
    bool ViewerReadsSyncTeX();

    // --- Viewers.
    void ViewOutput(int line, int column) { ViewOutput(Current(), line, column); }
    void ViewOutput(const BuildTarget& target, int line, int column);
    // Numbered viewer actions: 2 views the PDF, 3 closes it.
    void ToolAction(int action) { ToolAction(Current(), action); }
    void ToolAction(const BuildTarget& target, int action);
    void ClosePdfInAdobe(const QString& pdf);
    // Ends every process whose executable name holds name (in any case).
    void EndProcessesByName(const QString& name);
    QString FindSumatra();
    void SumatraForwardSearch(const BuildTarget& target, int line, int column);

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
    // The window has a PDF pane (ShowInPane reaches it).
    bool HasPane = false;
    // The settings choose the pane: userDefinedPDFViewer is "PelRavolt" (any letter
    // case), or names no viewer while the desktop's viewer for PDF reads no SyncTeX and
    // the pane was not switched off.
    bool PaneIsViewer(const TTeXSystem& system) const;

signals:
    // The window's PDF pane is to show pdf, at line of source (a full path) when line
    // is above 0.
    void ShowInPane(const QString& pdf, const QString& source, int line, int column);
    // The application's window is to come to the front.
    void BringToFront();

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

    bool fontsConfAsked_ = false;
    void askFontsConf();

    void bringToFront();
    // The desktop viewer with SyncTeX support that shows PDFs: the configured one, or
    // with none configured the desktop's default for PDF; null for any other.
    std::unique_ptr<PdfViewer> syncTeXViewer(const TTeXSystem& system) const;
    // Shows the PDF in that viewer (at line, when it is above 0); warns when the PDF
    // is missing or the viewer cannot be started.
    void showInViewer(const BuildTarget& target, PdfViewer& viewer, int line, int column);
    void showInPane(const BuildTarget& target, int line, int column);
    // Starts program on target when the input it needs (the document with extension
    // ext, or the PDF for "pdf") exists; otherwise warns.
    void runTool(const BuildTarget& target, const QString& ext, const QString& program,
                 const QString& args, bool wait, bool show);
    // Whether the input a tool needs exists; warns when it does not.
    bool hasInput(const BuildTarget& target, const QString& ext);
    ProgramStart toolStart(const QString& program, const QString& args, bool show,
                           const QString& workDir) const;
    // A document whose names would change what a command line does is refused with
    // a warning: a double quote in its path, or a base name starting with "-".
    bool refusesDocument(const BuildTarget& target, const QString& path);
};
