#pragma once

class QProcess;

// Processes this program starts.
namespace ChildProcess {

// The process that process starts ends when this program ends, however it ends (a kill
// included): a helper that waits for what will never come is not left behind. (Linux:
// a parent-death signal; Windows: a job object that kills what it holds.)
void EndsWithThisProgram(QProcess& process);

// The process that process starts lives on its own, apart from this program's session
// and console (Linux: a session of its own; on Windows a detached start already is).
void OnItsOwn(QProcess& process);

} // namespace ChildProcess
