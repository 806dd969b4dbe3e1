#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// The running processes, read from /proc (standing for a process snapshot).
struct RunningProcess {
    pid_t pid;
    // The file name of the process's executable (its /proc/PID/exe link), or its
    // command name when the link cannot be read.
    QString executableName;
};

QList<RunningProcess> RunningProcesses();

// Asks a process to end (SIGTERM). False when it cannot be signalled.
bool EndProcess(pid_t pid);
