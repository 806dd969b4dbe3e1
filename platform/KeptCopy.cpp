/*
 * Saves a file's old text, with the sizes and digests of the old and new text, before a rewrite,
 * and later uses them to tell whether that rewrite was cut short. Make writes, syncs and reads
 * back the copy; Remove deletes it once the file is whole. FindInterrupted deletes copies that are
 * broken or no longer needed and returns the others with their old text. The lock on the copy's
 * descriptor joins the two sides: a copy whose KeptCopy still lives is skipped.
 */
#include "KeptCopy.h"

#include "FileStamp.h"
#include "StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Magic = "PelRavolt kept copy 1\n";
const QString Suffix = QStringLiteral(".kept");

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString reason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// One write may take only part of the bytes, so the loop goes on from where it stopped. A result
// of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The sizes start at -1, which no real text has, so a header without its old-size line fails the
// check against the body. A bodyAt of -1 marks a header that could not be read.
struct Header {
    QString target;
    qint64 oldSize = -1, newSize = -1;
    QByteArray oldDigest, newDigest;
    qsizetype bodyAt = -1;
};

Header readHeader(const QByteArray& bytes) {
    Header header;
    if (!bytes.startsWith(Magic))
        return header;
    const qsizetype end = bytes.indexOf("\n\n", Magic.size() - 1);
    if (end < 0)
        return header;
    // Each line is split at its first equals sign; lines without one and unknown keys are passed
    // over.
    for (const QByteArray& line : bytes.mid(Magic.size(), end - Magic.size()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        if (key == "file")
            header.target = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        else if (key == "old-size")
            header.oldSize = value.toLongLong();
        else if (key == "new-size")
            header.newSize = value.toLongLong();
        else if (key == "old-sha256")
            header.oldDigest = value;
        else if (key == "new-sha256")
            header.newDigest = value;
    }
    // Skips both newlines: with end at 300 the old text starts at 302.
    header.bodyAt = end + 2;
    return header;
}

} // namespace

QString KeptCopy::DefaultFolder() {
    return StateFolder(QStringLiteral("saving"));
}

std::unique_ptr<KeptCopy> KeptCopy::Make(const QString& target, const QByteArray& before,
                                         const QByteArray& after, QString* error) {
    const QString folder = DefaultFolder();
    if (folder.isEmpty()) {
        *error = QStringLiteral("no private folder for a copy of the old text (%1)")
                     .arg(QFileInfo(StateFolder(QString())).absolutePath());
        return nullptr;
    }
    // mkostemps puts a unique name in place of the X's, within this same buffer, so name holds the
    // real path afterwards. The suffix length, 5 for .kept, tells it how many characters to leave
    // alone at the end.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/XXXXXX") + Suffix);
    const int fd = ::mkostemps(name.data(), int(Suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        *error = reason(errno);
        return nullptr;
    }
    // Held until the save ends: a start meanwhile leaves the copy alone.
    ::flock(fd, LOCK_EX);
    // The object owns the descriptor from here on, so each return below closes it and drops the
    // lock.
    std::unique_ptr<KeptCopy> copy(new KeptCopy(QFile::decodeName(name), fd));
    QByteArray bytes = Magic;
    // Encoding keeps the name on one header line: a space becomes %20 and a newline %0A, while
    // slashes stay readable.
    bytes += "file=" + target.toUtf8().toPercentEncoding("/") + '\n';
    bytes += "old-size=" + QByteArray::number(before.size()) + '\n';
    bytes += "old-sha256=" + digest(before) + '\n';
    bytes += "new-size=" + QByteArray::number(after.size()) + '\n';
    bytes += "new-sha256=" + digest(after) + "\n\n";
    bytes += before;
    // The code comes in as an argument, so the unlink in Remove cannot overwrite the errno being
    // reported.
    const auto failed = [&](int code) {
        *error = reason(code);
        copy->Remove();
        return nullptr;
    };
    if (!writeAll(fd, bytes))
        return failed(errno ? errno : EIO);
    // The old text has to reach the disk before the caller touches the file; otherwise a power cut
    // could lose both.
    if (::fdatasync(fd) != 0)
        return failed(errno);
    QFile check(copy->path_);
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != bytes)
        return failed(EIO);
    return copy;
}

KeptCopy::~KeptCopy() {
    if (fd_ >= 0)
        ::close(fd_);
}

void KeptCopy::Remove() {
    ::unlink(QFile::encodeName(path_).constData());
}

void KeptCopy::Discard(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

QList<KeptCopy::Interrupted> KeptCopy::FindInterrupted(const QString& folder) {
    QList<Interrupted> found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    QFileInfoList copies =
        dir.entryInfoList({QStringLiteral("*") + Suffix}, QDir::Files | QDir::Hidden, QDir::Time);
    // QDir::Time lists the newest first; reversed, the oldest copy is handled first.
    std::reverse(copies.begin(), copies.end());
    for (const QFileInfo& info : copies) {
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a save is running
            continue;
        }
        QFile file;
        QByteArray bytes;
        // QFile must leave the descriptor open: closing it here would drop the lock before the
        // copy has been judged.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = file.readAll();
        const Header header = readHeader(bytes);
        const QByteArray before = header.bodyAt >= 0 ? bytes.mid(header.bodyAt) : QByteArray();
        if (header.bodyAt < 0 || header.target.isEmpty() || before.size() != header.oldSize ||
            digest(before) != header.oldDigest) {
            // Not a whole copy: it never was the truth (its save had not begun).
            ::unlink(path.constData());
            ::close(fd);
            continue;
        }
        const SettledRead now = ReadFileSettled(header.target);
        // Whole means the old or the new text in full; comparing sizes first avoids needless
        // hashing. A target that cannot be read is not whole, so its copy is reported.
        const bool whole =
            now.ok &&
            ((now.bytes.size() == header.oldSize && digest(now.bytes) == header.oldDigest) ||
             (now.bytes.size() == header.newSize && digest(now.bytes) == header.newDigest));
        if (whole)
            ::unlink(path.constData());
        else
            found.append({info.absoluteFilePath(), header.target, before});
        ::close(fd);
    }
    return found;
}
