#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString* error, int code) {
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// The file a write to fileName really changes: links followed, even when dangling.
QString targetOf(const QString& fileName) {
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        path = QDir(info.absolutePath()).absoluteFilePath(info.symLinkTarget());
    }
    return path;
}

} // namespace

bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error) {
    const QString target = targetOf(fileName);
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";

    mode_t mode = 0;
    struct stat st {};
    const bool existed = stat(QFile::encodeName(target).constData(), &st) == 0;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail(error, errno);
    const auto abandon = [&](int code) {
        close(fd);
        unlink(temp.constData());
        return fail(error, code);
    };

    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= n;
    }
    if (fchmod(fd, mode) != 0)
        return abandon(errno);
    if (fdatasync(fd) != 0)
        return abandon(errno);
    if (close(fd) != 0) {
        const int code = errno;
        unlink(temp.constData());
        return fail(error, code);
    }
    if (rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        unlink(temp.constData());
        return fail(error, code);
    }
    const int dir = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
