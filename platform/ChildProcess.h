#pragma once

class QProcess;
class QString;

// Processes this program starts.
namespace ChildProcess {

// The process that process starts ends when this program ends, however it ends (a kill
// included): a helper that waits for what will never come is not left behind. (Linux:
// a parent-death signal; Windows: a job object that kills what it holds.)
void EndsWithThisProgram(QProcess& process);

// As EndsWithThisProgram, and the files and folders the program makes are its user's
// alone (Linux: a umask of 077; Windows: they take the private folder's access list).
void PrivateAndEndsWithThisProgram(QProcess& process);

// The process that process starts lives on its own, apart from this program's session
// and console (Linux: a session of its own; on Windows a detached start already is).
void OnItsOwn(QProcess& process);

// The program gets its arguments as argumentsText was written, every blank and quote
// kept. Windows hands a program one command-line text: it is the program's quoted path,
// a blank and argumentsText. Linux hands it the words it was given, which stand.
void KeepsArgumentsText(QProcess& process, const QString& argumentsText);

// Starts process's program detached, its window shown or hidden, and returns at once:
// false when it could not be started. Windows: the shell's "open" verb (ShellExecuteExW)
// with argumentsText in the process's working folder. Linux: a detached start with the
// process's settings.
bool OpenDetached(QProcess& process, const QString& argumentsText, bool shown);

} // namespace ChildProcess
