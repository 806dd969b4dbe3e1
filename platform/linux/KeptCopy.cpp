/*
 * Keeps a file's old and new text in a private folder while a save runs, so that a save cut short
 * can be undone later. Make writes and checks a locked copy, and Remove deletes it. Find goes
 * through the copies that nobody holds, has Judge compare them with the file as it is now, and
 * then deletes them, sets them aside or offers them. The folder itself carries the state: the
 * suffix tells whether a copy was finished, its flock whether someone is using it.
 */
#include "KeptCopy.h"

#include "SettledRead.h"
#include "StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both marks must have the same length, since parse skips Magic1.size() bytes for either. The
// first format holds only the old text, the second also the new one.
const QByteArray Magic1 = "PelRavolt kept copy 1\n";
const QByteArray Magic2 = "PelRavolt kept copy 2\n";
const QString Suffix = QStringLiteral(".kept");
// A copy being written: never offered, removed when no save holds it.
const QString PartSuffix = QStringLiteral(".part");

// Hexadecimal, so that it can stand on a header line and be compared with what is read from one.
QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString reason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A write may take fewer bytes than it was given: if 4 of 10 are taken, the next call starts at
// the fifth byte with 6 to go.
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

// Reads by offset from 0, so the descriptor's own position does not matter: Make calls this right
// after writing, when that position is at the end. On failure out may hold a part of the file.
bool readAllFrom(int fd, QByteArray& out) {
    out.clear();
    char piece[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, piece, sizeof piece, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(piece, n);
        at += n;
    }
}

// Closes the descriptors it holds, and with them their locks.
struct Locks {
    std::vector<int> fds;
    Locks() = default;
    // Two owners would close the same number twice, the second time perhaps a descriptor opened
    // since.
    Locks(const Locks&) = delete;
    Locks& operator=(const Locks&) = delete;
    ~Locks() {
        for (const int fd : fds)
            ::close(fd);
    }
};

// A copy as found in the folder, whole or not.
struct Read {
    bool named = false; // the header says which file
    bool whole = false; // header and texts agree
    KeptCopy::Copy copy;
    qint64 oldSize = -1;
    QByteArray oldDigest;
};

