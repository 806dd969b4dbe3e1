/*
 * Holds a non-blocking flock on a file in the runtime folder for as long as the object lives. The
 * descriptor carries the lock, so closing it is the release; the file stays behind, and its
 * presence alone does not mean that somebody holds it.
 */
#include "InstanceLock.h"

#include "RuntimeFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceLock::FilePath(const QString& name) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + name + QStringLiteral(".lock");
}

std::unique_ptr<InstanceLock> InstanceLock::Create(const QString& name) {
    const QString path = FilePath(name);
    if (path.isEmpty())
        return nullptr;
    // Close-on-exec matters here: a started program that inherited the descriptor would keep the
    // lock alive after this process.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(fd_);
}
