#include "WarmTeX.h"

#include "NamedPipe.h"
#include "PathText.h"
#include "Programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

WarmTeX::WarmTeX(QObject* parent) : QObject(parent), look_(new QTimer(this)) {
    // TeX's output is buffered: the file it makes before it waits says when it does.
    look_->setInterval(LookMs);
    connect(look_, &QTimer::timeout, this, [this] {
        if (!process_) {
            look_->stop();
        } else if (QFileInfo::exists(readyFile())) {
            look_->stop();
            waiting_ = true;
            emit NowWaiting();
        }
    });
}

QString WarmTeX::readyFile() const {
    return plan_.folder + u'/' + plan_.job + QStringLiteral(".ready");
}

WarmTeX::~WarmTeX() {
    End();
}

void WarmTeX::End() {
    if (!process_)
        return;
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(2000);
    delete process_;
    waiting_ = false;
}

void WarmTeX::Start(const Plan& plan) {
    End();
    plan_ = plan;
    pipe_ = plan.folder + u'/' + plan.job + QStringLiteral(".pipe");
    if (!NamedPipe::Make(pipe_))
        return;
    // The preamble, then a wait for one line from the pipe, then the body. TeX reads
    // the first two bytes of a file it opens to look for a byte-order mark and cannot
    // put them back into a pipe: the line Go sends begins with two blanks for them.
    const QString main = plan.folder + u'/' + plan.job + QStringLiteral("-warm.tex");
    QSaveFile out(main);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    out.write(plan.preamble.toUtf8());
    QFile::remove(readyFile());
    out.write(
        "\n\\immediate\\openout15=" + QDir(plan.folder).relativeFilePath(readyFile()).toUtf8() +
        "\\immediate\\closeout15\n\\openin15=" +
        QDir(plan.folder).relativeFilePath(pipe_).toUtf8() +
        "\\relax\n\\read15 to\\pelravoltgo\\closein15\\pelravoltgo\n\\input{" + plan.body.toUtf8() +
        "}\n");
    if (!out.commit())
        return;
    ProgramStart start;
    start.arguments = plan.arguments + QStringList{QDir(plan.folder).relativeFilePath(main)};
    start.commandLine = plan.program;
    for (const QString& argument : *start.arguments)
        start.commandLine += u' ' + QuotePath(argument);
    start.workDir = plan.folder;
    start.environment = plan.environment;
    start.shown = false;
    start.quiet = true;
    // It waits without end: it must not outlive the program, however that ends.
    start.privateRun = true;
    QProcess* process = NewProcess(start, this);
    if (!process)
        return;
    waiting_ = false;
    connect(process, &QProcess::finished, this, [this, process] {
        if (process != process_)
            return; // handed out by Go
        process_->deleteLater();
        process_ = nullptr;
        waiting_ = false;
        look_->stop();
        emit Gone();
    });
    process->start();
    process_ = process;
    look_->start();
}

bool WarmTeX::Ready(const Plan& plan) const {
    return process_ && process_->state() != QProcess::NotRunning && plan.folder == plan_.folder &&
           plan.job == plan_.job && plan.preamble == plan_.preamble && plan.body == plan_.body &&
           plan.arguments == plan_.arguments && plan.program == plan_.program;
}

QProcess* WarmTeX::Go(const QByteArray& line, QObject* owner) {
    if (!process_ || NamedPipe::Send(pipe_, "  " + line + '\n') != NamedPipe::Sent::Written) {
        End();
        return nullptr;
    }
    QProcess* process = process_;
    process_ = nullptr;
    waiting_ = false;
    process->setParent(owner);
    return process;
}
