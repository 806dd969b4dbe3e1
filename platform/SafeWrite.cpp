#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// 0, or the errno of the first failed write.
int writeAll(int fd, const char* p, qsizetype left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// Copies every extended attribute (ACLs among them) from one open file to another.
// An attribute the file system or our rights do not allow is left out.
void copyAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), size_t(size));
    for (qsizetype at = 0; got > 0 && at < got;) {
        const char* name = names.constData() + at;
        at += qsizetype(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        if (::fgetxattr(from, name, value.data(), size_t(length)) == length)
            ::fsetxattr(to, name, value.constData(), size_t(length), 0);
    }
}

// Removes temporary files of ours in folder that no save is writing any more: a
// save names its file only for the moment of the rename, so one older than a minute
// was left by a save that was killed.
void removeStaleTemporaries(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const qint64 now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, SafeWriteTempPrefix, sizeof SafeWriteTempPrefix - 1) != 0)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && now - st.st_mtime > 60)
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

// The new contents in an unnamed file of folder, or in a named temporary file where
// the file system has no unnamed ones. -1 with errno set on failure.
int newFileIn(const QByteArray& folder, QByteArray& named) {
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    named = folder + '/' + SafeWriteTempPrefix + "XXXXXX";
    return ::mkostemp(named.data(), O_CLOEXEC);
}

// The rename route. Returns 0 on success, else errno; *tryInPlace says the folder
// cannot take a new file.
int replaceByRename(const QByteArray& target, const QByteArray& folder, const QByteArray& bytes,
                    const struct stat* old, bool* tryInPlace) {
    QByteArray named;
    Fd fd(newFileIn(folder, named));
    if (fd.fd < 0) {
        const int code = errno;
        *tryInPlace = code == EACCES || code == EPERM || code == EROFS;
        return code;
    }
    const auto abandon = [&](int code) {
        if (!named.isEmpty())
            ::unlink(named.constData());
        return code;
    };
    if (const int code = writeAll(fd.fd, bytes.constData(), bytes.size()))
        return abandon(code);
    if (old) {
        if (::fchown(fd.fd, old->st_uid, old->st_gid) != 0 && ::geteuid() == 0)
            return abandon(errno);
        if (::fchmod(fd.fd, old->st_mode & 07777) != 0)
            return abandon(errno);
        const Fd source(::open(target.constData(), O_RDONLY | O_CLOEXEC));
        if (source.fd >= 0)
            copyAttributes(source.fd, fd.fd);
    } else if (!named.isEmpty()) {
        // A named temporary file is made 0600: a new file gets the umask's mode,
        // which /proc tells without changing the process's mask.
        mode_t mask = 022;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:"))
                    mask = mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        ::fchmod(fd.fd, 0666 & ~mask);
    }
    if (::fdatasync(fd.fd) != 0)
        return abandon(errno);
    if (named.isEmpty()) {
        // Named at the last moment: a save killed before this leaves nothing behind.
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = folder + '/' + SafeWriteTempPrefix +
                              QByteArray::number(quint64(::getpid()) * 1000 + quint64(attempt), 36);
            const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd.fd);
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                named = name;
                break;
            }
            if (errno != EEXIST) {
                const int code = errno;
                *tryInPlace = code == EACCES || code == EPERM || code == EROFS;
                return code;
            }
        }
        if (named.isEmpty())
            return EEXIST;
    }
    if (::close(fd.release()) != 0)
        return abandon(errno);
    if (::rename(named.constData(), target.constData()) != 0)
        return abandon(errno);
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return errno;
    if (::fsync(dir.fd) != 0)
        return errno;
    return 0;
}

// The in-place route: the old contents are kept in the user's state folder (read
// back to be sure) while the file is rewritten; a failure puts them back.
int rewriteInPlace(const QByteArray& target, const QByteArray& bytes) {
    QFile old(QFile::decodeName(target));
    if (!old.open(QIODevice::ReadOnly))
        return errno ? errno : EACCES;
    const QByteArray before = old.readAll();
    old.close();
    const QString keepFolder =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state")) +
        QStringLiteral("/Ravolt/saving");
    QDir().mkpath(keepFolder);
    const QByteArray keep = QFile::encodeName(keepFolder) + "/" + SafeWriteTempPrefix + "XXXXXX";
    QByteArray keepName = keep;
    {
        Fd copy(::mkostemp(keepName.data(), O_CLOEXEC));
        if (copy.fd < 0)
            return errno;
        if (const int code = writeAll(copy.fd, before.constData(), before.size()))
            return ::unlink(keepName.constData()), code;
        if (::fdatasync(copy.fd) != 0)
            return ::unlink(keepName.constData()), errno;
    }
    QFile check(QFile::decodeName(keepName));
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != before) {
        ::unlink(keepName.constData());
        return EIO;
    }
    int code = 0;
    {
        Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC));
        if (fd.fd < 0)
            code = errno;
        else if (::ftruncate(fd.fd, 0) != 0)
            code = errno;
        else if ((code = writeAll(fd.fd, bytes.constData(), bytes.size())) == 0 &&
                 ::fdatasync(fd.fd) != 0)
            code = errno;
        if (code != 0 && fd.fd >= 0 && ::ftruncate(fd.fd, 0) == 0 &&
            writeAll(fd.fd, before.constData(), before.size()) == 0)
            ::fdatasync(fd.fd);
    }
    if (code == 0)
        ::unlink(keepName.constData());
    // On failure the verified copy stays in the state folder in case the old
    // contents could not be written back either.
    return code;
}

} // namespace

bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error) {
    const QString targetPath = targetOf(fileName);
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());
    removeStaleTemporaries(folder);

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    // A rename would break other hard links, or give somebody else's file to us.
    const bool keepsIdentity =
        !existed || (old.st_nlink <= 1 && (::geteuid() == 0 || old.st_uid == ::geteuid()));
    if (existed && !keepsIdentity) {
        const int code = rewriteInPlace(target, bytes);
        return code == 0 || fail(error, code);
    }
    bool tryInPlace = false;
    const int code = replaceByRename(target, folder, bytes, existed ? &old : nullptr, &tryInPlace);
    if (code == 0)
        return true;
    if (existed && tryInPlace) {
        const int inPlace = rewriteInPlace(target, bytes);
        return inPlace == 0 || fail(error, inPlace);
    }
    return fail(error, code);
}
