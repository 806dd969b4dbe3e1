/*
 * Makes a FIFO and sends bytes into one without ever waiting for a reader.
 */
#include "NamedPipe.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NamedPipe {

bool Make(const QString& path) {
    // mkfifo fails with EEXIST on a name already taken, so a pipe left there goes first.
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

Sent Send(const QString& path, const QByteArray& bytes) {
    // Without a reader, opening for writing would wait: O_NONBLOCK says ENXIO instead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENXIO ? Sent::NoReader : Sent::Failed;
    struct stat info {};
    // A plain file here would open and take the bytes with no reader at all, so only a FIFO
    // passes.
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        return Sent::Failed;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The descriptor is non-blocking, so a full pipe gives EAGAIN: that ends the loop as
        // Failed, though the reader may already have part of the bytes.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size() ? Sent::Written : Sent::Failed;
}

} // namespace NamedPipe
