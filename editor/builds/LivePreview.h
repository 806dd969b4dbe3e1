#pragma once

#include "TeXLog.h"
#include "ToolCommands.h"
#include "WarmTeX.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class AuxCarry;
class SyncTeXData;
class BuildResultsDock;
class Document;
class PdfPane;
class QProcess;
class QTimer;
class TTeX;
class TabDocuments;

// The PDF follows the typing, without a save: when typing pauses, the current tab's
// project is built in a shadow folder of its own ($XDG_CACHE_HOME/Ravolt/live/<hash of
// the main file>/) from the tabs' texts, unsaved text included; files of the project
// that are in no tab are read from the project's folder through TeX's search path.
// Nothing is written beside the document. The shadow folder starts from what the last
// real build left to read back (its .aux files, bibliography, contents), taken again
// whenever a real build changed them, so that pages, references and citations read as
// in the real build. The pane shows the last good PDF (a run with errors leaves it and
// lists them as live results) at the caret's place, unless the reader moved it since
// the last key; Ctrl+click in it leads to the real files. One run at a time: typing during a run
// makes the next one start when it ends; a run longer than LimitMs is ended. Runs go at a lower CPU
// priority and keep their aux files between runs; while the computer runs on battery the mode
// rests.
class LivePreview : public QObject {
    Q_OBJECT
public:
    LivePreview(TabDocuments& documents, PdfPane& pane, BuildResultsDock& results, TTeX& driver,
                QObject* parent);
    ~LivePreview() override;

    void SetOn(bool on);
    bool Running() const;
    // A run of a chapter alone waits after the preamble, ready for the next pause.
    bool WarmWaiting() const;

    // Where live runs of projects are built.
    static QString ShadowRoot();
    static QString ShadowFolder(const QString& mainFile);

    // Shows the place of line and column of document in the live PDF, with no save
    // asked: false when the mode is off or has no PDF of document's project yet.
    bool ShowPlace(const Document& document, int line, int column);

    // The pause in typing that starts a run; shorter while runs are quick (a short
    // document, or one chapter alone), so that the page follows sooner.
    static constexpr int PauseMs = 600;
    static constexpr int ShortPauseMs = 300;
    static constexpr int QuickRunMs = 2000;
    static constexpr int LimitMs = 20000;
    // Shadow folders not used for this long are removed.
    static constexpr int KeepDays = 7;

signals:
    // A live run ended: good when it made a PDF without errors.
    void RunEnded(bool good);

private:
    void schedule();
    void start();
    void run();
    void finished();
    // The texts of the project's tabs, written into the shadow folder.
    bool writeSources(const QString& mainFolder, const QString& shadow);
    QList<TeXLog::Entry> realEntries(const QList<TeXLog::Entry>& entries) const;
    static void removeOldShadows();
    // The copy in the shadow folder of a file of the project, or empty.
    QString shadowCopy(const QString& file) const;
    QString livePdf() const;
    // The main file's text, from its tab if it has one.
    QString mainText() const;
    // The \include name of the one chapter edited since the last whole run, its main
    // file for a run of it alone written; empty when the whole document must run.
    QString chapterAlone(const QString& base);
    // The chapter's pages put in place of its old ones in the PDF shown.
    void splice(const QString& base);
    // A run (and its splice) ended: the pane follows.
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
    QPointer<QProcess> run_;
    bool on_ = false;
    bool stale_ = false;
    bool timedOut_ = false;
    bool asking_ = false;
    // The project of the run under way.
    QString main_, mainFolder_, shadow_;
    QStringList written_;             // the sources written into shadow_, relative to it
    std::unique_ptr<AuxCarry> carry_; // the real build's files into shadow_
    bool auxAtStart_ = false;         // the run began with an .aux to read
    // The reader's moves of the pane at the last key: if there were none since when a
    // run ends, the pane goes to the caret.
    std::optional<quint64> movesAtKey_;
    QSet<QString> changed_; // files whose text changed since the last whole run
    QString runJob_;        // the job name of the run under way
    QString partName_;      // the chapter a run typesets alone, or empty
    QString partSource_;    // its copy in the shadow folder
    bool splicing_ = false;
    QElapsedTimer runClock_;                // since the run under way started
    std::shared_ptr<SyncTeXData> fullData_; // of the last whole run, once read
};
