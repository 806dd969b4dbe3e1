#include "BuildSession.h"
#include "MessageBoxes.h"
#include "SettledRead.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

BuildSession::BuildSession(QString mainFile, QObject* parent)
    : QObject(parent), mainFile_(std::move(mainFile)), kill_(new QTimer(this)) {
    const QFileInfo main(mainFile_);
    workDir_ = main.absolutePath();
    baseName_ = main.completeBaseName();
    kill_->setSingleShot(true);
    kill_->setInterval(EndWaitMs);
    connect(kill_, &QTimer::timeout, this, [this] {
        if (run_)
            run_->kill();
    });
}

BuildSession::~BuildSession() {
    // A run nobody follows is ended with its session (the process, its child, goes
    // with it).
    if (run_ && run_->state() != QProcess::NotRunning) {
        run_->disconnect(this);
        run_->kill();
    }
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
        SendInput(QStringLiteral("x"));
        kill_->start();
    }
}

void BuildSession::Abandon() {
    then_ = nullptr;
    EndRun();
}

void BuildSession::SendInput(const QString& line) {
    if (!run_ || run_->state() == QProcess::NotRunning)
        return;
    run_->write(line.toUtf8() + '\n');
    emit InputSent(this, line);
}

void BuildSession::launch(Waiting waiting) {
    if (restore_)
        restoreCrossReferences();
    QProcess* process = NewProcess(waiting.start, this);
    if (!process) {
        // Nothing runs: what follows a run follows now.
        if (waiting.then)
            MessageBoxes::Guarded(waiting.then);
        return;
    }
    ending_ = false;
    then_ = std::move(waiting.then);
    run_ = process;
    ++runNumber_;
    shown_ = waiting.start.shown;
    commandLine_ = waiting.start.commandLine;
    started_ = QDateTime::currentDateTime();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A hidden run has nobody to answer it.
    if (!waiting.start.shown)
        process->setStandardInputFile(QProcess::nullDevice());
    auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, decoder] {
        const QString text = (*decoder)(process->readAllStandardOutput());
        if (process == run_ && !text.isEmpty())
            emit RunOutput(this, text);
    });
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (process == run_)
                    ended(status == QProcess::NormalExit ? code : -1);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == run_) {
            emit RunFailedToStart(this, process->errorString());
            ended(-1);
        }
    });
    emit RunStarted(this);
    process->start();
}

void BuildSession::ended(int exitCode) {
    kill_->stop();
    ending_ = false;
    lastExitCode_ = exitCode;
    const bool normally = exitCode == 0;
    if (run_) {
        // What it printed last is still read before it goes.
        if (const QString rest = QString::fromUtf8(run_->readAllStandardOutput()); !rest.isEmpty())
            emit RunOutput(this, rest);
        run_->deleteLater();
    }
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
    // Run from the event loop: an error what follows raises is said as the menus say it.
    if (then)
        MessageBoxes::Guarded(then);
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
