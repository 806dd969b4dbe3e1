#pragma once

#include "Programs.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QProcess;
class QTimer;

// The builds of one main file, whichever tab asked for them: the run that goes (at
// most one), its command line, and the files it makes — log, PDF and SyncTeX data.
// The session owns the run's process and reads what it prints (the console only shows
// it). A run is started and left to itself; its end continues the command that
// started it. A new run while one goes (TeX waiting at its prompt after an error) ends that
// one first, as typing "x" at the prompt does, and starts once it has ended, so an
// older run never writes over the files of a newer one.
//
// The cross-references of the last run that ended well are kept: the main .aux file
// and those of \include'd files. A run that was ended or stopped at an error leaves
// them cut short; they are put back before the next run starts.
class BuildSession : public QObject {
    Q_OBJECT
public:
    BuildSession(QString mainFile, QObject* parent);
    ~BuildSession() override;

    // The largest .aux file kept across a run.
    static constexpr qint64 MaxAuxBytes = 64 * 1024 * 1024;

    const QString& MainFile() const { return mainFile_; }

    // Starts a run of start; then follows when it has ended (not when a newer run
    // took its place, nor when it was abandoned). A program that cannot be found ends
    // at once.
    void Start(const ProgramStart& start, std::function<void()> then = {});
    // Ends the run under way (typing "x" at TeX's prompt; killed if it has not ended
    // within EndWaitMs), and drops a run waiting to start. Returns at once.
    void EndRun();
    // Ends the run, and nothing follows it (its last tab closed).
    void Abandon();
    // Sends a line to the run's standard input (TeX's prompt), as typed.
    void SendInput(const QString& line);

    // A run goes, or waits for the one before it to end.
    bool Running() const;
    QProcess* Run() const { return run_; }
    const QString& CommandLine() const { return commandLine_; }
    // The run is one to show (a hidden run has no console page).
    bool RunShown() const { return shown_; }
    const QString& WorkDir() const { return workDir_; }
    QString LogFile() const { return base() + QStringLiteral(".log"); }
    QString PdfFile() const { return base() + QStringLiteral(".pdf"); }
    const QDateTime& Started() const { return started_; }
    // Counts the runs started: a run's number stays its own after it has ended.
    int RunNumber() const { return runNumber_; }
    // How the last run that ended ended: its exit code, or -1 when it was ended (or
    // could not be started).
    int LastExitCode() const { return lastExitCode_; }

    static constexpr int EndWaitMs = 5000;

signals:
    void RunStarted(BuildSession* session);
    // What the run printed (standard output and error), as it comes.
    void RunOutput(BuildSession* session, const QString& text);
    // A line sent to the run's standard input.
    void InputSent(BuildSession* session, const QString& line);
    // The program could not be started: why.
    void RunFailedToStart(BuildSession* session, const QString& why);
    void RunFinished(BuildSession* session);

private:
    struct Waiting {
        ProgramStart start;
        std::function<void()> then;
    };
    QString base() const { return workDir_ + u'/' + baseName_; }
    void launch(Waiting waiting);
    void ended(int exitCode);
    void keepCrossReferences();
    void restoreCrossReferences();

    QString mainFile_;
    QPointer<QProcess> run_;
    int runNumber_ = 0;
    bool shown_ = true;
    int lastExitCode_ = 0;
    std::function<void()> then_;
    std::optional<Waiting> waiting_;
    bool ending_ = false;
    QTimer* kill_;
    QString workDir_, baseName_, commandLine_;
    QDateTime started_;
    // The .aux files of the last run that ended well, by path; put back when the run
    // after it did not end well.
    QHash<QString, QByteArray> kept_;
    bool restore_ = false;
};
