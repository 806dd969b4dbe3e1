// Saving keeps what the file was: its identity (owner, group, mode, extended
// attributes, hard links), in folders that cannot take a new file, with the longest
// names, and through a kill at any moment.
#include "SafeWrite.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList ourTemporaries(const QString& folder) {
    return QDir(folder).entryList({QString::fromLatin1(SafeWriteTempPrefix) + u'*'},
                                  QDir::Files | QDir::Hidden);
}

bool chattr(const char* flag, const QString& path) {
    return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), path}) == 0;
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.filePath(s("state"))));
    }

    void identityIsKept() {
        const QString file = tmp.filePath(s("id/논문.tex"));
        writeFile(file, "old");
        const QByteArray path = QFile::encodeName(file);
        QCOMPARE(::setxattr(path.constData(), "user.pelravolt", "kept", 4, 0), 0);
        QCOMPARE(::chmod(path.constData(), 0640), 0);
        // A group other than ours (and, as root, an owner other than us).
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(path.constData(), 4242, 4343), 0);
        const struct stat before = statOf(file);

        QString error;
        QVERIFY2(SafeWrite(file, "new", &error), qPrintable(error));
        QCOMPARE(readAll(file), QByteArray("new"));
        const struct stat after = statOf(file);
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        char value[16] = {};
        QCOMPARE(::getxattr(path.constData(), "user.pelravolt", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
        QVERIFY(ourTemporaries(QFileInfo(file).path()).isEmpty());
    }

    void hardLinksStayLinked() {
        const QString file = tmp.filePath(s("links/a.tex"));
        const QString other = tmp.filePath(s("links/b.tex"));
        writeFile(file, "old");
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()),
                 0);
        const ino_t inode = statOf(file).st_ino;
        QVERIFY(SafeWrite(file, "new text"));
        QCOMPARE(readAll(other), QByteArray("new text"));
        QCOMPARE(statOf(file).st_ino, inode);
        QCOMPARE(statOf(file).st_nlink, nlink_t(2));
        QCOMPARE(statOf(file).st_size, off_t(8)); // no tail of the old contents
    }

    void aFolderThatTakesNoNewFile() {
        const QString folder = tmp.filePath(s("sealed"));
        const QString file = folder + s("/a.tex");
        writeFile(file, "old contents");
        // Permissions do not stop root: an immutable folder stands for a read-only one.
        if (!chattr("+i", folder))
            QSKIP("chattr +i is not available here");
        QString error;
        const bool saved = SafeWrite(file, "new", &error);
        chattr("-i", folder);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(readAll(file), QByteArray("new"));
        // A new file in such a folder cannot be made: the reason is told.
        chattr("+i", folder);
        QVERIFY(!SafeWrite(folder + s("/b.tex"), "x", &error));
        chattr("-i", folder);
        QVERIFY(error.contains(s("not permitted")) || error.contains(s("denied")));
    }

    void theLongestHangulName() {
        // 83 syllables and ".tex" make 253 bytes, two short of the longest name.
        const QString file = tmp.filePath(QString(83, QChar(0xD55C)) + s(".tex"));
        writeFile(file, "old");
        QString error;
        QVERIFY2(SafeWrite(file, "new", &error), qPrintable(error));
        QCOMPARE(readAll(file), QByteArray("new"));
    }

    void staleTemporariesGo() {
        const QString folder = tmp.filePath(s("stale"));
        writeFile(folder + s("/a.tex"), "old");
        const QString stale = folder + u'/' + QString::fromLatin1(SafeWriteTempPrefix) + s("old1");
        const QString fresh = folder + u'/' + QString::fromLatin1(SafeWriteTempPrefix) + s("new1");
        writeFile(stale, QByteArray(1000, 'x'));
        writeFile(fresh, QByteArray(1000, 'x'));
        const timespec times[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), times, 0), 0);
        QVERIFY(SafeWrite(folder + s("/a.tex"), "new"));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(fresh)); // it may belong to a save going on right now
    }

    // A save of a 21 MB file killed at many moments: the file is always the old or the
    // new text in full, and no temporary file of ours stays beside it.
    void killedSavesLeaveTheFileWhole() {
        const QString folder = tmp.filePath(s("killed"));
        const QString file = folder + s("/thesis.tex");
        const qint64 size = 21 * 1024 * 1024;
        writeFile(file, QByteArray(size, 'a'));
        char current = 'a';
        for (int attempt = 0; attempt < 25; ++attempt) {
            const char next = current == 'a' ? 'b' : 'a';
            QProcess save;
            save.start(s(SAVEFILE),
                       {file, QString::number(size), QString(QChar::fromLatin1(next))});
            QVERIFY(save.waitForStarted());
            QTest::qSleep(int(QRandomGenerator::global()->bounded(5, 120)));
            ::kill(pid_t(save.processId()), SIGKILL);
            save.waitForFinished();
            const QByteArray now = readAll(file);
            QCOMPARE(now.size(), size);
            QVERIFY(now.front() == now.back());
            QCOMPARE(now.count(now.front()), size);
            current = now.front();
        }
        QVERIFY2(ourTemporaries(folder).isEmpty(), qPrintable(ourTemporaries(folder).join(u' ')));
    }
};

QTEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
