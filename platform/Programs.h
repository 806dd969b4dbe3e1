#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

// Starting outside programs. A command-line text is split by the Windows rules
// (CommandLineText.h) and the program is looked up on the PATH of the environment it
// is given; nothing passes through a shell.

// Where a shown run's output goes: one page per run in the main window.
class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;
    // Takes ownership of process, not yet started, and shows its standard output and
    // error live on a page titled title, with a line that feeds its standard input.
    virtual void Attach(QProcess* process, const QString& title) = 0;
};

struct ProgramStart {
    // The command line's text: split by the command-line rules into the program and
    // its arguments, unless arguments are given; it titles a shown run's console page.
    QString commandLine;
    // The program's arguments, when known as a list (the first word of commandLine is
    // the program then).
    std::optional<QStringList> arguments;
    QString workDir;
    bool shown = true;
    // No input, and the output discarded (a run nobody reads).
    bool quiet = false;
    // What it writes is the user's alone (umask 077), and it ends with this program.
    bool privateRun = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ConsoleHost* console = nullptr; // shown runs get a page here when given
};

// Full path of program on the environment's PATH (or program itself when it names a
// path); empty when there is none.
QString ResolveProgram(const QString& program, const QProcessEnvironment& environment);

// A process set up for start (program found on its PATH, arguments, working folder,
// environment, quiet and private as asked), not yet started; null when its program
// cannot be found. Every run the program makes itself is made here.
QProcess* NewProcess(const ProgramStart& start, QObject* parent = nullptr);

// The shell's "open" verb: starts the program and returns at once. A hidden run has
// its output discarded and its standard input closed. False when the program was not
// found or could not be started (the shell's own box is not asked for).
bool StartProgram(const ProgramStart& start);

// Runs a console command hidden, standard output and error on one pipe, standard input
// closed, in the current folder, and returns when it ends. It waits: call it off the
// window's thread. The output is read in pieces of 512 bytes, each cut at its first
// zero byte. A program that keeps its output open past timeoutMs is ended and what it
// printed so far is returned.
struct CapturedOutput {
    QByteArray output;
    bool pipeFailed = false;
    int startError = 0;    // errno of a failed start (2: no such program)
    bool timedOut = false; // ended at its bound
};
CapturedOutput CaptureProgramOutput(const QString& commandLine,
                                    const QProcessEnvironment& environment, int timeoutMs = 60000);