// Fills the result in stages. Without a known mark or an end of the header only the path is set;
// with a file name and both sizes the copy is named; when the lengths and digests fit as well, it
// is whole.
Read parse(const QString& path, const QByteArray& bytes, qint64 modifiedMs) {
    Read read;
    read.copy.path = path;
    const bool second = bytes.startsWith(Magic2);
    if (!second && !bytes.startsWith(Magic1))
        return read;
    // The first empty line ends the header. The texts after it may hold empty lines of their own.
    const qsizetype end = bytes.indexOf("\n\n", Magic1.size() - 1);
    if (end < 0)
        return read;
    qint64 madeMs = -1;
    for (const QByteArray& line : bytes.mid(Magic1.size(), end - Magic1.size()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        if (key == "file")
            read.copy.target = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        else if (key == "made")
            madeMs = value.toLongLong();
        else if (key == "old-size")
            read.oldSize = value.toLongLong();
        else if (key == "new-size")
            read.copy.newSize = value.toLongLong();
        else if (key == "old-sha256")
            read.oldDigest = value;
        else if (key == "new-sha256")
            read.copy.newDigest = value;
    }
    // A header without a time falls back on the file's own, so that the copies can still be put in
    // order.
    read.copy.made = QDateTime::fromMSecsSinceEpoch(madeMs >= 0 ? madeMs : modifiedMs);
    read.named = !read.copy.target.isEmpty() && read.oldSize >= 0 && read.copy.newSize >= 0;
    if (!read.named)
        return read;
    const QByteArray body = bytes.mid(end + 2);
    // With an old text of 5 bytes and a new one of 7, the second format needs a body of 12 bytes,
    // the first one of 5.
    const qint64 expected = second ? read.oldSize + read.copy.newSize : read.oldSize;
    if (body.size() != expected)
        return read;
    read.copy.before = body.left(qsizetype(read.oldSize));
    read.copy.knowsAfter = second;
    if (second)
        read.copy.after = body.mid(qsizetype(read.oldSize));
    read.whole = digest(read.copy.before) == read.oldDigest &&
                 (!second || digest(read.copy.after) == read.copy.newDigest);
    return read;
}

// Opens a copy of ours for reading, or -1 (not a regular file of this user).
int openCopy(const QByteArray& path) {
    // O_NONBLOCK keeps the open from waiting at a FIFO before fstat can tell what was opened.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

qint64 modifiedMsOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    // Cut to milliseconds, the unit of the "made" line: 5 s and 250000000 ns give 5250.
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Held while a start or a save looks through the folder: what one finds free, the
// other does not take meanwhile.
int lockFolder(const QString& folder) {
    // The name ends in neither suffix, so the searches for copies pass it over.
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/.claim"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

// A file name free in folder, made from base.
QString freeName(const QString& folder, const QString& base, const QString& suffix) {
    QString path = folder + u'/' + base + suffix;
    // exists() follows links and calls a dangling one absent, hence the second test. Taken names
    // lead on to "notes 2.txt", then "notes 3.txt".
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + u'/' + base + QStringLiteral(" %1").arg(n) + suffix;
    return path;
}

QString stampText(const QDateTime& made) {
    return made.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

// Writes the old text of copy as a plain file in the aside folder; where, or empty.
QString putTextAside(const KeptCopy::Copy& copy) {
    const QString folder = KeptCopy::AsideFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo target(copy.target);
    const QString suffix =
        target.suffix().isEmpty() ? QString() : QStringLiteral(".") + target.suffix();
    const QString path =
        freeName(folder,
                 target.completeBaseName() +
                     QStringLiteral(" (before the save of %1)").arg(stampText(copy.made)),
                 suffix);
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes this fail when the name was taken after freeName looked, so an existing file is
    // not overwritten.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // The text must be on disk before success is reported, because the callers then delete the
    // copy it came from.
    const bool written = writeAll(fd, copy.before) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        return {};
    }
    return path;
}

// Moves a copy that cannot be trusted into the aside folder; where, or empty.
QString moveDamagedAside(const Read& read) {
    const QString folder = KeptCopy::AsideFolder();
    if (folder.isEmpty())
        return {};
    const QString base =
        read.named ? QFileInfo(read.copy.target).fileName() : QStringLiteral("unnamed");
    const QString path = freeName(
        folder, base + QStringLiteral(" (damaged copy from %1)").arg(stampText(read.copy.made)),
        Suffix);
    // The rename takes the copy out of its folder without touching its contents; if it fails, the
    // copy stays where it was.
    if (::rename(QFile::encodeName(read.copy.path).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return {};
    return path;
}

// The file's bytes when it is a regular file that can be read whole; otherwise none
// (a file that is gone, a folder, a FIFO or a device put in its place).
bool readTarget(const QString& target, QByteArray& bytes, FileStamp& stamp) {
    const SettledRead now = ReadFileSettled(target);
    bytes = now.bytes;
    stamp = now.stamp;
    return now.ok;
}

} // namespace

// Find shares it with the offer, so the copies stay locked until the last owner lets go.
class KeptCopy::Claim : public Locks {};

QString KeptCopy::DefaultFolder() {
    return StateFolder(QStringLiteral("saving"));
}

QString KeptCopy::AsideFolder() {
    return StateFolder(QStringLiteral("kept"));
}

std::unique_ptr<KeptCopy> KeptCopy::Make(const QString& target, const QByteArray& before,
                                         const QByteArray& after, QString* error) {
    QString refused;
    const QString folder = StateFolder(QStringLiteral("saving"), &refused);
    if (folder.isEmpty()) {
        *error = QStringLiteral("no private folder for a copy of the old text (%1)").arg(refused);
        return nullptr;
    }
    // Written under a name no start looks at, and given its name once it is whole.
    QByteArray part = QFile::encodeName(folder + QStringLiteral("/XXXXXX") + PartSuffix);
    // The Xs are replaced in part itself; the suffix length tells the call to leave the last 5
    // characters alone.
    const int fd = ::mkostemps(part.data(), int(PartSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        *error = reason(errno);
        return nullptr;
    }
    // Held until the save ends: a start meanwhile leaves the copy alone.
    ::flock(fd, LOCK_EX);
    // From here the object owns fd, so each return of null below closes it and frees the lock.
    std::unique_ptr<KeptCopy> copy(new KeptCopy(QFile::decodeName(part), fd));
    QByteArray bytes = Magic2;
    // Percent-encoding keeps a line break in the file name from splitting the header line.
    bytes += "file=" + target.toUtf8().toPercentEncoding("/") + '\n';
    bytes += "made=" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n';
    bytes += "old-size=" + QByteArray::number(before.size()) + '\n';
    bytes += "old-sha256=" + digest(before) + '\n';
    bytes += "new-size=" + QByteArray::number(after.size()) + '\n';
    bytes += "new-sha256=" + digest(after) + "\n\n";
    bytes += before;
    bytes += after;
    const auto failed = [&](int code) {
        *error = reason(code);
        // path_ is still the .part name at this point, so the unfinished copy is what goes.
        copy->Remove();
        return nullptr;
    };
    if (!writeAll(fd, bytes))
        return failed(errno ? errno : EIO);
    if (::fdatasync(fd) != 0)
        return failed(errno);
    QByteArray back;
    if (!readAllFrom(fd, back) || back != bytes)
        return failed(EIO);
    const QByteArray kept = part.chopped(PartSuffix.size()) + QFile::encodeName(Suffix);
    // Unlike rename, link fails when the new name exists instead of replacing that file. The lock
    // belongs to the open file, not to its name, so it covers the copy under the new name too.
    if (::link(part.constData(), kept.constData()) != 0)
        return failed(errno);
    ::unlink(part.constData());
    copy->path_ = QFile::decodeName(kept);
    return copy;
}

// Closes without deleting: unless Remove was called, the copy stays in the folder, now unlocked,
// for a later Find.
KeptCopy::~KeptCopy() {
    if (fd_ >= 0)
        ::close(fd_);
}

void KeptCopy::Remove() {
    ::unlink(QFile::encodeName(path_).constData());
}

// Tells whether file can be what an interrupted writing of after over before leaves: a beginning
// of the new text, then the rest of the old. With "aaaa" being overwritten by "bbbb", "bbaa"
// shares 2 bytes with the new text and ends like the old one, so it counts; "bbca" does not.
bool KeptCopy::LeftPartWay(const QByteArray& file, const QByteArray& before,
                           const QByteArray& after) {
    if (file == before || file == after)
        return false;
    // The length of the beginning that file shares with after. With "abc" before and "abXYZ"
    // after, "abXY" is longer than the old text and shares all its 4 bytes, so it counts; "abXq"
    // shares 3 and does not.
    const qsizetype common =
        std::mismatch(file.begin(), file.begin() + qMin(file.size(), after.size()), after.begin())
            .first -
        file.begin();
    // Past the old length only the new text can stand, up to where the writing was.
    if (file.size() > before.size())
        return common == file.size();
    // The length is set last: until then the file is as long as the old text.
    if (file.size() < before.size())
        return false;
    return file.mid(common) == before.mid(common);
}

// Walks back from the newest save, undoing one interrupted save at a time; state is the text that
// the next older copy is held against. Say a save from A to B stopped at P, and the next one, from
// P to C, stopped at Q. Q fits the newer copy, so state becomes P; P fits the older one, so state
// becomes A, and offer ends at the older copy. Had the first save reached B, B would match its new
// text and only the newer copy would be offered.
KeptCopy::Judgement KeptCopy::Judge(const QByteArray& now, const QList<Copy>& oldestFirst) {
    Judgement judgement;
    judgement.verdicts.resize(oldestFirst.size(), Verdict::Whole);
    QByteArray state = now;
    for (qsizetype i = oldestFirst.size() - 1; i >= 0; --i) {
        const Copy& copy = oldestFirst[i];
        // The first format knows the new text only by size and digest; testing the size first
        // spares most of the hashing.
        const bool isAfter = copy.knowsAfter
                                 ? state == copy.after
                                 : state.size() == copy.newSize && digest(state) == copy.newDigest;
        Verdict& verdict = judgement.verdicts[i];
        if (state == copy.before || isAfter) {
            verdict = Verdict::Whole;
        } else if (!copy.knowsAfter || LeftPartWay(state, copy.before, copy.after)) {
            // Without the new text a part-way state cannot be checked, so for the first format any
            // other text counts as one.
            verdict = Verdict::Chain;
            state = copy.before;
            judgement.offer = int(i);
        } else {
            // state is left as it is, so older copies are still held against the same text.
            verdict = Verdict::Stale;
        }
    }
    return judgement;
}

// Holds the folder's lock throughout. Each copy's descriptor must be closed here or passed to a
// claim, since closing it is what frees the copy.
KeptCopy::Findings KeptCopy::Find(const QString& folder) {
    Findings findings;
    if (folder.isEmpty())
        return findings;
    Locks folderLock;
    folderLock.fds.push_back(lockFolder(folder));

    struct Found {
        Read read;
        int fd;
    };
    QHash<QString, QList<Found>> byTarget;
    QSet<QString> busy;
    QList<Found> unnamed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + PartSuffix}, QDir::Files)) {
        // Left by a save killed while it made its copy: the save had not begun.
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = openCopy(path);
        // Getting the lock shows that no save is still writing this copy.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        if (fd >= 0)
            ::close(fd);
    }
    for (const QString& name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files)) {
        const QString path = dir.filePath(name);
        const int fd = openCopy(QFile::encodeName(path));
        if (fd < 0)
            continue;
        QByteArray bytes;
        readAllFrom(fd, bytes);
        // Parsed before the lock is tried, because the target of a copy in use must be known too.
        Found found{parse(path, bytes, modifiedMsOf(fd)), fd};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A save is running, or another window is offering it.
            if (found.read.named)
                busy.insert(found.read.copy.target);
            ::close(fd);
            continue;
        }
        if (found.read.named)
            byTarget[found.read.copy.target].append(found);
        else
            unnamed.append(found);
    }

    for (const Found& found : std::as_const(unnamed)) {
        findings.damaged.append({QString(), found.read.copy.made, moveDamagedAside(found.read)});
        ::close(found.fd);
    }
    QStringList targets = byTarget.keys();
    targets.sort();
    for (const QString& target : std::as_const(targets)) {
        QList<Found> found = byTarget.value(target);
        // One copy in use is enough to leave all copies of the target alone: Judge needs the
        // complete row, and the file may be changing.
        if (busy.contains(target)) {
            for (const Found& each : std::as_const(found))
                ::close(each.fd);
            continue;
        }
        // Judge relies on this order, oldest first.
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.read.copy.made < b.read.copy.made;
        });
        QByteArray now;
        FileStamp stamp;
        const bool readable = readTarget(target, now, stamp);
        const QByteArray nowDigest = digest(now);

        auto claim = std::make_shared<Claim>();
        QList<Copy> copies;
        QList<int> fds;
        for (const Found& each : std::as_const(found)) {
            if (each.read.whole) {
                // copies and fds grow together, so one index fits both, and the verdicts as well.
                copies.append(each.read.copy);
                fds.append(each.fd);
                continue;
            }
            // A copy that is not what its save wrote: when the file is whole anyway it
            // does not matter; when it is not, the user must hear of it.
            const bool fileWhole =
                readable &&
                ((now.size() == each.read.oldSize && nowDigest == each.read.oldDigest) ||
                 (now.size() == each.read.copy.newSize && nowDigest == each.read.copy.newDigest));
            if (fileWhole)
                ::unlink(QFile::encodeName(each.read.copy.path).constData());
            else
                findings.damaged.append({target, each.read.copy.made, moveDamagedAside(each.read)});
            ::close(each.fd);
        }
        // A file that cannot be read as it is now is no longer what any save left.
        const Judgement judgement = Judge(readable ? now : QByteArray(), copies);
        Offer offer;
        for (qsizetype i = 0; i < copies.size(); ++i) {
            const Copy& copy = copies[i];
            const QByteArray path = QFile::encodeName(copy.path);
            // An unreadable file leaves nothing to offer the old text against, so Chain is then
            // handled as Stale and the text is put aside.
            switch (readable || judgement.verdicts[i] != Verdict::Chain ? judgement.verdicts[i]
                                                                        : Verdict::Stale) {
            case Verdict::Whole:
                ::unlink(path.constData());
                ::close(fds[i]);
                break;
            case Verdict::Stale:
                // The copy goes only once its text stands in the aside folder; otherwise it
                // remains for a later start.
                if (const QString aside = putTextAside(copy); !aside.isEmpty()) {
                    ::unlink(path.constData());
                    findings.retired.append({target, copy.made, aside});
                }
                ::close(fds[i]);
                break;
            case Verdict::Chain:
                offer.copies.append(copy.path);
                // Not closed: the lock passes to the claim, so another Find takes the copy for one
                // in use.
                claim->fds.push_back(fds[i]);
                break;
            }
        }
        if (readable && judgement.offer >= 0) {
            // One offer stands for the whole chain: its text comes from the oldest copy, while
            // offer.copies names them all.
            const Copy& oldest = copies[judgement.offer];
            offer.target = target;
            offer.before = oldest.before;
            offer.made = oldest.made;
            offer.presentSize = now.size();
            offer.presentChanged = QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000);
            offer.claim = claim;
            findings.offers.append(offer);
        }
    }
    return findings;
}

