/*
 * Lists running processes by reading /proc, and asks one to end by its id.
 */
#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

QList<RunningProcess> RunningProcesses() {
    QList<RunningProcess> all;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        // Process folders have numbers as names; others, such as "self", fail the conversion and
        // are skipped.
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QString name = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/") + entry +
                                                      QStringLiteral("/exe")))
                           .fileName();
        // The exe link can't be read for many processes of other users; comm can, but the kernel
        // cuts it to 15 characters.
        if (name.isEmpty()) {
            QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            all.append({pid, name});
    }
    return all;
}

bool EndProcess(qint64 pid) {
    // True means the signal was sent, not that the process has ended.
    return ::kill(pid_t(pid), SIGTERM) == 0;
}
