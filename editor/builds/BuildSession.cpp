#include "BuildSession.h"
#include "SettledRead.h"

#include "ConsoleDock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

BuildSession::BuildSession(QString mainFile, ConsoleDock* console, QObject* parent)
    : QObject(parent), mainFile_(std::move(mainFile)), console_(console), kill_(new QTimer(this)) {
    const QFileInfo main(mainFile_);
    workDir_ = main.absolutePath();
    baseName_ = main.completeBaseName();
    kill_->setSingleShot(true);
    kill_->setInterval(EndWaitMs);
    connect(kill_, &QTimer::timeout, this, [this] {
        if (run_)
            run_->kill();
    });
    connect(console, &ConsoleDock::RunOutput, this, [this](QProcess* process, const QString& text) {
        if (process && process == run_)
            emit RunOutput(this, text);
    });
    connect(console, &ConsoleDock::RunFinished, this, [this](QProcess* process) {
        if (process && process == run_)
            ended(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0);
    });
}

BuildSession::~BuildSession() {
    // The console page owns the process; a run nobody follows is ended with it.
    if (run_ && run_->state() != QProcess::NotRunning)
        run_->kill();
}

bool BuildSession::Running() const {
    return (run_ && run_->state() != QProcess::NotRunning) || waiting_.has_value();
}

void BuildSession::Start(const ProgramStart& start, std::function<void()> then) {
    Waiting waiting{start, std::move(then)};
    if (run_ && run_->state() != QProcess::NotRunning) {
        // The run under way is superseded: what was to follow it does not.
        then_ = nullptr;
        EndRun();
        waiting_ = std::move(waiting);
        return;
    }
    launch(std::move(waiting));
}

void BuildSession::EndRun() {
    waiting_.reset();
    if (run_ && run_->state() != QProcess::NotRunning && !ending_) {
        ending_ = true;
        console_->SendInput(run_, QStringLiteral("x"));
        kill_->start();
    }
}

void BuildSession::Abandon() {
    then_ = nullptr;
    EndRun();
}

void BuildSession::launch(Waiting waiting) {
    if (restore_)
        restoreCrossReferences();
    QProcess* process = NewProcess(waiting.start);
    if (!process) {
        // Nothing runs: what follows a run follows now.
        if (waiting.then)
            waiting.then();
        return;
    }
    ending_ = false;
    then_ = std::move(waiting.then);
    run_ = process;
    commandLine_ = waiting.start.commandLine;
    started_ = QDateTime::currentDateTime();
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == run_)
            ended(false);
    });
    // The console comes into view when TeX has something to say (the build results
    // show it on an error), not for every run.
    console_->Attach(process, waiting.start.commandLine, false);
    emit RunStarted(this);
    process->start();
}

void BuildSession::ended(bool normally) {
    kill_->stop();
    ending_ = false;
    if (normally)
        keepCrossReferences();
    else
        restore_ = !kept_.isEmpty();
    std::function<void()> then;
    std::swap(then, then_);
    run_ = nullptr;
    emit RunFinished(this);
    if (waiting_) {
        Waiting next = std::move(*waiting_);
        waiting_.reset();
        launch(std::move(next));
        return;
    }
    if (then)
        then();
}

void BuildSession::keepCrossReferences() {
    // The main file's .aux names those of \include'd files: \@input{chapter.aux}.
    static const QRegularExpression included(QStringLiteral("\\\\@input\\{([^}]+\\.aux)\\}"));
    kept_.clear();
    restore_ = false;
    QStringList files{baseName_ + QStringLiteral(".aux")};
    for (int i = 0; i < files.size() && i < 1000; ++i) {
        // The project's folder may hold anything (a FIFO, a link to a device): only a
        // regular file is read, and never waited on.
        const QString name = workDir_ + u'/' + files[i];
        const SettledRead aux = ReadFileSettled(name, 0, MaxAuxBytes);
        if (!aux.ok)
            continue;
        const QByteArray& bytes = aux.bytes;
        kept_.insert(name, bytes);
        auto matches = included.globalMatch(QString::fromUtf8(bytes));
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            if (!files.contains(name))
                files << name;
        }
    }
}

void BuildSession::restoreCrossReferences() {
    restore_ = false;
    for (auto kept = kept_.cbegin(); kept != kept_.cend(); ++kept) {
        const SettledRead now = ReadFileSettled(kept.key(), 0, MaxAuxBytes);
        if (now.ok && now.bytes == kept.value())
            continue;
        // Written back only where a regular file of the run's (or none) is: never
        // through a link put in its place.
        if (QFileInfo(kept.key()).isSymLink() || (!now.ok && QFileInfo::exists(kept.key())))
            continue;
        QFile aux(kept.key());
        if (aux.open(QIODevice::WriteOnly | QIODevice::Truncate))
            aux.write(kept.value());
    }
}
