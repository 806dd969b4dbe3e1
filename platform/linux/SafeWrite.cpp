#include "SafeWrite.h"

#include "SaveTarget.h"

#include "KeptCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString reason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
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
};

// 0, or the errno of the first failed write; write(p, left, done) writes once.
template <typename Write> int writeLoop(const char* p, qsizetype left, Write write) {
    qsizetype done = 0;
    while (left > 0) {
        const ssize_t n = write(p, left, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
        done += n;
    }
    return 0;
}

int writeAll(int fd, const char* p, qsizetype left) {
    return writeLoop(p, left, [fd](const char* at, qsizetype n, qsizetype) {
        return ::write(fd, at, size_t(n));
    });
}

// Writes bytes at the start of the file, whatever the descriptor's offset.
int pwriteAll(int fd, const QByteArray& bytes) {
    return writeLoop(bytes.constData(), bytes.size(),
                     [fd](const char* at, qsizetype n, qsizetype done) {
                         return ::pwrite(fd, at, size_t(n), off_t(done));
                     });
}

// The whole file from its start.
int preadAll(int fd, QByteArray& out) {
    out.clear();
    char piece[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, piece, sizeof piece, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        out.append(piece, n);
        at += n;
    }
}

// Writes bytes over the file from its start, sets its length last, syncs and reads it
// back. 0, or the errno of what failed.
int overwrite(int fd, const QByteArray& bytes) {
    if (const int code = pwriteAll(fd, bytes))
        return code;
    if (::ftruncate(fd, off_t(bytes.size())) != 0)
        return errno;
    if (::fdatasync(fd) != 0)
        return errno;
    QByteArray back;
    if (const int code = preadAll(fd, back))
        return code;
    return back == bytes ? 0 : EIO;
}

QString attributeLabel(const char* name) {
    if (std::strcmp(name, "system.posix_acl_access") == 0)
        return QStringLiteral("its access control list (ACL)");
    return QStringLiteral("the extended attribute ") + QString::fromLocal8Bit(name);
}

// Copies every extended attribute (ACLs among them) from one open file to another;
// what could not be copied, each with the system's reason.
QStringList copyAttributes(int from, int to) {
    QStringList lost;
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) {
        if (errno != ENOTSUP)
            lost << QStringLiteral("its extended attributes (%1)").arg(reason(errno));
        return lost;
    }
    if (size == 0)
        return lost;
    QByteArray names(size, '\0');
    size = ::flistxattr(from, names.data(), size_t(size));
    if (size < 0) {
        lost << QStringLiteral("its extended attributes (%1)").arg(reason(errno));
        return lost;
    }
    for (qsizetype at = 0; at < size;) {
        const char* name = names.constData() + at;
        at += qsizetype(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        QByteArray value(qMax<ssize_t>(length, 0), '\0');
        if (length < 0 || ::fgetxattr(from, name, value.data(), size_t(length)) != length) {
            lost << attributeLabel(name) + QStringLiteral(" (%1)").arg(reason(errno));
            continue;
        }
        if (::fsetxattr(to, name, value.constData(), size_t(length), 0) != 0)
            lost << attributeLabel(name) + QStringLiteral(" (%1)").arg(reason(errno));
    }
    return lost;
}

// Removes temporary files of ours in folder that no save holds: a save locks its file
// from its making to its rename, so an unlocked one was left by a save that was killed.
void removeStaleTemporaries(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, SafeWriteTempPrefix, sizeof SafeWriteTempPrefix - 1) != 0)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const Fd file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (file.fd >= 0 && ::flock(file.fd, LOCK_EX | LOCK_NB) == 0)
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

