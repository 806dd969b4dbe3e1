/*
 * Finds the running program's own file through /proc, with Qt's answer as the fallback.
 */
#include "ProgramIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProgramIdentity::ExecutablePath() {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
    return QCoreApplication::applicationFilePath();
}
