#pragma once

class QProcess;

// Processes this program starts.
namespace ChildProcess {

// The process that process starts ends when this program ends, however it ends (a kill
// included): a helper that waits for what will never come is not left behind.
void EndsWithThisProgram(QProcess& process);

} // namespace ChildProcess
