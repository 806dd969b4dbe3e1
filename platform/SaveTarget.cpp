/*
 * Follows links one step at a time, since a dangling chain has no canonical path; a cycle ends
 * after 40 steps.
 */
#include "SaveTarget.h"

#include <QDir>
#include <QFileInfo>

QString SaveTarget(const QString& fileName) {
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        path = QDir(info.absolutePath()).absoluteFilePath(info.symLinkTarget());
    }
    return path;
}
