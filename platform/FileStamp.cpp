/*
 * Turns the system's stat data into stamps, and reads a whole file only once it has held still.
 * The read loop opens the file, stamps it, reads to the end and stamps it again, both through the
 * descriptor and through the path. When the stamps differ, or the last change is too recent, it
 * pauses and starts over with a new open. After about two seconds it settles for the bytes it read
 * last.
 */
#include "FileStamp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp fromStat(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    // Seconds are widened to 64 bits before the multiplication: 5 s and 250 ns give 5000000250.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// Must be the real-time clock: the result is subtracted from a file's change time, which a
// monotonic clock could not be compared with.
qint64 nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr int BoundMs = 2000;

} // namespace

FileStamp FileStamp::Of(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return fromStat(st);
}

FileStamp FileStamp::OfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return fromStat(st);
}

// Failing to open, not being a regular file and being too large end the call at once, without
// another try. A negative limit means no limit; a settleMs of 0 drops the wait after a recent
// change but not the comparison of stamps.
SettledRead ReadFileSettled(const QString& path, int settleMs, qint64 limit) {
    SettledRead result;
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Never waits for a writer of a FIFO or reads a device without end.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            result.ok = false;
            result.error = QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            result.ok = false;
            result.error = QStringLiteral("It is not a regular file.");
            return result;
        }
        if (limit >= 0 && qint64(st.st_size) > limit) {
            ::close(fd);
            result.ok = false;
            result.tooLarge = true;
            result.error = QStringLiteral("It is larger than %1 MB.").arg(limit / (1024 * 1024));
            return result;
        }
        // Taken before the first byte is read, so that a write during the read shows as a
        // difference afterwards.
        const FileStamp before = fromStat(st);
        QByteArray bytes;
        bytes.reserve(before.size > 0 ? qsizetype(before.size) : 0);
        char piece[65536];
        int error = 0;
        for (;;) {
            const ssize_t got = ::read(fd, piece, sizeof piece);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0)
                break;
            bytes.append(piece, got);
            if (limit >= 0 && bytes.size() > limit) {
                // Grew while it was read.
                ::close(fd);
                result.ok = false;
                result.tooLarge = true;
                result.error =
                    QStringLiteral("It is larger than %1 MB.").arg(limit / (1024 * 1024));
                return result;
            }
        }
        const FileStamp after = FileStamp::OfDescriptor(fd);
        ::close(fd);
        if (error != 0) {
            result.ok = false;
            result.error = QString::fromLocal8Bit(std::strerror(error));
            return result;
        }
        const FileStamp named = FileStamp::Of(path);
        // The first comparison catches a rewrite in place; the second catches another file renamed
        // over the path while the old one was still open here.
        const bool still = before == after && after == named;
        const qint64 sinceChangeMs = (nowNs() - after.changedNs) / 1000000;
        const bool fresh = settleMs > 0 && sinceChangeMs < settleMs;
        result.ok = true;
        result.bytes = bytes;
        result.stamp = before;
        if (still && !fresh)
            return result;
        if (waited.elapsed() >= BoundMs) {
            // Never newer than what was read: a later look sees the file changed.
            if (!still)
                result.stamp.modifiedNs = -1;
            return result;
        }
        // With settleMs 100 and a change 30 ms ago the pause is 70 ms; at 95 ms ago it is 10, not
        // 5. A file that moved during the read gets 50 ms.
        const qint64 pause = fresh && still ? qMax<qint64>(10, settleMs - sinceChangeMs) : 50;
        // Capped so that the last sleep ends just past the bound: after 1990 ms it is at most 11
        // ms.
        QThread::msleep(quint64(qMin<qint64>(pause, BoundMs - waited.elapsed() + 1)));
    }
}
