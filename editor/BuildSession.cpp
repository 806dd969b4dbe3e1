/*
 * Picks one document's TeX run out of all the programs the console shows. Expect ends a run still
 * going and arms the session; the next Attach takes its process as the run, and later ones only
 * pass through to the console. The console's signals are sent on only when they concern that
 * process.
 */
#include "BuildSession.h"

#include "ConsoleDock.h"
#include "Document.h"

#include <QProcess>

BuildSession::BuildSession(Document* document, ConsoleDock* console)
    : QObject(document), console_(console) {
    setObjectName(QStringLiteral("buildSession"));
    connect(console, &ConsoleDock::RunOutput, this, [this](QProcess* process, const QString& text) {
        if (process && process == run_)
            emit RunOutput(this, text);
    });
    connect(console, &ConsoleDock::RunFinished, this, [this](QProcess* process) {
        if (process && process == run_) {
            // Cleared before the signal, so that a listener already finds no run here.
            run_ = nullptr;
            emit RunFinished(this);
        }
    });
}

BuildSession* BuildSession::Of(Document* document, ConsoleDock* console) {
    if (auto* session = document->findChild<BuildSession*>(QStringLiteral("buildSession"),
                                                           Qt::FindDirectChildrenOnly))
        return session;
    return new BuildSession(document, console);
}

void BuildSession::Expect(const QString& workDir, const QString& baseName) {
    EndRun();
    workDir_ = workDir;
    baseName_ = baseName;
    expecting_ = true;
}

bool BuildSession::Running() const {
    return run_ && run_->state() != QProcess::NotRunning;
}

void BuildSession::EndRun() {
    if (!Running())
        return;
    // Handlers that run during the wait may clear run_ or delete the process; this copy still
    // reaches it, or turns null.
    QPointer<QProcess> process = run_;
    console_->SendInput(process, QStringLiteral("x"));
    if (process && !process->waitForFinished(EndWaitMs) && process) {
        process->kill();
        process->waitForFinished(EndWaitMs);
    }
}

void BuildSession::Attach(QProcess* process, const QString& title) {
    const bool isRun = expecting_;
    expecting_ = false;
    if (isRun) {
        // Set before the console attaches the process, so that output reported at once already
        // matches run_.
        run_ = process;
        commandLine_ = title;
        started_ = QDateTime::currentDateTime();
    }
    console_->Attach(process, title);
    if (isRun)
        emit RunStarted(this);
}
