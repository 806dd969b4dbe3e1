// A file's stamp, a settled read, a safe save and a command's captured output, on the
// system's own calls: what identifies a file, what changes its stamp, what is refused
// unread, what a save leaves, how a command's output is read.
#include "Programs.h"
#include "Registry.h"
#include "SafeWrite.h"
#include "SettledRead.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestFiles : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void readsWholeFileWithItsStamp() {
        const QString file = tmp.filePath(s("a.tex"));
        const QByteArray bytes = QByteArray("\\section{한글}\r\n").repeated(5000);
        writeFile(file, bytes);
        const SettledRead read = ReadFileSettled(file);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.bytes, bytes);
        QVERIFY(read.stamp.exists);
        QCOMPARE(read.stamp, FileStamp::Of(file));
        QCOMPARE(read.stamp.size, qint64(bytes.size()));
    }

    // Renaming keeps a file's identity; a file put in its place by a rename has another;
    // new bytes change the stamp.
    void identityAndChange() {
        const QString file = tmp.filePath(s("b.tex"));
        const QString moved = tmp.filePath(s("b moved.tex"));
        writeFile(file, "one");
        const FileStamp first = FileStamp::Of(file);
        QVERIFY(QFile::rename(file, moved));
        const FileStamp renamed = FileStamp::Of(moved);
        QCOMPARE(renamed.inode, first.inode);
        QCOMPARE(renamed.device, first.device);
        QVERIFY(!FileStamp::Of(file).exists);

        writeFile(tmp.filePath(s("new.tex")), "one");
        QVERIFY(QFile::rename(tmp.filePath(s("new.tex")), file));
        QVERIFY(FileStamp::Of(file).inode != first.inode);

        writeFile(moved, "one, longer");
        QVERIFY(FileStamp::Of(moved) != renamed);
    }

    void refusesWhatIsNotAFileItMayRead() {
        const SettledRead folder = ReadFileSettled(tmp.path());
        QVERIFY(!folder.ok);
        QCOMPARE(folder.error, s("It is not a regular file."));

        const SettledRead missing = ReadFileSettled(tmp.filePath(s("none.tex")));
        QVERIFY(!missing.ok);
        QVERIFY(!missing.error.isEmpty());

        const QString large = tmp.filePath(s("large.pdf"));
        writeFile(large, QByteArray(3 * 1024 * 1024, 'x'));
        const SettledRead refused = ReadFileSettled(large, 0, 2 * 1024 * 1024);
        QVERIFY(!refused.ok);
        QVERIFY(refused.tooLarge);
        QVERIFY(refused.bytes.isEmpty());
    }

    // A save replaces the text whole or not at all, leaves nothing of its own beside
    // the file, and says why it failed.
    void savesSafely() {
        const QString file = tmp.filePath(s("saved.tex"));
        for (const QByteArray& text : {QByteArray("first\r\n"), QByteArray("둘째 판\n")}) {
            const SaveResult saved = SaveFile(file, text);
            QVERIFY2(saved.saved, qPrintable(saved.error));
            QCOMPARE(readAll(file), text);
            QCOMPARE(saved.stamp, FileStamp::Of(file));
        }
        const QStringList left = QDir(tmp.path())
                                     .entryList({s(SafeWriteTempPrefix) + u'*'},
                                                QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));

        const QString nowhere = tmp.filePath(s("no folder/x.tex"));
        const SaveResult failed = SaveFile(nowhere, "x");
        QVERIFY(!failed.saved);
        QVERIFY(!failed.error.isEmpty());
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // A console command's output, read through a pipe: arguments split by the
    // command-line rules, each piece cut at a zero byte; a program not there says so;
    // one that keeps its output open past the time given is ended with what it printed.
    void capturesAProgramsOutput() {
        const QString program = QCoreApplication::applicationDirPath() + s("/tools/printargs");
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        CapturedOutput printed =
            CaptureProgramOutput(u'"' + program + s("\" one \"two three\" four"), environment);
        QCOMPARE(printed.startError, 0);
        QCOMPARE(printed.output.replace("\r\n", "\n"), QByteArray("one\ntwo three\nfour\n"));

        const CapturedOutput missing =
            CaptureProgramOutput(s("no-such-program-here x"), environment);
        QVERIFY(missing.startError != 0);
        QVERIFY(missing.output.isEmpty());

        QElapsedTimer clock;
        clock.start();
        CapturedOutput overdue =
            CaptureProgramOutput(u'"' + program + s("\" --hang still"), environment, 1000);
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(overdue.output.replace("\r\n", "\n"), QByteArray("still\n"));
    }

    // A text value of the machine's registry (SumatraPDF's folder is read so): a key
    // or value that is not there gives empty text; where the system has a registry
    // (its own reg tool is there to write one), a value written is read back.
    void registryValues() {
        QVERIFY(ReadMachineRegistryText(s("\\Software\\PelRavolt test, none"), s("Install_Dir"))
                    .isEmpty());
        const QString reg = QStandardPaths::findExecutable(s("reg"));
        if (reg.isEmpty())
            return;
        const QString key = s("HKLM\\Software\\PelRavolt test");
        const QString folder = s("C:\\Program Files\\SumatraPDF 한글");
        QCOMPARE(QProcess::execute(reg, {s("add"), key, s("/v"), s("Install_Dir"), s("/t"),
                                         s("REG_SZ"), s("/d"), folder, s("/f")}),
                 0);
        QCOMPARE(ReadMachineRegistryText(s("\\Software\\PelRavolt test"), s("Install_Dir")),
                 folder);
        QVERIFY(ReadMachineRegistryText(s("\\Software\\PelRavolt test"), s("Other")).isEmpty());
        QProcess::execute(reg, {s("delete"), key, s("/f")});
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
