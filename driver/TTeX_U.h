#pragma once

#include "BuildTarget.h"
#include "DesktopAnswers.h"
#include "Programs.h"
#include "RunHost.h"
#include "Settings.h"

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
// Every build and view acts on a BuildTarget handed in as a value (the window's build
// sessions keep the document context that makes it, DocumentContext). Nothing here
// waits: a run is handed to the session of the target's main file (Runs), and what
// follows it (Quick view's viewing) continues when it has ended. What the commands ask
// of programs and of the desktop (associate, kpsewhich, the desktop's PDF program) is
// asked off the window's thread and kept (Answers); a command that needs an answer not
// yet in goes on when it is in. The driver reports what the window is to do through its
// signals.
class TTeX : public QObject {
    Q_OBJECT
public:
    TTeX();
    ~TTeX() override = default;

    TTeX(const TTeX&) = delete;
    TTeX& operator=(const TTeX&) = delete;

    // --- Settings.
    QString IniFileName() const;
    // The settings file IniFileName names, through the keys of its table.
    const ::Settings& Settings() const { return settings_; }
    // A folder of Hunspell dictionaries, or empty. Callers add "/" and the file name.
    QString DictionaryFolder() const;
    // Fills the record; writes the two TeXSystem keys when missing (throws
    // std::runtime_error "Unable to write to <file>" when it cannot), and on its first
    // call has the answers asked (kpsewhich among them, which sets FontsConfPath when
    // it is in). The file is read once per action: the steps of one build or view share
    // what the first step read.
    void ReadTeXSystem(TTeXSystem& system);
    // Asks the programs and the desktop again (the settings changed).
    void AskAgain();
    // Asks again when asked before: the desktop's choices may have changed while the
    // window was in the back.
    void Refresh() {
        if (asked_)
            AskAgain();
    }
    DesktopAnswers& Answers() const { return *answers_; }

    // --- Running outside programs.
    // Starts program on target when the input it needs (the document with extension
    // ext, or the PDF for "pdf") exists; otherwise warns. Waited (wait) it is a run of
    // the target's session and then follows its end; otherwise it is handed to the
    // shell and then follows at once.
    void RunTool(const BuildTarget& target, const QString& ext, const QString& program,
                 const QString& args, bool wait, bool show, std::function<void()> then = {});
    void RunToolShown(const BuildTarget& target, const QString& ext, const QString& program,
                      const QString& args, bool wait, std::function<void()> then = {});
    // What a captured command printed, or empty with a box that says why.
    static QString OutputOf(const CapturedOutput& captured);
    // The program the desktop opens file with, quoted when it holds a blank; or empty.
    // Known once asked (Answers().AskProgramFor): the build commands ask it of the PDF.
    QString FindAssociatedProgram(const QString& file) const;

    // --- The build menu's commands on a target. A target whose names would change
    // what a command line does is refused first (said in a box), and the final build
    // refuses a base name with a blank. Compile runs xelatex once; BuildAndView closes
    // the PDF in its viewer first when the settings say so (ClosePdfBeforeBuild), runs
    // xelatex and views the PDF when the run has ended (also when it failed or the
    // input was missing); FinalBuild runs veskltxmk. Each returns at once.
    void Compile(const BuildTarget& target);
    void BuildAndView(const BuildTarget& target, int line, int column);
    void FinalBuild(const BuildTarget& target);

    bool RefusesDocument(const BuildTarget& target);
    bool HasBlank(const BuildTarget& target);
    // What Compile and FinalBuild run, after their checks; none when the input is
    // missing (said in a box). Read from the kept answers.
    std::optional<ProgramStart> CompileRun(const BuildTarget& target);
    std::optional<ProgramStart> FinalBuildRun(const BuildTarget& target);
    void ClosePdfBeforeBuild(const BuildTarget& target);

    // The PDF viewer reads SyncTeX data: SumatraPDF, the pane, or one of the desktop's
    // viewers (zathura, Okular, qpdfview, Evince) configured or, with none configured,
    // associated with PDF files.
    bool ViewerReadsSyncTeX();

    // --- Viewers.
    void ViewOutput(const BuildTarget& target, int line, int column);
    // Numbered viewer actions: 2 views the PDF, 3 closes it.
    void ToolAction(const BuildTarget& target, int action);
    void ClosePdfInAdobe(const QString& pdf);
    // Ends every process whose executable name holds name (in any case).
    void EndProcessesByName(const QString& name);
    QString FindSumatra();
    void SumatraForwardSearch(const BuildTarget& target, int line, int column);

    // The environment of every program the driver starts: the distribution's
    // stand-ins first on PATH, their TeX files on TEXINPUTS.
    QProcessEnvironment ToolEnvironment() const;

    // The fonts.conf location kpsewhich gave ("/" when it could not be asked); empty
    // until it has answered.
    QString FontsConfPath;

    // Where the program lives (its real path), and its folder of stand-in tools.
    QString ProgramFile;
    QString DistFolder;
    // Where shown runs that are no build (a viewer) put their output; none keeps it
    // out of sight.
    ConsoleHost* Console = nullptr;
    // Where builds run: the build sessions. Without, nothing is built.
    RunHost* Runs = nullptr;
    // The window has a PDF pane (ShowInPane reaches it).
    bool HasPane = false;
    // The settings choose the pane: userDefinedPDFViewer is "PelRavolt" (any letter
    // case), or names no viewer while the desktop's viewer for PDF reads no SyncTeX and
    // the pane was not switched off.
    bool PaneIsViewer(const TTeXSystem& system) const;

signals:
    // Something the build results are to say: a program asked was ended at its bound.
    void Note(const QString& text);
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

    ::Settings settings_;
    DesktopAnswers* answers_;
    bool asked_ = false;
    // What a command reads of the answers, beside the desktop's PDF program: what
    // associate says (a build, when the settings leave the viewer to the association),
    // and the program that opens the PDF (closing it in a viewer of that program).
    enum Needs { DesktopOnly = 0, Association = 1, PdfProgram = 2 };
    // Whether the answers a command reads are in, asked when they are not (the settings
    // are read for it: call it within the command's action); when not, retry runs once
    // they are.
    bool answered(const BuildTarget& target, int needs, std::function<void()> retry);
    int buildNeeds(const BuildTarget& target) const;

    void bringToFront();
    // The desktop viewer with SyncTeX support that shows PDFs: the configured one, or
    // with none configured the desktop's default for PDF; null for any other.
    std::unique_ptr<PdfViewer> syncTeXViewer(const TTeXSystem& system) const;
    // Shows the PDF in that viewer (at line, when it is above 0); warns when the PDF
    // is missing or the viewer cannot be started.
    void showInViewer(const BuildTarget& target, PdfViewer& viewer, int line, int column);
    void showInPane(const BuildTarget& target, int line, int column);
    // Whether the input a tool needs exists; warns when it does not.
    bool hasInput(const BuildTarget& target, const QString& ext);
    ProgramStart toolStart(const QString& program, const QString& args, bool show,
                           const QString& workDir) const;
    // A document whose names would change what a command line does is refused with
    // a warning: a double quote in its path, or a base name starting with "-".
    bool refusesDocument(const BuildTarget& target, const QString& path);
};
