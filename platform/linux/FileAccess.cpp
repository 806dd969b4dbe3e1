// Linux: the system's calls under FileStamp and ReadFileSettled.
#include "FileAccess.h"

#include <QFile>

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
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp FileStamp::Of(const QString& path) {
    return FileAccess::StampOfPath(path);
}

FileStamp FileStamp::OfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return fromStat(st);
}

namespace FileAccess {

Handle OpenForReading(const QString& path, QString& error) {
    // Never waits for a writer of a FIFO or reads a device without end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    // After a failed open the handle holds -1 and error the reason.
    return {fd};
}

void Close(Handle file) {
    ::close(int(file.value));
}

// Type and stamp come from one fstat, so both describe the same moment of the open file.
FileStamp StampOf(Handle file, bool& regular) {
    struct stat st {};
    if (::fstat(int(file.value), &st) != 0) {
        regular = false;
        return {};
    }
    regular = S_ISREG(st.st_mode);
    return fromStat(st);
}

// Returns the bytes read, which may be fewer than size, 0 at the end of the file, or -1 with error
// set. A read interrupted by a signal is simply repeated.
qint64 Read(Handle file, char* into, qint64 size, QString& error) {
    for (;;) {
        const ssize_t got = ::read(int(file.value), into, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = QString::fromLocal8Bit(std::strerror(errno));
        return got;
    }
}

// Follows symbolic links, so the stamp is that of the file a link leads to. A missing file and an
// unreachable one give the same default stamp.
FileStamp StampOfPath(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return fromStat(st);
}

qint64 NowNs() {
    // The wall clock is used because file times are counted on it too.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace FileAccess