// Deletes the copies of the whole chain, as one left behind could be offered or set aside by a
// later Find.
void KeptCopy::Discard(const Offer& offer) {
    for (const QString& path : offer.copies)
        ::unlink(QFile::encodeName(path).constData());
}

// Sets aside the copies of one target and returns where they went. A copy locked elsewhere is
// skipped, and one that could not be set aside stays in the folder and out of the result.
QStringList KeptCopy::RetireCopiesOf(const QString& target, const QString& folder) {
    QStringList aside;
    if (folder.isEmpty())
        return aside;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files);
    // Without copies there is nothing to guard, so the folder's lock is neither made nor waited
    // for.
    if (names.isEmpty())
        return aside;
    Locks held;
    held.fds.push_back(lockFolder(folder));
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const int fd = openCopy(QFile::encodeName(path));
        if (fd < 0)
            continue;
        // Handed over before the lock is tried, so that each way out of the loop body leaves the
        // closing to held.
        held.fds.push_back(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        QByteArray bytes;
        readAllFrom(fd, bytes);
        const Read read = parse(path, bytes, modifiedMsOf(fd));
        if (!read.named || read.copy.target != target)
            continue;
        const QString kept = read.whole ? putTextAside(read.copy) : moveDamagedAside(read);
        if (kept.isEmpty())
            continue;
        // A damaged copy has already been moved by its rename; a whole one was written out anew,
        // so its file is still here.
        if (read.whole)
            ::unlink(QFile::encodeName(path).constData());
        aside << kept;
    }
    return aside;
}
