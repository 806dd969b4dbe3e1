#pragma once

#include "Programs.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class ConsoleDock;
class Document;
class QProcess;

// The builds of one document: the TeX run that goes (at most one), its command line,
// and the files it makes — log, PDF and SyncTeX data. A new build of a document whose
// run still goes (TeX waiting at its prompt after an error) ends that run first, so an
// older run never writes over the files of a newer one.
//
// The driver starts the programs; the session stands between it and the console
// (ConsoleHost), so the first program a build command starts is known as its run.
class BuildSession : public QObject, public ConsoleHost {
    Q_OBJECT
public:
    BuildSession(Document* document, ConsoleDock* console);
    // The document's session, made on first use.
    static BuildSession* Of(Document* document, ConsoleDock* console);

    // A TeX run of the document in workDir named baseName (the compile target, without
    // ".tex") is about to start: the next program started becomes the session's run.
    // A run still going is ended first.
    void Expect(const QString& workDir, const QString& baseName);
    // The build command returned: a program started later is no run (a refused
    // document starts none).
    void StopExpecting() { expecting_ = false; }
    // Ends the run under way as typing "x" at TeX's prompt does; a run that does not
    // end within a few seconds is killed. Returns when it has ended.
    void EndRun();

    bool Running() const;
    QProcess* Run() const { return run_; }
    const QString& CommandLine() const { return commandLine_; }
    const QString& WorkDir() const { return workDir_; }
    QString LogFile() const { return base() + QStringLiteral(".log"); }
    QString PdfFile() const { return base() + QStringLiteral(".pdf"); }
    QString SyncTeXFile() const { return base() + QStringLiteral(".synctex.gz"); }
    const QDateTime& Started() const { return started_; }

    void Attach(QProcess* process, const QString& title) override;

    static constexpr int EndWaitMs = 5000;

signals:
    void RunStarted(BuildSession* session);
    // What the run printed (standard output and error), as it comes.
    void RunOutput(BuildSession* session, const QString& text);
    void RunFinished(BuildSession* session);

private:
    QString base() const { return workDir_ + u'/' + baseName_; }

    ConsoleDock* console_;
    QPointer<QProcess> run_;
    bool expecting_ = false;
    QString workDir_, baseName_, commandLine_;
    QDateTime started_;
};
