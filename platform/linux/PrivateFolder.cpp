/*
 * Keeps a folder tree that only the current user can enter, and does its file work relative to
 * open descriptors. The constructor makes and checks each folder from the top one down and keeps
 * the last one's descriptor in handle_. The other methods split their relative path with partsOf,
 * which refuses ways out of the folder. Those that take a path then walk from handle_ with
 * folderOf, which puts each folder on the way through the same checks in openFolder. A folder
 * swapped for a link is thus refused at each step, not followed.
 */
#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Reads errno, so it has to run before any other call that may change it.
QString reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An open descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // The old descriptor ends up in other and is closed when other goes. The loops that step down
    // a path rely on this to close each folder they leave.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The user's folder that holds the program's top folder, made 0700 with its parents
// when missing (as the desktop's rules ask of ~/.cache and ~/.local/state).
bool makeParents(const QByteArray& path) {
    // The folder itself is tried first, and only ENOENT leads upwards: for /home/u/.local/state
    // without .local, the call for .local succeeds and then state is made.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    // The root is its own parent, so this comparison ends the recursion.
    if (parent == path || !makeParents(parent))
        return false;
    // Another process may have made the folder in the meantime, so EEXIST is success here too.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// Opens name in at (made 0700 when missing) as a private folder of ours, or says why not.
Fd openFolder(int at, const QByteArray& name, const QString& shownName, QString& error) {
    if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("Cannot make the folder %1: %2").arg(shownName, reason());
        return Fd();
    }
    // The checks below look at this descriptor and not at the name again, so the folder checked is
    // the folder used.
    Fd fd(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        error = errno == ELOOP || errno == ENOTDIR
                    ? QStringLiteral("The folder %1 is a link or not a folder; it is not used.")
                          .arg(shownName)
                    : QStringLiteral("Cannot open the folder %1: %2").arg(shownName, reason());
        return Fd();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = QStringLiteral("Cannot open the folder %1: %2").arg(shownName, reason());
        return Fd();
    }
    if (st.st_uid != ::geteuid()) {
        error =
            QStringLiteral("The folder %1 belongs to another user; it is not used.").arg(shownName);
        return Fd();
    }
    // Write access for others is refused, not repaired, since they may already have put something
    // inside. Mere read access is taken away below: 0755 has no bits in 022 but 055 in 077 and
    // becomes 0700, while 0775 has 020 in 022 and is refused.
    if ((st.st_mode & 022) != 0) {
        error = QStringLiteral("The folder %1 can be written by other users; it is not used. "
                               "Remove it, or make it yours alone (chmod 700).")
                    .arg(shownName);
        return Fd();
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
        error = QStringLiteral("Cannot close the folder %1 to others: %2").arg(shownName, reason());
        return Fd();
    }
    return fd;
}

// The names of a path below the folder; empty when it is not one ("..", absolute).
QList<QByteArray> partsOf(const QString& relative) {
    // "a//b/" gives a and b; "a/../b" and "/a" give an empty list. An empty path gives one as
    // well, so callers that allow it must tell the two apart.
    QList<QByteArray> parts;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"." || part == u"..")
            return {};
        parts << QFile::encodeName(part);
    }
    if (relative.startsWith(u'/'))
        return {};
    return parts;
}

// Removes what folder holds, never following a link; false when something stayed.
bool clearAt(int folder) {
    // closedir closes the descriptor it was given, so a copy protects the caller's. The copy
    // shares its read position with the original, so without the rewind a second clearing would
    // start at the end and find nothing.
    const int listed = ::dup(folder);
    if (listed < 0)
        return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    ::rewinddir(dir);
    bool all = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (::unlinkat(folder, name, 0) == 0)
            continue;
        // A folder (never a link: unlinkat removed those).
        const Fd inner(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A failure is only noted, and the loop goes on to remove as much as it can. The inner
        // folder must be emptied first, because AT_REMOVEDIR takes only empty ones.
        if (inner.get() < 0 || !clearAt(inner.get()) || ::unlinkat(folder, name, AT_REMOVEDIR) != 0)
            all = false;
    }
    ::closedir(dir);
    return all;
}

} // namespace

