#pragma once

#include "BuildSession.h"
#include "TeXLog.h"

#include <QDockWidget>
#include <QPointer>

class BuildSessions;
class QLabel;
class QPushButton;
class QTreeWidget;

// The results of the newest TeX run of the build sessions it follows (xelatex from
// Quick view and Compile Once, veskltxmk from Finalize): its errors, warnings and bad
// boxes, each with file and line, errors first. Errors are listed the moment TeX prints
// them (with -file-line-error), while TeX waits at its prompt; a button then ends the
// run as typing "x" would. When the run ends, its log is read for the full list.
class BuildResultsDock : public QDockWidget {
    Q_OBJECT
public:
    // The largest log read.
    static constexpr qint64 MaxLogBytes = 256 * 1024 * 1024;
    explicit BuildResultsDock(QWidget* parent);

    // Shows the newest run of any of the sessions.
    void Follow(BuildSessions& sessions);
    // Something to say about the build beside its results (a program asked for it
    // was ended at its bound): said now and with the run's results.
    void AddNote(const QString& note);
    // The session of the run shown, if any.
    BuildSession* Shown() const { return session_; }

    QTreeWidget* List() const { return list_; }
    QLabel* Note() const { return note_; }
    QPushButton* EndRunButton() const { return endRun_; }
    const QList<TeXLog::Entry>& Entries() const { return entries_; }

    // What the status bar says after a run: "Build failed: N errors" or
    // "Built: N warnings".
    static QString Summary(const TeXLog::Result& result);

    // The result of a live preview run: listed (errors show the panel), marked, and
    // said in the status bar as "Live: ..." (status, when given, in place of the
    // summary: what the pane shows when it is not this run's PDF); note says anything
    // more.
    void ShowLive(const TeXLog::Result& result, const QString& note,
                  const QString& status = QString());
    // Live preview made no run: why, in the note and the status bar.
    void SayLive(const QString& why);
    // Live preview was switched off: what it said goes.
    void EndLive();

signals:
    // TeX reported an error while the run goes (it may wait at its prompt).
    void ErrorWhileRunning();
    // A TeX run starts: marks of the last one go.
    void RunStarting();
    // A run ended (its log read), or an error was printed while it runs.
    void ResultsChanged(const QList<TeXLog::Entry>& entries);
    void RunEnded(const QString& summary);
    // The user chose an entry: its file and line (0: none).
    void EntryActivated(const QString& file, int line);

private:
    void runStarted(BuildSession* session);
    void output(BuildSession* session, const QString& text);
    void finished(BuildSession* session);
    void show(const QList<TeXLog::Entry>& entries);

    QTreeWidget* list_;
    QLabel* note_;
    QPushButton* endRun_;
    QPointer<BuildSession> session_;
    QString partialLine_;
    QString addedNote_;
    QList<TeXLog::Entry> entries_;
    bool liveSaid_ = false; // the note and the status are live preview's
};
