/*
 * Marks a named instance as running by holding an exclusive flock on a file in the runtime folder.
 * Create tries for the lock without waiting, and IsHeld probes it with a descriptor of its own;
 * both make the file when it is missing. The kernel drops the lock when the holder's descriptor
 * closes, also when its process dies, so a file left behind does not count as held.
 */
#include "InstanceLock.h"

#include "RuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceLock::FilePath(const QString& name) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + name + QStringLiteral(".lock");
}

namespace {

int openLockFile(const QString& name) {
    const QString path = InstanceLock::FilePath(name);
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::Create(const QString& name, State* state) {
    State ignored;
    State& result = state ? *state : ignored;
    const int fd = openLockFile(name);
    if (fd < 0) {
        result = State::Unavailable;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK tells of another holder; other failures say nothing about one.
        result = errno == EWOULDBLOCK ? State::HeldByOther : State::Unavailable;
        ::close(fd);
        return nullptr;
    }
    result = State::Acquired;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

bool InstanceLock::IsHeld(const QString& name) {
    const int fd = openLockFile(name);
    if (fd < 0)
        return false;
    // A shared lock is refused while the holder's exclusive one stands; when it is
    // granted nobody holds the lock, and it is let go at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

InstanceLock::~InstanceLock() {
    ::close(int(handle_));
}
