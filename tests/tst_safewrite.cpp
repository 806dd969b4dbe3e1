// Saving keeps what the file was: its identity (owner, group, mode, extended
// attributes, hard links), in folders that cannot take a new file, with the longest
// names, and through a kill or a failure at any moment of either route: the file is
// always the old or the new text in full, or its kept copy is offered back.
#include "CommonDialogs.h"
#include "KeptCopy.h"
#include "SafeWrite.h"
#include "StateFolder.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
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

struct Save {
    int exit = -1; // -1: killed
    QString out, err;
    bool struck = false; // the injected fault was met
};

// Runs the editor's save in a process of its own, with a fault injected when asked.
Save saveInProcess(const QString& file, const QStringList& what, const QString& fault) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString log = file + s(".faultlog");
    QFile::remove(log);
    if (!fault.isEmpty()) {
        env.insert(s("LD_PRELOAD"), s(FAILINJECT));
        env.insert(s("FAILINJECT"), fault);
        env.insert(s("FAILINJECT_LOG"), log);
    }
    run.setProcessEnvironment(env);
    run.start(s(SAVEFILE), QStringList{file} + what);
    run.waitForFinished(60000);
    Save save;
    save.exit = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    save.out = QString::fromLocal8Bit(run.readAllStandardOutput());
    save.err = QString::fromLocal8Bit(run.readAllStandardError());
    save.struck = QFile::exists(log);
    QFile::remove(log);
    return save;
}

Save saveInProcess(const QString& file, qint64 size, char fill, const QString& fault = {}) {
    return saveInProcess(file, {QString::number(size), QString(QChar::fromLatin1(fill))}, fault);
}

// Saves bytes to file in a process of its own (the file given another hard link first,
// so that the save goes in place).
Save saveBytesInPlace(const QString& file, const QByteArray& bytes, const QString& fault = {}) {
    const QString link = file + s(".link");
    if (!QFile::exists(link))
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData());
    const QString source = file + s(".source");
    QFile out(source);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    out.close();
    const Save save = saveInProcess(file, {u'@' + source, s("-")}, fault);
    QFile::remove(source);
    return save;
}

QByteArray lines(const char* word, int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += word + QByteArray::number(i) + "\n";
    return text;
}

bool allOf(const QByteArray& bytes, qint64 size, char fill) {
    return bytes.size() == size && bytes.count(fill) == size;
}

