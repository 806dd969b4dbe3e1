// Recovery of unsaved text: a real window typed into (under a real X server) and
// killed; the next start offers the text, byte for byte, with its encoding and line
// breaks; a live window's text is never offered; a clean end leaves nothing.
#include "CommonDialogs.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "RecoveryKeeper.h"
#include "RecoveryStore.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <QAction>
#include <QDBusConnection>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

QString xdotool(const QStringList& arguments) {
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    run.waitForFinished();
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString recoveryFolder;

    QStringList recoveryFiles() const {
        return QDir(recoveryFolder).entryList({QStringLiteral("*.recovery")}, QDir::Files);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        recoveryFolder = tmp.filePath(s("state/Ravolt/recovery"));
    }

    void recordsRoundTrip() {
        RecoveryRecord record;
        record.fileName = s("/문서/a b.tex");
        record.encoding = s("CP949");
        record.lineBreak = TextCodec::LineBreak::Lf;
        record.caretLine = 12;
        record.caretColumn = 3;
        record.time = QDateTime::currentDateTime();
        record.text = QByteArray("한글\n\n\nlength=3\n\n");
        const auto back = RecoveryStore::Decode(RecoveryStore::Encode(record));
        QVERIFY(back);
        QCOMPARE(back->fileName, record.fileName);
        QCOMPARE(back->encoding, record.encoding);
        QCOMPARE(back->lineBreak, record.lineBreak);
        QCOMPARE(back->caretLine, 12);
        QCOMPARE(back->text, record.text);
        QCOMPARE(back->time.toMSecsSinceEpoch(), record.time.toMSecsSinceEpoch());
        // A file cut short is no record.
        QVERIFY(!RecoveryStore::Decode(RecoveryStore::Encode(record).chopped(1)));
    }

    // A window that gets the pid of a killed one (a pid namespace, a reboot) neither
    // writes over the killed window's text nor skips it: it is offered.
    void aLaterWindowWithTheSamePidOffersTheText() {
        const QString folder = tmp.filePath(s("samepid"));
        QDir().mkpath(folder);
        RecoveryRecord theirs;
        theirs.fileName = s("/home/u/theirs.tex");
        theirs.encoding = s("UTF-8");
        theirs.time = QDateTime::currentDateTimeUtc();
        theirs.text = "the killed window's text\n";
        const QString pid = QString::number(::getpid());
        // Both ways a killed window may have named its files.
        const QStringList left{folder + u'/' + pid + s("-1.recovery"),
                               folder + u'/' + s("k3x9-1.recovery")};
        for (const QString& path : left)
            writeFile(path, RecoveryStore::Encode(theirs));

        RecoveryStore mine(folder);
        RecoveryRecord own = theirs;
        own.text = "this window's text\n";
        mine.Write(1, own);
        mine.Flush();
        QVERIFY(!left.contains(mine.PathFor(1)));
        for (const QString& path : left)
            QCOMPARE(RecoveryStore::Decode(readAll(path))->text, theirs.text);
        const QList<RecoveryRecord> offered = mine.ClaimOrphans();
        QCOMPARE(offered.size(), 2);
        for (const RecoveryRecord& record : offered)
            QCOMPARE(record.text, theirs.text);
        // A second store of this same process is another window: its files are its own.
        RecoveryStore next(folder);
        QVERIFY(next.PathFor(1) != mine.PathFor(1));
        QVERIFY(next.ClaimOrphans().isEmpty()); // mine lives
    }

    void aKilledWindowsTextIsOffered() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run through with_desktop.sh)");
        // A Korean text in code page 949 with LF breaks.
        const QString file = tmp.filePath(s("논문/chapter.tex"));
        const QByteArray original =
            "\xC7\xD1\xB1\xDB \xB9\xAE\xC0\xE5\n\xB5\xCE \xB9\xF8\xC2\xB0\n";
        writeFile(file, original);

        QProcess first;
        first.setProgram(s(PELRAVOLT_EXE));
        first.setArguments({file, s("-L2")});
        first.start();
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                window = xdotool({s("search"), s("--onlyvisible"), s("--name"), s("PelRavolt")})
                             .section(u'\n', 0, 0);
                return !window.isEmpty();
            },
            15000));
        QTest::qWait(500);
        xdotool({s("windowactivate"), s("--sync"), window});
        xdotool({s("key"), s("End")});
        xdotool({s("type"), s("--delay"), s("20"), s(" typed")});
        // Within two seconds after typing pauses the text is on disk, and while its
        // window lives nobody is offered it.
        QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 10000);
        // A second file handed over a moment before the kill gets a tab of its own
        // (the first holds unsaved text), and the session knows it at once.
        const QString other = tmp.filePath(s("논문/appendix.tex"));
        writeFile(other, "appendix\n");
        QCOMPARE(QProcess::execute(s(PELRAVOLT_EXE), {other}), 0);
        const QString ini = tmp.filePath(s("config/Ravolt/Ravolt.ini"));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(ini).contains(QFile::encodeName(other)), 10000);
        {
            RecoveryStore other(recoveryFolder);
            QVERIFY(other.ClaimOrphans().isEmpty());
        }
        ::kill(pid_t(first.processId()), SIGKILL);
        first.waitForFinished();

        // The next start offers it; recovered, the tab holds it, marked modified, and the
        // file itself is untouched.
        QStringList offered;
        CommonDialogs::Answerers answerers;
        answerers.recover = [&](const QString& text) {
            offered << text;
            return CommonDialogs::RecoverAnswer::Recover;
        };
        QStringList saveAs{file};
        answerers.fileName = [&](const QString&, const QString&) {
            return saveAs.isEmpty() ? QString() : saveAs.takeFirst();
        };
        answerers.proceed = [](const QString&) { return true; };
        CommonDialogs::SetAnswerers(answerers);
        QStringList boxes;
        MessageBoxes::SetAnswerer([&](MessageBoxes::Kind, const QString& text) { boxes << text; });
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F next(life, {});
            QCOMPARE(offered.size(), 1);
            QVERIFY(offered[0].contains(file));
            QVERIFY(offered[0].contains(s("한글 문장")));
            // Each file in exactly one tab: the recovered text in its file's tab.
            QCOMPARE(next.Documents().FileNames(), (QStringList{file, other}));
            QCOMPARE(next.CurrentFileName(), file);
            QCOMPARE(next.CurrentEditor()->text(), s("한글 문장\n두 번째 typed\n"));
            QVERIFY(next.CurrentEditor()->Modified());
            QCOMPARE(next.CurrentDocument()->Encoding(), s("CP949"));
            QCOMPARE(readAll(file), original);
            // Saved in code page 949, the file keeps its encoding and its LF breaks.
            Peek(next).Action(s("menuSaveEucKR"))->trigger();
            QCOMPARE(readAll(file), QByteArray(original).replace("\xB0\n", "\xB0 typed\n"));
            QVERIFY(boxes.isEmpty());
        }
        // A clean end leaves no recovery file and offers nothing next time.
        QCOMPARE(recoveryFiles(), QStringList());
        offered.clear();
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F again(life, {});
            QVERIFY(offered.isEmpty());
        }
        CommonDialogs::SetAnswerers({});
    }

    // An in-place save killed at the moment it sets the file's length: the next start
    // offers the old text and names what Recover replaces; answered Later, mended in
    // the editor and saved, the file is never offered again, and its later text stays.
    void anInterruptedSaveIsOfferedUntilTheFileIsSaved() {
        const QString file = tmp.filePath(s("interrupted/main.tex"));
        QByteArray old;
        for (int i = 0; i < 200; ++i)
            old += "\\section{Old " + QByteArray::number(i) + "}\n";
        writeFile(file, old);
        QVERIFY(::link(QFile::encodeName(file).constData(),
                       QFile::encodeName(file + s(".link")).constData()) == 0);
        QProcess save;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("LD_PRELOAD"), s(FAILINJECT));
        env.insert(s("FAILINJECT"), s("ftruncate:1:kill"));
        save.setProcessEnvironment(env);
        save.start(s(SAVEFILE), {file, s("100"), s("x")});
        QVERIFY(save.waitForFinished());
        QCOMPARE(save.exitStatus(), QProcess::CrashExit);
        QVERIFY(readAll(file).startsWith(QByteArray(100, 'x')));

        QStringList offered;
        CommonDialogs::Answerers answerers;
        answerers.recover = [&](const QString& text) {
            offered << text;
            return CommonDialogs::RecoverAnswer::Later;
        };
        answerers.fileName = [&](const QString&, const QString& initial) { return initial; };
        CommonDialogs::SetAnswerers(answerers);
        QStringList boxes;
        MessageBoxes::SetAnswerer([&](MessageBoxes::Kind, const QString& text) { boxes << text; });
        const auto windowOnce = [&](const std::function<void(TEditor_F&)>& use) {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F window(life, {});
            use(window);
        };
        windowOnce([&](TEditor_F&) {});
        QCOMPARE(offered.size(), 1);
        QVERIFY(offered[0].contains(file));
        QVERIFY(offered[0].contains(s("holds %1 bytes").arg(QLocale().toString(old.size()))));
        // Later: offered again while the file stays as the save left it.
        windowOnce([&](TEditor_F& window) {
            QCOMPARE(offered.size(), 2);
            window.OpenFile(file, false, false);
            window.CurrentEditor()->SetCaretY(1);
            window.CurrentEditor()->SetCaretX(1);
            window.CurrentEditor()->insert(s("% mended\n"));
            Peek(window).Action(s("menuSaveUTF8"))->trigger();
            QVERIFY(!window.CurrentDocument()->Modified());
        });
        const QByteArray mended = readAll(file);
        QVERIFY(mended.contains("% mended"));
        QVERIFY(boxes.size() == 1 && boxes[0].contains(s("no longer offered back")));
        windowOnce([&](TEditor_F&) {});
        QCOMPARE(offered.size(), 2);
        QCOMPARE(readAll(file), mended);
        CommonDialogs::SetAnswerers({});
        MessageBoxes::SetAnswerer({});
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
