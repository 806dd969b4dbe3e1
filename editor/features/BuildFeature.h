#pragma once

#include <QObject>

#include <functional>

class BuildErrorMarks;
class BuildResultsDock;
class BuildSessions;
class ConsoleDock;
class Document;
class DocumentFiles;
class ProjectOutline;
class QAction;
class QLabel;
class TTeX;
class WindowFrame;

// Builds: the console pages, a build session per main file, the build results beside
// the console with their marks in the editors and the outcome in the status bar, and
// the build menu's commands (Quick view, Compile Once, view PDF, Finalize) on the
// shown tab. A command takes its document as a value when it is chosen (the sessions
// keep the document context) and the driver hands the run to the session of the
// document's main file; what follows the run (Quick view's viewing) continues when it
// ends. Nothing here waits.
class BuildFeature final : public QObject {
    Q_OBJECT
public:
    enum class Command { QuickView, CompileOnce, ViewPdf, Finalize };

    // saveBeforeBuild is the Options menu's switch; project says which files a main
    // file reads; files saves them.
    BuildFeature(WindowFrame& frame, const QAction& saveBeforeBuild, ProjectOutline& project,
                 DocumentFiles& files);
    ~BuildFeature() override;
    // In live preview, view PDF shows the live PDF at the caret: livePlace shows it
    // and says whether it did.
    using LivePlace = std::function<bool(const Document&, int line, int column)>;
    void SetLivePlace(LivePlace livePlace) { livePlace_ = std::move(livePlace); }

    // The build menu's handler.
    void MenuRavoltDoClick(Command command);

    ConsoleDock* Console() const { return console_; }
    BuildSessions& Sessions() const { return *sessions_; }
    BuildResultsDock* Results() const { return results_; }
    BuildErrorMarks* Marks() const { return marks_; }
    // What the status bar says of the last build.
    QString Summary() const;

private:
    // "Save before building": saves the shown tab and the changed tabs of its project
    // in their own encodings (an untitled text through the Save dialog). False when
    // something is left unsaved.
    bool SaveProjectForBuild();

    WindowFrame& frame_;
    const QAction& saveBeforeBuild_;
    ProjectOutline& project_;
    DocumentFiles& files_;
    TTeX& driver_;
    LivePlace livePlace_;
    ConsoleDock* console_ = nullptr;
    BuildSessions* sessions_ = nullptr;
    BuildResultsDock* results_ = nullptr;
    QLabel* summary_ = nullptr;
    BuildErrorMarks* marks_ = nullptr;
};
