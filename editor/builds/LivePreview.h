#pragma once

#include "TeXLog.h"
#include "ToolCommands.h"
#include "WarmTeX.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class BuildResultsDock;
class BuildSession;
class Document;
class LiveShadow;
class PdfPane;
class QProcess;
class QThreadPool;
class QTimer;
class SyncTeXData;
class TTeX;
class TabDocuments;

// The PDF follows the typing, without a save: when typing pauses, the current tab's
// project is built in a shadow folder of its own (LiveShadow: private to the user, under
// $XDG_CACHE_HOME/Ravolt/live/) from the tabs' texts, unsaved text included; files of the
// project that are in no tab are read from the project's folder through TeX's search
// path. Nothing is written beside the document. The shadow folder starts from what the
// last real build left to read back (its .aux files, bibliography, contents), taken
// again whenever a real build changed them, so that pages, references and citations
// read as in the real build. The pane shows the last good PDF at the caret's place,
// unless the reader moved it since the last key; a run with errors leaves it, lists them
// and says in the status bar that what is shown is older than the text. Ctrl+click in
// it leads to the real files.
//
// One run at a time: typing during a run makes the next one start when it ends; a run
// longer than LimitMs is ended. With \include, a run of the one chapter edited since the
// last whole run has its pages spliced into that whole run's PDF; when they cannot be
// placed (the whole run's files changed or damaged, SyncTeX switched by the text) the
// whole document runs at once. Files are read and written off the window's thread; runs
// go at a lower priority only while the window is not in front, and the mode rests while
// the computer runs on battery.
class LivePreview : public QObject {
    Q_OBJECT
public:
    LivePreview(TabDocuments& documents, PdfPane& pane, BuildResultsDock& results, TTeX& driver,
                QObject* parent);
    ~LivePreview() override;

    void SetOn(bool on);
    bool Running() const;
    // Nothing runs and nothing is about to: no run, no pause counting down, no run that
    // follows at once (to complete the document, or after a splice that failed).
    bool Idle() const;
    // A run of a chapter alone waits after the preamble, ready for the next pause.
    bool WarmWaiting() const;

    // Where live runs of a project are built.
    static QString ShadowFolder(const QString& mainFile);

    // Shows the place of line and column of document in the live PDF, with no save
    // asked: false when the mode is off or has no PDF of document's project yet.
    bool ShowPlace(const Document& document, int line, int column);

    // A real build (F5, F6, F8) of a project ended: when it is the project shown and
    // made its PDF anew, the pane shows that PDF at the caret at once, and F7 finds the
    // caret there, until the next live run.
    void RealBuildEnded(BuildSession* session);

    // A whole run whose log asks for another (contents, references) runs again at
    // once, up to this many times, so that a document without a real build behind it
    // is complete.
    static constexpr int MaxReruns = 3;

    // The pause in typing that starts a run; shorter while runs are quick (a short
    // document, or one chapter alone), so that the page follows sooner.
    static constexpr int PauseMs = 600;
    static constexpr int ShortPauseMs = 300;
    static constexpr int QuickRunMs = 2000;
    static constexpr int LimitMs = 20000;
    // Shadow folders not used for this long are removed.
    static constexpr int KeepDays = 7;

signals:
    // A live run ended: good when it made a PDF without errors that is now shown.
    void RunEnded(bool good);

private:
    struct Launch;
    struct Outcome;
    void schedule();
    void start();
    void run();
    // The shadow folder is ready: the run starts.
    void launch(const Launch& ready);
    // Starts the run: warmRun, the run started ahead now going on, or a fresh one.
    void startRun(QProcess* warmRun, const QString& input);
    void finished();
    // What the run left was read (and spliced): the pane and the results follow.
    void concluded(const Outcome& outcome);
    QList<TeXLog::Entry> realEntries(const QList<TeXLog::Entry>& entries) const;
    // Runs work on the shadow folders' thread, then then with its result on the window's.
    template <typename Work, typename Then> void offThread(Work work, Then then);
    // The kept whole run's SyncTeX data, read ahead.
    void
    keptDataRead(const std::pair<std::shared_ptr<LiveShadow>, std::shared_ptr<SyncTeXData>>& read);
    // A run (and its splice) ended: the pane follows, and the next run starts when
    // typing went on meanwhile.
    void ended(bool good);
    // What a live run runs with, and the command of a job.
    QProcessEnvironment environment() const;
    ToolCommand engineCommand(const QString& job, const QString& input) const;
    // A run of a chapter alone, to be started ahead up to its body; none when the
    // project has no \include'd chapters or no whole run yet.
    std::optional<WarmTeX::Plan> warmPlan() const;

    TabDocuments& documents_;
    PdfPane& pane_;
    BuildResultsDock& results_;
    TTeX& driver_;
    QTimer* pause_;
    QTimer* limit_;
    WarmTeX* warm_;
    std::unique_ptr<QThreadPool> files_; // the shadow folders' reads and writes, in order
    QPointer<QProcess> run_;
    bool on_ = false;
    bool stale_ = false;
    bool timedOut_ = false;
    bool asking_ = false;
    bool busy_ = false;         // the shadow folder is being prepared or read
    bool awaitingWarm_ = false; // the run started ahead is still reading the preamble
    bool again_ = false;        // a run follows at once
    // The shadow folders of this session, by main file.
    QHash<QString, std::shared_ptr<LiveShadow>> shadows_;
    std::shared_ptr<LiveShadow> shadow_; // the project of the run under way
    QString mainText_;                   // its main file's text when the run started
    bool auxAtStart_ = false;            // the run began with an .aux to read
    QStringList notes_;                  // files that were skipped for the run
    // The reader's moves of the pane at the last key: if there were none since when a
    // run ends, the pane goes to the caret.
    std::optional<quint64> movesAtKey_;
    QSet<QString> changed_;                 // files whose text changed since the last whole run
    QString runJob_;                        // the job name of the run under way
    QString partName_;                      // the chapter a run typesets alone, or empty
    QString partSource_;                    // its copy in the shadow folder
    QDateTime runText_;                     // when the text of the run under way was taken
    QDateTime shownText_;                   // when the text of the PDF shown was taken
    int reruns_ = 0;                        // whole runs in a row that asked for another
    QElapsedTimer runClock_;                // since the run under way started
    std::shared_ptr<SyncTeXData> fullData_; // of the last whole run, once read
};
