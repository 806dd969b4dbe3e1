#pragma once

#include <QList>
#include <QString>

// The running processes: a process snapshot on Windows, read from /proc on Linux.
struct RunningProcess {
    qint64 pid;
    // The file name of the process's executable (Linux: its /proc/PID/exe link, or its
    // command name when the link cannot be read).
    QString executableName;
};

QList<RunningProcess> RunningProcesses();

// Asks a process to end: SIGTERM on Linux; on Windows, where a process cannot be asked,
// it is terminated. False when that cannot be done.
bool EndProcess(qint64 pid);