// What the file holds after a save, as the next start sees it: "old" or "new" when it
// is whole (and no kept copy is offered), "restored" when it was not whole and its old
// text was offered and put back; anything else names the fault.
QString wholeOrOffered(const QString& file, qint64 oldSize, char oldFill, qint64 newSize,
                       char newFill) {
    const QByteArray now = readAll(file);
    const KeptCopy::Findings found = KeptCopy::Find();
    if (!found.retired.isEmpty() || !found.damaged.isEmpty())
        return s("a copy put aside");
    const QList<KeptCopy::Offer>& offered = found.offers;
    if (allOf(now, oldSize, oldFill) || allOf(now, newSize, newFill)) {
        if (!offered.isEmpty())
            return s("a copy offered although the file is whole");
        return allOf(now, oldSize, oldFill) ? s("old") : s("new");
    }
    if (offered.size() != 1 || offered[0].target != file ||
        !allOf(offered[0].before, oldSize, oldFill))
        return s("neither whole nor offered (%1 bytes)").arg(now.size());
    if (!SafeWrite(file, offered[0].before))
        return s("the offered copy could not be restored");
    KeptCopy::Discard(offered[0]);
    return allOf(readAll(file), oldSize, oldFill) ? s("restored") : s("restored wrongly");
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(tmp.filePath(s("state"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(s("config"))));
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
        // Left a moment ago by a save that was killed; and one a save is writing now.
        const QString stale = folder + u'/' + QString::fromLatin1(SafeWriteTempPrefix) + s("old1");
        const QString held = folder + u'/' + QString::fromLatin1(SafeWriteTempPrefix) + s("new1");
        writeFile(stale, QByteArray(1000, 'x'));
        writeFile(held, QByteArray(1000, 'x'));
        const int saving = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(saving, LOCK_EX), 0);
        QVERIFY(SafeWrite(folder + s("/a.tex"), "new"));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(held));
        ::close(saving);
        QVERIFY(SafeWrite(folder + s("/a.tex"), "newer"));
        QVERIFY(!QFile::exists(held));
    }

    // Every call of both routes failed or killed, once or from then on: the file is the
    // old or the new text in full, or it is offered back whole from its copy; a failure
    // says why; kept copies and temporary files do not pile up.
    void faultsOnEveryCall_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("what");
        const char* whats[] = {"eio", "eio-on", "kill"};
        for (const char* call : {"write", "pwrite", "ftruncate", "fdatasync"})
            for (const char* what : whats)
                QTest::addRow("in place, %s %s", call, what) << true << s(call) << s(what);
        for (const char* call : {"write", "fdatasync", "fsetxattr", "linkat", "rename", "fsync"})
            for (const char* what : whats)
                QTest::addRow("rename, %s %s", call, what) << false << s(call) << s(what);
    }
    void faultsOnEveryCall() {
        QFETCH(bool, inPlace);
        QFETCH(QString, call);
        QFETCH(QString, what);
        const QString folder = tmp.filePath(s("faults"));
        QDir(folder).removeRecursively();
        const QString file = folder + s("/문서.tex");
        const qint64 oldSize = 5000, newSize = 3000; // the new text is shorter: no old tail
        for (int n = 1; n <= 12; ++n) {
            writeFile(file, QByteArray(oldSize, 'a'));
            ::setxattr(QFile::encodeName(file).constData(), "user.kept", "1", 1, 0);
            if (inPlace && !QFile::exists(folder + s("/link.tex")))
                QCOMPARE(::link(QFile::encodeName(file).constData(),
                                QFile::encodeName(folder + s("/link.tex")).constData()),
                         0);
            const Save save =
                saveInProcess(file, newSize, 'b', s("%1:%2:%3").arg(call).arg(n).arg(what));
            const QString state = wholeOrOffered(file, oldSize, 'a', newSize, 'b');
            const QString trial = s("call %1: exit %2, %3; %4%5")
                                      .arg(n)
                                      .arg(save.exit)
                                      .arg(state, save.out, save.err);
            QVERIFY2(state == u"old" || state == u"new" || state == u"restored", qPrintable(trial));
            if (save.exit == 0)
                QVERIFY2(state == u"new", qPrintable(trial));
            if (save.exit == 1) {
                QVERIFY2(!save.err.trimmed().isEmpty() && state != u"new", qPrintable(trial));
                // Not put back by the save itself only when it says where the text is.
                QVERIFY2(state == u"old" || save.err.contains(s("kept in")), qPrintable(trial));
            }
            if (save.struck && save.exit == 0 && call == u"fsetxattr")
                QVERIFY2(save.out.contains(s("could not be kept: the extended attribute "
                                             "user.kept (Input/output error)")),
                         qPrintable(trial));
            if (save.struck && save.exit == 0 && call == u"fsync")
                QVERIFY2(save.out.contains(s("may not survive a power loss")), qPrintable(trial));
            if (inPlace)
                QCOMPARE(statOf(file).st_nlink, nlink_t(2));
            QVERIFY2(QDir(StateFolder(s("saving"))).isEmpty(), "a kept copy stayed behind");
            // The next save leaves no temporary file of ours behind.
            QVERIFY(SafeWrite(file, "next"));
            QVERIFY2(ourTemporaries(folder).isEmpty(),
                     qPrintable(ourTemporaries(folder).join(u' ')));
            if (!save.struck)
                break; // the save makes that call fewer than n times
        }
    }

    // Disk full on two file systems, at sizes from far below to far above the room:
    // each save is whole or fails saying why, and leaves the old text whole.
    void diskFull_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("inPlace");
        for (const char* type : {"tmpfs", "ext4"})
            for (bool inPlace : {true, false})
                QTest::addRow("%s, %s", type, inPlace ? "in place" : "rename")
                    << s(type) << inPlace;
    }
    void diskFull() {
        QFETCH(QString, type);
        QFETCH(bool, inPlace);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const QString mountPoint = tmp.filePath(s("full-") + type);
        QDir().mkpath(mountPoint);
        if (type == u"tmpfs") {
            if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                        "size=256k") != 0)
                QSKIP("tmpfs cannot be mounted here");
        } else {
            const QString image = tmp.filePath(s("ext4.img"));
            QFile::remove(image);
            if (QProcess::execute(s("truncate"), {s("-s"), s("2M"), image}) != 0 ||
                QProcess::execute(s("mkfs.ext4"), {s("-q"), s("-F"), image}) != 0 ||
                QProcess::execute(s("mount"), {s("-o"), s("loop"), image, mountPoint}) != 0)
                QSKIP("an ext4 image cannot be mounted here");
        }
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
        const QString file = mountPoint + s("/thesis.tex");
        // The room left beside the document, measured once.
        writeFile(file, QByteArray(64 * 1024, 'a'));
        if (inPlace)
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                            QFile::encodeName(mountPoint + s("/hard.tex")).constData()),
                     0);
        const qint64 room = QStorageInfo(mountPoint).bytesAvailable();
        int failures = 0;
        for (int step = 0; step < 12; ++step) {
            const qint64 oldSize = 64 * 1024;
            const qint64 newSize = 4096 + (room + oldSize) * step / 8; // up to beyond it all
            writeFile(file, QByteArray(oldSize, 'a'));
            const Save save = saveInProcess(file, newSize, 'b');
            const QString state = wholeOrOffered(file, oldSize, 'a', newSize, 'b');
            const QString trial =
                s("%1 bytes: exit %2, %3; %4").arg(newSize).arg(save.exit).arg(state, save.err);
            QVERIFY2(save.exit == 0 ? state == u"new" : state == u"old", qPrintable(trial));
            if (save.exit != 0) {
                ++failures;
                QVERIFY2(save.err.contains(s("No space left on device")), qPrintable(trial));
            }
            if (inPlace)
                QCOMPARE(statOf(file).st_nlink, nlink_t(2));
            QVERIFY(QDir(StateFolder(s("saving"))).isEmpty());
            QVERIFY(ourTemporaries(mountPoint).isEmpty());
        }
        QVERIFY(failures > 0 && failures < 12);
    }

    // An in-place save of 20 MB killed at random moments: the file is whole, or the next
    // start offers its old text back whole.
    void killedInPlaceSaves() {
        const QString folder = tmp.filePath(s("killed-in-place"));
        const QString file = folder + s("/thesis.tex");
        const qint64 size = 20 * 1024 * 1024;
        writeFile(file, QByteArray(size, 'a'));
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(folder + s("/linked.tex")).constData()),
                 0);
        QStringList states;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const char old = readAll(file).front();
            const char next = old == 'a' ? 'b' : 'a';
            QProcess save;
            save.start(s(SAVEFILE),
                       {file, QString::number(size), QString(QChar::fromLatin1(next))});
            QVERIFY(save.waitForStarted());
            QTest::qSleep(int(QRandomGenerator::global()->bounded(5, 1300)));
            ::kill(pid_t(save.processId()), SIGKILL);
            save.waitForFinished();
            const QString state = wholeOrOffered(file, size, old, size, next);
            QVERIFY2(state == u"old" || state == u"new" || state == u"restored", qPrintable(state));
            states << state;
            QCOMPARE(statOf(file).st_nlink, nlink_t(2));
            QVERIFY(QDir(StateFolder(s("saving"))).isEmpty());
        }
        qInfo("%s", qPrintable(states.join(u' ')));
    }

    // The file's group is one the saving user is no member of: the file itself is
    // rewritten, and keeps it.
    void aGroupWeAreNoMemberOf() {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(s("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to save as another user");
        const QString folder = s("/tmp/pelravolt-group-test");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder + s("/state")));
        const QString file = folder + s("/a.tex");
        writeFile(file, "old");
        // nobody (65534) owns the folder and the file; the file's group is "users" (100).
        for (const QString& path : {folder, folder + s("/state"), file})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 100), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("XDG_STATE_HOME"), folder + s("/state"));
        run.setProcessEnvironment(env);
        run.start(s("setpriv"), {s("--reuid=65534"), s("--regid=65534"), s("--clear-groups"),
                                 s(SAVEFILE), file, s("5"), s("n")});
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(readAll(file), QByteArray("nnnnn"));
        QCOMPARE(statOf(file).st_gid, gid_t(100));
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0664));
        QDir(folder).removeRecursively();
    }

    // A file-size limit fails the save with its reason instead of killing the editor.
    void aFileSizeLimitIsAFailedSave() {
        const QString file = tmp.filePath(s("limited/a.tex"));
        writeFile(file, "old");
        QProcess run;
        run.start(s("prlimit"), {s("--fsize=1000"), s(SAVEFILE), file, s("5000"), s("x")});
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(run.readAllStandardError()).contains(s("File too large")));
        QCOMPARE(readAll(file), QByteArray("old"));
    }

    // The folders of kept copies and recovery files are the user's alone, whatever the
    // umask: one of ours that others could read is closed to them; one that others can
    // write to, or a link in its place, is refused with a message naming it.
    void stateFoldersArePrivate() {
        const mode_t mask = ::umask(0);
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        const QString ravolt = tmp.filePath(s("state/Ravolt"));
        QDir(ravolt).removeRecursively();
        QVERIFY(!StateFolder(s("saving")).isEmpty());
        QVERIFY(QDir().mkpath(ravolt + s("/recovery")));
        QCOMPARE(::chmod(QFile::encodeName(ravolt + s("/recovery")).constData(), 0755), 0);
        QVERIFY(!StateFolder(s("recovery")).isEmpty());
        for (const char* folder : {"", "/saving", "/recovery"})
            QCOMPARE(statOf(ravolt + s(folder)).st_mode & 07777, mode_t(0700));

        QCOMPARE(::chmod(QFile::encodeName(ravolt + s("/recovery")).constData(), 0777), 0);
        QString error;
        QVERIFY(StateFolder(s("recovery"), &error).isEmpty());
        QVERIFY2(error.contains(ravolt + s("/recovery")) && error.contains(s("other users")),
                 qPrintable(error));
        QCOMPARE(statOf(ravolt + s("/recovery")).st_mode & 07777, mode_t(0777)); // not "repaired"
        QVERIFY(QDir(ravolt + s("/recovery")).removeRecursively());

        const QString elsewhere = tmp.filePath(s("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QVERIFY(QFile::link(elsewhere, ravolt + s("/recovery")));
        QVERIFY(StateFolder(s("recovery"), &error).isEmpty());
        QVERIFY2(error.contains(s("is a link")), qPrintable(error));
        QVERIFY(QFile::remove(ravolt + s("/recovery")));
        QVERIFY(!StateFolder(s("recovery")).isEmpty());
    }

    // Qt's file dialogs keep their history in the user's QtProject.conf: made, or set,
    // 0600 before a dialog shows, whatever the umask.
    void fileDialogHistoryIsPrivate() {
        const mode_t mask = ::umask(0);
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        const QString file = QSettings(QSettings::UserScope, s("QtProject")).fileName();
        QVERIFY(file.startsWith(tmp.path()));
        QFile::remove(file);
        CommonDialogs::KeepFileDialogHistoryPrivate();
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0600));
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6666)));
        CommonDialogs::KeepFileDialogHistoryPrivate();
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0600));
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

    // What a save stopped part way can leave, and what it cannot.
    void leftPartWay_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("left");
        QTest::newRow("new text begun")
            << QByteArray("NEWdef") << QByteArray("abcdef") << QByteArray("NEWDEF") << true;
        QTest::newRow("shorter new text, length not yet set")
            << QByteArray("NEWdef") << QByteArray("abcdef") << QByteArray("NEW") << true;
        QTest::newRow("longer new text, written past the old end")
            << QByteArray("NEWDEFG") << QByteArray("abc") << QByteArray("NEWDEFGHI") << true;
        QTest::newRow("the old text")
            << QByteArray("abc") << QByteArray("abc") << QByteArray("xyz") << false;
        QTest::newRow("the new text")
            << QByteArray("xyz") << QByteArray("abc") << QByteArray("xyz") << false;
        QTest::newRow("another program's text")
            << QByteArray("NEWdXf") << QByteArray("abcdef") << QByteArray("NEWDEF") << false;
        QTest::newRow("cut short")
            << QByteArray("NEWd") << QByteArray("abcdef") << QByteArray("NEWDEF") << false;
        QTest::newRow("past the old end, not the new text")
            << QByteArray("NEWxEFG") << QByteArray("abc") << QByteArray("NEWDEFGHI") << false;
    }
    void leftPartWay() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, left);
        QCOMPARE(KeptCopy::LeftPartWay(file, before, after), left);
    }

    // An interrupted save, then Recover's own write-back killed in its middle: one offer
    // for the file, of the text before the first save, and a second look while that
    // offer is open (another window starting) sees nothing to offer.
    void aKillInsideTheWriteBack() {
        const QString file = tmp.filePath(s("writeback/thesis.tex"));
        const QByteArray good = lines("good line ", 400);
        writeFile(file, good);
        saveBytesInPlace(file, lines("NEW ", 300), s("ftruncate:1:kill"));
        const QByteArray broken = readAll(file);
        QVERIFY(broken != good && broken.startsWith("NEW 0"));

        // The write-back of the good text is killed a quarter of the way through.
        const Save back = saveBytesInPlace(file, good, s("pwrite:1:part-kill"));
        QCOMPARE(back.exit, -1);
        QVERIFY(readAll(file) != good && readAll(file) != broken);

        {
            const KeptCopy::Findings found = KeptCopy::Find();
            QCOMPARE(found.offers.size(), 1);
            QCOMPARE(found.offers[0].target, file);
            QCOMPARE(found.offers[0].before, good);
            QCOMPARE(found.offers[0].copies.size(), 2);
            QVERIFY(found.retired.isEmpty() && found.damaged.isEmpty());
            QVERIFY(KeptCopy::Find().offers.isEmpty());
            // Restored as the window does it: the file's other copies are not put aside.
            const SaveResult restored = SaveFile(file, found.offers[0].before);
            QVERIFY(restored.saved);
            QVERIFY2(restored.warning.isEmpty(), qPrintable(restored.warning));
            KeptCopy::Discard(found.offers[0]);
        }
        QCOMPARE(readAll(file), good);
        const KeptCopy::Findings after = KeptCopy::Find();
        QVERIFY(after.offers.isEmpty() && after.retired.isEmpty() && after.damaged.isEmpty());
    }

    // Two saves of one file in place take turns: the second waits while the first
    // holds the file.
    void savesOfOneFileTakeTurns() {
        const QString file = tmp.filePath(s("turns/a.tex"));
        writeFile(file, "old");
        QVERIFY(::link(QFile::encodeName(file).constData(),
                       QFile::encodeName(file + s(".link")).constData()) == 0);
        const int held = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        QProcess save;
        save.start(s(SAVEFILE), {file, s("5"), s("n")});
        QVERIFY(save.waitForStarted());
        QVERIFY(!save.waitForFinished(500));
        QCOMPARE(readAll(file), QByteArray("old"));
        ::close(held);
        QVERIFY(save.waitForFinished());
        QCOMPARE(save.exitCode(), 0);
        QCOMPARE(readAll(file), QByteArray("nnnnn"));
    }

    // Once the file is no longer what the interrupted save left (saved again, or
    // changed by another program), its old text is not offered: it is put aside as a
    // plain file, and that is said once.
    void aChangedFileRetiresItsCopy_data() {
        QTest::addColumn<bool>("savedAgain");
        QTest::newRow("saved again by the editor") << true;
        QTest::newRow("rewritten by another program") << false;
    }
    void aChangedFileRetiresItsCopy() {
        QFETCH(bool, savedAgain);
        const QString file =
            tmp.filePath(savedAgain ? s("retire/saved.tex") : s("retire/other.tex"));
        const QByteArray old = lines("old ", 300);
        writeFile(file, old);
        saveBytesInPlace(file, lines("new ", 10), s("ftruncate:1:kill"));
        const QString later = s("the mended text\n");
        if (savedAgain) {
            const SaveResult saved = SaveFile(file, later.toUtf8());
            QVERIFY(saved.saved);
            QVERIFY2(saved.warning.contains(s("no longer offered back")),
                     qPrintable(saved.warning));
        } else {
            writeFile(file + s(".other"), later.toUtf8());
            QVERIFY(::rename(QFile::encodeName(file + s(".other")).constData(),
                             QFile::encodeName(file).constData()) == 0);
        }
        const KeptCopy::Findings found = KeptCopy::Find();
        QVERIFY(found.offers.isEmpty());
        QCOMPARE(found.retired.size(), savedAgain ? 0 : 1);
        const QStringList aside =
            QDir(KeptCopy::AsideFolder()).entryList({QFileInfo(file).completeBaseName() + u'*'});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(KeptCopy::AsideFolder() + u'/' + aside[0]), old);
        if (!savedAgain)
            QCOMPARE(found.retired[0].keptIn, KeptCopy::AsideFolder() + u'/' + aside[0]);
        QCOMPARE(readAll(file), later.toUtf8());
        // Said once.
        const KeptCopy::Findings again = KeptCopy::Find();
        QVERIFY(again.offers.isEmpty() && again.retired.isEmpty());
    }

    // A copy that is not what its save wrote is never written back; when the file is
    // not whole it is moved aside and said, when the file is whole it goes quietly.
    void aDamagedCopyIsSaid_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("fileWhole");
        for (const char* damage : {"truncated", "appended", "a byte changed"}) {
            QTest::addRow("%s, file broken", damage) << s(damage) << false;
            QTest::addRow("%s, file whole", damage) << s(damage) << true;
        }
    }
    void aDamagedCopyIsSaid() {
        QFETCH(QString, damage);
        QFETCH(bool, fileWhole);
        const QString folder = tmp.filePath(s("damaged"));
        QDir(folder).removeRecursively();
        QDir(KeptCopy::AsideFolder()).removeRecursively();
        const QString file = folder + s("/chapter.tex");
        const QByteArray old = lines("old ", 300);
        writeFile(file, old);
        saveBytesInPlace(file, lines("new ", 10), s("ftruncate:1:kill"));
        const QByteArray broken = readAll(file);
        const QStringList copies =
            QDir(KeptCopy::DefaultFolder()).entryList({s("*.kept")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = KeptCopy::DefaultFolder() + u'/' + copies[0];
        QByteArray bytes = readAll(copy);
        if (damage == u"truncated")
            bytes.chop(100);
        else if (damage == u"appended")
            bytes += "more";
        else
            bytes[bytes.size() - 2000] = bytes[bytes.size() - 2000] ^ 1;
        writeFile(copy, bytes);
        if (fileWhole)
            writeFile(file, old);

        const KeptCopy::Findings found = KeptCopy::Find();
        QVERIFY(found.offers.isEmpty() && found.retired.isEmpty());
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(readAll(file), fileWhole ? old : broken);
        if (fileWhole) {
            QVERIFY(found.damaged.isEmpty());
        } else {
            QCOMPARE(found.damaged.size(), 1);
            QCOMPARE(found.damaged[0].target, file);
            QCOMPARE(readAll(found.damaged[0].keptIn), bytes);
        }
        QVERIFY(KeptCopy::Find().damaged.isEmpty());
    }

    // The old file cannot be opened to read its attributes: the save goes on and says
    // that they were not kept.
    void attributesThatCannotBeReadAreSaid() {
        const QString file = tmp.filePath(s("unreadable/a.tex"));
        writeFile(file, "old");
        QCOMPARE(::setxattr(QFile::encodeName(file).constData(), "user.origin", "x", 1, 0), 0);
        qputenv("FAILINJECT_PATH", QFile::encodeName(file));
        const Save save = saveInProcess(file, 3, 'n', s("open:1:eio"));
        qunsetenv("FAILINJECT_PATH");
        QVERIFY(save.struck);
        QCOMPARE(save.exit, 0);
        QCOMPARE(readAll(file), QByteArray("nnn"));
        QVERIFY2(save.out.contains(s("could not be kept: its extended attributes and access "
                                     "control list (Input/output error)")),
                 qPrintable(save.out));
    }

    // Recover's write-back failed or killed at every call: the file is the good text,
    // or the next start offers the good text once (never a broken state in between).
    void faultsOnEveryCallOfTheWriteBack_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("what");
        for (const char* call : {"write", "pwrite", "ftruncate", "fdatasync"})
            for (const char* what : {"eio", "kill"})
                QTest::addRow("%s %s", call, what) << s(call) << s(what);
        QTest::newRow("write part-kill") << s("write") << s("part-kill");
        QTest::newRow("pwrite part-kill") << s("pwrite") << s("part-kill");
    }
    void faultsOnEveryCallOfTheWriteBack() {
        QFETCH(QString, call);
        QFETCH(QString, what);
        const QString folder = tmp.filePath(s("writeback-faults"));
        const QString file = folder + s("/thesis.tex");
        const QByteArray good = lines("good line ", 400);
        for (int n = 1; n <= 8; ++n) {
            QDir(folder).removeRecursively();
            QDir(KeptCopy::DefaultFolder()).removeRecursively();
            writeFile(file, good);
            saveBytesInPlace(file, lines("NEW ", 300), s("ftruncate:1:kill"));
            QByteArray offered;
            {
                const KeptCopy::Findings found = KeptCopy::Find();
                QCOMPARE(found.offers.size(), 1);
                offered = found.offers[0].before;
            }
            QCOMPARE(offered, good);
            const Save back =
                saveBytesInPlace(file, offered, s("%1:%2:%3").arg(call).arg(n).arg(what));
            const QString trial = s("call %1: exit %2, %3").arg(n).arg(back.exit).arg(back.err);
            const KeptCopy::Findings found = KeptCopy::Find();
            QVERIFY2(found.retired.isEmpty() && found.damaged.isEmpty(), qPrintable(trial));
            if (readAll(file) == good) {
                // Put back: the first copy is no longer needed either.
                QVERIFY2(found.offers.isEmpty(), qPrintable(trial));
            } else {
                QVERIFY2(found.offers.size() == 1 && found.offers[0].before == good,
                         qPrintable(trial));
                QVERIFY(SafeWrite(file, found.offers[0].before));
                KeptCopy::Discard(found.offers[0]);
                QCOMPARE(readAll(file), good);
            }
            if (!back.struck)
                break;
        }
    }
};

QTEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