bool folderRefuses(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

struct Outcome {
    int code = 0;            // 0: saved
    bool tryInPlace = false; // the rename route cannot keep the file what it was
    QString error;           // said instead of the bare reason
    QStringList lost;        // attributes that could not be kept, each with its reason
    QString unsure;          // the folder could not be synced after the rename
    FileStamp stamp;
};

// The rename route.
Outcome replaceByRename(const QByteArray& target, const QByteArray& folder, const QByteArray& bytes,
                        const struct stat* old) {
    Outcome out;
    QByteArray named;
    Fd fd(newFileIn(folder, named));
    if (fd.fd < 0) {
        out.code = errno;
        out.tryInPlace = folderRefuses(out.code);
        return out;
    }
    // Held to the end: no other save takes this file for a stale one.
    ::flock(fd.fd, LOCK_EX);
    const auto abandon = [&](int code) {
        if (!named.isEmpty())
            ::unlink(named.constData());
        out.code = code;
        return out;
    };
    if (const int code = writeAll(fd.fd, bytes.constData(), bytes.size()))
        return abandon(code);
    if (old) {
        if (::geteuid() == 0) {
            if (::fchown(fd.fd, old->st_uid, old->st_gid) != 0)
                return abandon(errno);
        } else if (old->st_gid != ::getegid() && ::fchown(fd.fd, uid_t(-1), old->st_gid) != 0) {
            // A group we are no member of: only the file itself can keep it.
            out.tryInPlace = true;
            return abandon(errno);
        }
        if (::fchmod(fd.fd, old->st_mode & 07777) != 0)
            return abandon(errno);
        const Fd source(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (source.fd >= 0)
            out.lost = copyAttributes(source.fd, fd.fd);
        else if (const int code = errno; ::listxattr(target.constData(), nullptr, 0) != 0)
            // Unreadable, so its attributes could not be read either (unless it has none).
            out.lost << QStringLiteral("its extended attributes and access control list (%1)")
                            .arg(reason(code));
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
                out.code = errno;
                out.tryInPlace = folderRefuses(out.code);
                return out;
            }
        }
        if (named.isEmpty()) {
            out.code = EEXIST;
            return out;
        }
    }
    if (::rename(named.constData(), target.constData()) != 0)
        return abandon(errno);
    out.stamp = FileStamp::OfDescriptor(fd.fd);
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
        out.unsure = QStringLiteral("The system could not confirm that the new text is on the "
                                    "disk (%1): it may not survive a power loss.")
                         .arg(reason(errno));
    return out;
}

// The in-place route.
Outcome rewriteInPlace(const QString& targetPath, const QByteArray& target,
                       const QByteArray& bytes) {
    Outcome out;
    Fd fd(::open(target.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0) {
        out.code = errno;
        return out;
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.code = EINVAL;
        out.error = QStringLiteral("It is not a regular file. The file was not changed.");
        return out;
    }
    // Two saves of one file (two windows) take turns: each keeps what the other left.
    while (::flock(fd.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    QByteArray before;
    if ((out.code = preadAll(fd.fd, before)))
        return out;
    QString copyError;
    const auto copy = KeptCopy::Make(targetPath, before, bytes, &copyError);
    if (!copy) {
        out.code = EIO;
        out.error =
            QStringLiteral("The text it holds could not be kept first: %1. The file was not "
                           "changed.")
                .arg(copyError);
        return out;
    }
    if ((out.code = overwrite(fd.fd, bytes)) == 0) {
        out.stamp = FileStamp::OfDescriptor(fd.fd);
        copy->Remove();
        return out;
    }
    QByteArray now;
    if (overwrite(fd.fd, before) == 0 || (preadAll(fd.fd, now) == 0 && now == before)) {
        copy->Remove();
        out.error = reason(out.code) + QStringLiteral(". The file keeps its old text.");
    } else {
        out.error = reason(out.code) +
                    QStringLiteral(". Its old text could not be written back either: it is "
                                   "kept in %1")
                        .arg(copy->Path());
    }
    return out;
}

SaveResult resultOf(const Outcome& out, const QString& targetPath) {
    SaveResult result;
    result.saved = out.code == 0;
    if (result.saved) {
        QStringList said;
        // The file now holds this save's text: what an earlier, interrupted save of it
        // kept is no longer the way back, but stays where the user can find it.
        const QStringList aside = KeptCopy::RetireCopiesOf(targetPath);
        if (!aside.isEmpty())
            said << QStringLiteral("The text kept from an earlier interrupted save of this file "
                                   "is no longer offered back; it stays in %1.")
                        .arg(aside.join(u", "));
        if (!out.lost.isEmpty())
            said << QStringLiteral("These could not be kept: %1.").arg(out.lost.join(u"; "));
        if (!out.unsure.isEmpty())
            said << out.unsure;
        result.warning = said.join(QStringLiteral("\r\n"));
        result.stamp = out.stamp;
    } else {
        result.error = out.error.isEmpty() ? reason(out.code) : out.error;
    }
    return result;
}

} // namespace

SaveResult SaveFile(const QString& fileName, const QByteArray& bytes) {
    const QString targetPath = SaveTarget(fileName);
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());
    removeStaleTemporaries(folder);

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    // A rename would break other hard links, or give somebody else's file to us.
    const bool keepsIdentity =
        !existed || (old.st_nlink <= 1 && (::geteuid() == 0 || old.st_uid == ::geteuid()));
    if (existed && !keepsIdentity)
        return resultOf(rewriteInPlace(targetPath, target, bytes), targetPath);
    const Outcome byRename = replaceByRename(target, folder, bytes, existed ? &old : nullptr);
    if (byRename.code != 0 && existed && byRename.tryInPlace)
        return resultOf(rewriteInPlace(targetPath, target, bytes), targetPath);
    return resultOf(byRename, targetPath);
}

bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error) {
    const SaveResult result = SaveFile(fileName, bytes);
    if (!result.saved && error)
        *error = result.error;
    return result.saved;
}