PrivateFolder::PrivateFolder(const QString& top, const QString& below) {
    const QFileInfo topInfo(top);
    const QByteArray parent = QFile::encodeName(topInfo.absolutePath());
    if (!makeParents(parent)) {
        error_ =
            QStringLiteral("Cannot make the folder %1: %2").arg(topInfo.absolutePath(), reason());
        return;
    }
    // Links are followed up to here; the rules for a private folder begin with the top folder
    // itself.
    const Fd above(::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (above.get() < 0) {
        error_ =
            QStringLiteral("Cannot open the folder %1: %2").arg(topInfo.absolutePath(), reason());
        return;
    }
    path_ = topInfo.absoluteFilePath();
    Fd folder = openFolder(above.get(), QFile::encodeName(topInfo.fileName()), path_, error_);
    if (folder.get() < 0)
        return;
    const QList<QByteArray> parts = partsOf(below);
    // An empty below means the top folder itself; an empty list from any other text means partsOf
    // refused it.
    if (parts.isEmpty() && !below.isEmpty()) {
        error_ = QStringLiteral("%1 is not a folder below %2.").arg(below, path_);
        return;
    }
    for (const QByteArray& part : parts) {
        // The path grows before the opening, so an error names the folder that failed.
        path_ += u'/' + QFile::decodeName(part);
        Fd next = openFolder(folder.get(), part, path_, error_);
        if (next.get() < 0)
            return;
        folder = std::move(next);
    }
    // Reached only when each folder passed its checks. Releasing it keeps the descriptor open
    // after folder goes; the destructor closes it.
    handle_ = folder.release();
}

PrivateFolder::~PrivateFolder() {
    if (handle_ >= 0)
        ::close(int(handle_));
}

namespace {

// The open folder that holds the last name of parts (made private on the way); the
// name itself in leaf.
Fd folderOf(int top, QList<QByteArray> parts, QByteArray& leaf, const QString& path,
            QString& error) {
    // takeLast needs a list that isn't empty, which each caller checks first. For "a/b/c" the loop
    // opens a and b, and leaf is c.
    leaf = parts.takeLast();
    // The walk closes each folder it leaves, so it starts from a copy and top stays open.
    Fd folder(::dup(top));
    QString shown = path;
    for (const QByteArray& part : parts) {
        shown += u'/' + QFile::decodeName(part);
        Fd next = openFolder(folder.get(), part, shown, error);
        if (next.get() < 0)
            return Fd();
        folder = std::move(next);
    }
    return folder;
}

} // namespace

// The bytes go to a new file beside the target, which is then renamed over it, so a reader of that
// name finds the old content or the whole new one, never a part.
bool PrivateFolder::Write(const QString& relative, const QByteArray& bytes, QString* error) const {
    QString why;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QList<QByteArray> parts = partsOf(relative);
    if (!IsOpen() || parts.isEmpty())
        return fail(QStringLiteral("%1 is not a name below %2.").arg(relative, path_));
    QByteArray leaf;
    const Fd folder = folderOf(int(handle_), parts, leaf, path_, why);
    if (folder.get() < 0)
        return fail(why);
    const QByteArray fresh =
        ".w-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    // O_EXCL makes this fail if the name exists, so no other file is ever opened and overwritten.
    const Fd file(::openat(folder.get(), fresh.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return fail(QStringLiteral("Cannot write in %1: %2").arg(path_, reason()));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(file.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The umask may have taken bits from the mode given at creation, so it is set again before the
    // file gets its final name.
    if (done != bytes.size() || ::fchmod(file.get(), 0600) != 0 ||
        ::renameat(folder.get(), fresh.constData(), folder.get(), leaf.constData()) != 0) {
        // The message is built before unlinkat, which could change errno.
        why = QStringLiteral("Cannot write %1 in %2: %3").arg(relative, path_, reason());
        ::unlinkat(folder.get(), fresh.constData(), 0);
        return fail(why);
    }
    return true;
}

// With the extra name, "a/b" becomes a/b/x, so folderOf makes and opens both a and b.
bool PrivateFolder::MakeFolders(const QString& relative) const {
    QList<QByteArray> parts = partsOf(relative);
    if (!IsOpen() || parts.isEmpty())
        return false;
    parts << QByteArray("x"); // the leaf folderOf leaves out
    QByteArray leaf;
    QString why;
    return folderOf(int(handle_), parts, leaf, path_, why).get() >= 0;
}

bool PrivateFolder::Remove(const QString& relative) const {
    const QList<QByteArray> parts = partsOf(relative);
    if (!IsOpen() || parts.isEmpty())
        return false;
    QByteArray leaf;
    QString why;
    const Fd folder = folderOf(int(handle_), parts, leaf, path_, why);
    // A name that is already gone counts as removed. A folder as the last name fails, as there is
    // no AT_REMOVEDIR, and missing folders on the way are made by folderOf.
    return folder.get() >= 0 &&
           (::unlinkat(folder.get(), leaf.constData(), 0) == 0 || errno == ENOENT);
}

bool PrivateFolder::Rename(const QString& from, const QString& to) const {
    const QList<QByteArray> fromParts = partsOf(from), toParts = partsOf(to);
    if (!IsOpen() || fromParts.isEmpty() || toParts.isEmpty())
        return false;
    QByteArray fromLeaf, toLeaf;
    QString why;
    const Fd fromFolder = folderOf(int(handle_), fromParts, fromLeaf, path_, why);
    const Fd toFolder = folderOf(int(handle_), toParts, toLeaf, path_, why);
    // An existing file at the new name is replaced. The folders on both paths are made when
    // missing, even if the rename then fails.
    return fromFolder.get() >= 0 && toFolder.get() >= 0 &&
           ::renameat(fromFolder.get(), fromLeaf.constData(), toFolder.get(), toLeaf.constData()) ==
               0;
}

// The folder itself stays, so the handle can still be used afterwards.
bool PrivateFolder::Clear() const {
    return IsOpen() && clearAt(int(handle_));
}
