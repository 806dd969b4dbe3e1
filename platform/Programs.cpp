/*
 * Turns a command line into a process object and starts it in one of two ways. NewProcess resolves
 * the program first and creates nothing when that fails. StartProgram then either hands the
 * process to a console page or launches it detached with its streams discarded. The environment in
 * ProgramStart serves both the PATH lookup and the started program.
 */
#include "Programs.h"

#include "ChildProcess.h"
#include "CommandLineText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString ResolveProgram(const QString& program, const QProcessEnvironment& environment) {
    if (program.isEmpty())
        return {};
    // A name with a folder in it is that file, or (on Windows) that name with one of
    // the executable suffixes PATHEXT lists; a bare name is looked up on the PATH.
    if (program.contains(u'/') || program.contains(QDir::separator())) {
        // The name as written is tried first: with PATHEXT ".COM;.EXE", "bin/tex" is followed by
        // "bin/tex.COM" and "bin/tex.EXE". A relative name is taken from this program's current
        // folder, not from workDir.
        QStringList candidates{program};
        for (const QString& suffix :
             environment.value(QStringLiteral("PATHEXT")).split(u';', Qt::SkipEmptyParts))
            candidates << program + suffix;
        for (const QString& candidate : candidates)
            if (QFileInfo(candidate).isFile())
                return QFileInfo(candidate).absoluteFilePath();
        return {};
    }
    const QStringList path =
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(program, path);
}

QProcess* NewProcess(const ProgramStart& start, QObject* parent) {
    const QStringList words = SplitCommandLine(start.commandLine);
    if (words.isEmpty())
        return nullptr;
    const QString program = ResolveProgram(words.first(), start.environment);
    if (program.isEmpty())
        return nullptr;
    auto* process = new QProcess(parent);
    process->setProgram(program);
    // A list that is given but empty means no arguments; only an unset one falls back to the
    // command line's words.
    process->setArguments(start.arguments ? *start.arguments : words.mid(1));
    // Where a program gets one text, it gets the one written, blanks and all.
    ChildProcess::KeepsArgumentsText(*process, ArgumentsText(start.commandLine));
    process->setWorkingDirectory(start.workDir);
    process->setProcessEnvironment(start.environment);
    if (start.quiet) {
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    if (start.privateRun)
        ChildProcess::PrivateAndEndsWithThisProgram(*process);
    return process;
}

namespace {

bool shownOnConsole(const ProgramStart& start) {
    return start.shown && start.console;
}

} // namespace

bool StartProgram(const ProgramStart& start) {
    QProcess* process = NewProcess(start);
    if (!process)
        return false;
    if (shownOnConsole(start)) {
        // Attach takes ownership and expects a process not yet started, so start() follows it and
        // nothing here deletes the object. True then means only that the start was asked for.
        start.console->Attach(process, start.commandLine);
        process->start();
        return true;
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const bool started =
        ChildProcess::OpenDetached(*process, ArgumentsText(start.commandLine), start.shown);
    // No console page owns the process on this route, so it is deleted here.
    delete process;
    return started;
}
