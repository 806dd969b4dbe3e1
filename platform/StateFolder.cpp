#include "StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes path (its parents as needed, those with mode 0700) and gives it mode 0700
// when private; false when it is not a folder of ours at the end.
bool makeFolder(const QString& path, bool makePrivate) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT)
            return false;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path || !makeFolder(parent, false))
            return false;
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (makePrivate) {
        if (st.st_uid != ::geteuid())
            return false;
        if ((st.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
            return false;
    }
    return true;
}

} // namespace

QString StateFolder(const QString& name) {
    const QString home =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
    const QString ravolt = QDir::cleanPath(home + QStringLiteral("/Ravolt"));
    const QString folder = ravolt + u'/' + name;
    if (!makeFolder(ravolt, true) || !makeFolder(folder, true))
        return {};
    return folder;
}
