// The single-instance rule and the hand-off, with the program itself run as real
// processes next to a first instance (or a bare listener) in this test.
#include "CommandChannel.h"
#include "Editor_U.h"
#include "InstanceLock.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>

namespace {

const QString Caption = QStringLiteral("PelRavolt for Corvex");

struct Box {
    MessageBoxes::Kind kind;
    QString text;
};

// A client that speaks raw bytes to a window's socket without blocking this thread.
struct RawClient {
    QLocalSocket socket;
    bool open(const QString& path) {
        socket.connectToServer(path);
        return socket.waitForConnected(1000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    bool replied() {
        return QTest::qWaitFor([&] { return socket.bytesAvailable() >= 4; }, 5000);
    }
    bool closedByPeer(int ms = 5000) {
        return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                               ms);
    }
};

} // namespace

class TestInstance : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;
    QTemporaryDir docs;
    QList<Box> boxes;

    std::unique_ptr<QProcess>
    start(const QStringList& arguments,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(s(PELRAVOLT_EXE));
        process->setArguments(arguments);
        process->setWorkingDirectory(docs.path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        return process;
    }
    static bool ended(QProcess& process, int ms = 10000) {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid() && docs.isValid());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(runtime.filePath(QStringLiteral("state"))));
        qputenv("PELRAVOLT_MESSAGE_LOG", QFile::encodeName(runtime.filePath(s("boxes.log"))));
        MessageBoxes::SetAnswerer([this](MessageBoxes::Kind kind, const QString& text) {
            boxes.append({kind, text});
        });
        QFile file(docs.filePath(s("file.tex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 40; ++i)
            file.write("0123456789 0123456789 line " + QByteArray::number(i) + '\n');
    }
    void init() { boxes.clear(); }

    void secondStartHandsItsCommandLineOverInOrder() {
        ProcessLife life(s(PELRAVOLT_EXE));
        QVERIFY(life.FrontEndMode() && life.FirstInstance());
        TEditor_F window(life, {});
        QVERIFY(!window.QuitRequested());
        QVERIFY(!window.isVisible());

        auto second = start({s("file.tex"), s("-c12"), s("-L30")});
        QVERIFY(ended(*second));
        QCOMPARE(second->exitCode(), 0);
        // The caret lands on the opened file: code 1 came before codes 2 and 3.
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 30);
        QCOMPARE(window.CurrentEditor()->CaretX(), 12);
        QVERIFY(window.isVisible());
        QVERIFY(boxes.isEmpty());

        auto bare = start({});
        QVERIFY(ended(*bare));
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
    }

    void firstStartAppliesCaretOptionsAfterTheFile() {
        QDir::setCurrent(docs.path());
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {s("-L10"), s("file.tex"), s("-C5")});
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 10);
        QCOMPARE(window.CurrentEditor()->CaretX(), 5);
    }

    void aFirstFileThatCannotBeReadLeavesAWholeWindow() {
        QDir::setCurrent(docs.path());
        writeFile(docs.filePath(s("odd.tex")), QByteArray("\xFF\xFE\x41", 3)); // odd UTF-16
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {s("odd.tex")});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxes::Kind::Error);
        // The rest of the window was made: tool-bar hints, speller items, the timer.
        QToolBar* bar = window.findChild<QToolBar*>();
        QVERIFY(bar);
        QVERIFY(
            !bar->widgetForAction(window.Action(s("MenuRavoltQuickView")))->toolTip().isEmpty());
        QCOMPARE(window.Action(s("MenuSpellerkoKR"))->isEnabled(),
                 QFile::exists(s("/usr/share/hunspell/ko.dic")));
        QVERIFY(window.findChild<QTimer*>(s("TimerMain")) &&
                window.findChild<QTimer*>(s("TimerMain"))->isActive());
    }

    void rawClientsCannotHurtTheWindow() {
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const QString path = CommandChannel::SocketPath(Caption);

        struct stat st {};
        QCOMPARE(lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 077), 0);

        RawClient silent;
        QVERIFY(silent.open(path));

        const QList<QByteArray> bad = {
            QByteArray::fromHex("0100000001000000020000006162"), // no zero byte
            QByteArray::fromHex("0100000001000000FFFFFF00"),     // oversized
            QByteArray::fromHex("07000000"),                     // unknown kind
        };
        for (const QByteArray& frame : bad) {
            RawClient client;
            QVERIFY(client.open(path));
            client.send(frame);
            QVERIFY(client.closedByPeer());
            QCOMPARE(client.socket.bytesAvailable(), 0);
        }
        {
            RawClient shortFrame;
            QVERIFY(shortFrame.open(path));
            shortFrame.send(QByteArray::fromHex("01000000030000"));
            shortFrame.socket.disconnectFromServer();
        }

        // The silent client holds nothing up; an unknown code is answered with a warning.
        RawClient client;
        QVERIFY(client.open(path));
        client.send(CommandFrame::EncodeCopyData(7, "x"));
        QVERIFY(client.replied());
        QCOMPARE(client.socket.read(4), QByteArray(4, '\0'));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxes::Kind::Warning);
        QCOMPARE(boxes[0].text, s("PelRavolt received undefined windows Message"));

        // The same connection goes on serving.
        client.send(
            CommandFrame::EncodeCopyData(1, QFile::encodeName(docs.filePath(s("file.tex")))));
        QVERIFY(client.replied());
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));

        // A client that never finishes its frame is dropped.
        QVERIFY(silent.closedByPeer(CommandServer::IdleTimeoutMs + 3000));
    }

    void secondStartWaitsBrieflyForALateListener() {
        auto lock = InstanceLock::Create(s("pelravolt"));
        QVERIFY(lock);
        auto second = start({s("file.tex"), s("-L3")});
        QTest::qWait(700);
        QVERIFY(second->state() != QProcess::NotRunning);

        QList<CommandFrame::Request> received;
        CommandServer server([&](const CommandFrame::Request& r) { received.append(r); });
        QVERIFY(server.Listen(Caption));
        QVERIFY(ended(*second));
        QCOMPARE(received.size(), 4);
        QCOMPARE(received[0].code, 1u);
        QCOMPARE(received[0].text, QFile::encodeName(docs.filePath(s("file.tex"))));
        QCOMPARE(received[1].code, 3u);
        QCOMPARE(received[1].text, QByteArray("3"));
        QCOMPARE(received[2].kind, CommandFrame::Kind::Show);
        QCOMPARE(received[3].kind, CommandFrame::Kind::Foreground);
    }

    void aStartThatCannotWorkSaysWhy() {
        // A runtime "folder" that is a file: the lock cannot be made at all.
        const QString notAFolder = docs.filePath(s("file.tex"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("XDG_RUNTIME_DIR"), notAFolder);
        QFile::remove(runtime.filePath(s("boxes.log")));
        auto orphan = start({s("file.tex")}, env);
        orphan->setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(ended(*orphan));
        QCOMPARE(orphan->exitCode(), 1);
        QVERIFY(QString::fromUtf8(readAll(runtime.filePath(s("boxes.log"))))
                    .startsWith(s("error\tPelRavolt cannot start: it has no private run-time")));

        // A second start whose first instance ends while it waits to be heard.
        QFile::remove(runtime.filePath(s("boxes.log")));
        auto lock = InstanceLock::Create(s("pelravolt"));
        QVERIFY(lock);
        auto second = start({s("file.tex")});
        QTest::qWait(800);
        QVERIFY(second->state() != QProcess::NotRunning); // still trying
        lock.reset();                                     // the first instance is gone
        QVERIFY(ended(*second));
        QCOMPARE(second->exitCode(), 1);
        const QString box = QString::fromUtf8(readAll(runtime.filePath(s("boxes.log"))));
        QVERIFY2(
            box.startsWith(s("error\tPelRavolt could not hand \"") + docs.filePath(s("file.tex"))),
            qPrintable(box));
    }

    // Many files chosen at once in a file manager: one start per file (or two files a
    // start), all at the same moment, while the first instance is not listening yet.
    void everyHandOffArrives_data() {
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("filesEach");
        QTest::newRow("60 starts, one file each") << 60 << 1;
        QTest::newRow("200 starts, two files each") << 200 << 2;
    }
    void everyHandOffArrives() {
        QFETCH(int, starts);
        QFETCH(int, filesEach);
        QDir folder(docs.filePath(s("many")));
        folder.removeRecursively();
        QVERIFY(folder.mkpath(s(".")));
        for (int i = 0; i < starts; ++i)
            for (int f = 0; f < filesEach; ++f)
                writeFile(folder.filePath(s("s%1-%2.tex").arg(i).arg(f)), "x");
        auto lock = InstanceLock::Create(s("pelravolt"));
        QVERIFY(lock);
        QProcess all;
        all.setWorkingDirectory(folder.path());
        all.start(s("bash"), {s("-c"),
                              s("for i in $(seq 0 %1); do files=; for f in $(seq 0 %2); "
                                "do files=\"$files s$i-$f.tex\"; done; "
                                "\"$0\" $files & done; fails=0; "
                                "for job in $(jobs -p); do wait $job || fails=$((fails+1)); "
                                "done; echo $fails")
                                  .arg(starts - 1)
                                  .arg(filesEach - 1),
                              s(PELRAVOLT_EXE)});
        QVERIFY(all.waitForStarted());
        QTest::qWait(1500); // every start is waiting, the backlog long full

        QList<QByteArray> opened;
        CommandServer server([&](const CommandFrame::Request& r) {
            if (r.kind == CommandFrame::Kind::CopyData && r.code == 1)
                opened.append(r.text);
        });
        QVERIFY(server.Listen(Caption));
        QVERIFY(QTest::qWaitFor([&] { return all.state() == QProcess::NotRunning; }, 120000));
        QCOMPARE(all.readAllStandardOutput().trimmed(), QByteArray("0"));
        QCOMPARE(opened.size(), starts * filesEach);
        // Each sender's files arrive in its order.
        for (int i = 0; i < starts; ++i)
            for (int f = 1; f < filesEach; ++f) {
                const auto name = [&](int n) {
                    return QFile::encodeName(folder.filePath(s("s%1-%2.tex").arg(i).arg(n)));
                };
                QVERIFY(opened.indexOf(name(f - 1)) >= 0);
                QVERIFY(opened.indexOf(name(f - 1)) < opened.indexOf(name(f)));
            }
    }

    // A peer that streams at a window whose handler sits in a message box does not
    // grow the window's memory.
    void aSlowReaderHoldsThePeerUp() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(s("PELRAVOLT_MESSAGE_LOG")); // a real, modal box
        auto first = start({}, env);
        const QString path = CommandChannel::FindWindow(Caption, QDeadlineTimer(10000));
        QVERIFY(!path.isEmpty());
        const auto residentKiB = [&] {
            const QString status =
                QString::fromUtf8(readAll(s("/proc/%1/status").arg(first->processId())));
            const qsizetype at = status.indexOf(s("VmRSS:"));
            return status.mid(at + 6).section(u'k', 0, 0).trimmed().toLongLong();
        };
        RawClient client;
        QVERIFY(client.open(path));
        client.send(CommandFrame::EncodeCopyData(7, "x")); // the warning box stays open
        QTest::qWait(500);
        const qint64 before = residentKiB();
        const QByteArray chunk(1 << 20, 'a');
        QElapsedTimer clock;
        clock.start();
        qint64 sent = 0;
        while (clock.elapsed() < 3000) {
            sent += client.socket.write(chunk);
            client.socket.waitForBytesWritten(10);
        }
        const qint64 after = residentKiB();
        QVERIFY2(after - before < 20 * 1024,
                 qPrintable(s("%1 KiB -> %2 KiB").arg(before).arg(after)));
        first->kill();
        QVERIFY(ended(*first));
    }

    void killedFirstInstanceIsReplacedByTheNextStart() {
        auto first = start({});
        QVERIFY(!CommandChannel::FindWindow(Caption, QDeadlineTimer(10000)).isEmpty());
        first->kill();
        QVERIFY(ended(*first));

        auto next = start({});
        QTest::qWait(300);
        QVERIFY(!CommandChannel::FindWindow(Caption, QDeadlineTimer(10000)).isEmpty());
        QVERIFY(next->state() == QProcess::Running);

        auto third = start({s("file.tex")});
        QVERIFY(ended(*third, 5000));
        QCOMPARE(third->exitCode(), 0);
        QVERIFY(next->state() == QProcess::Running);
        next->terminate();
        QVERIFY(ended(*next));
    }

    void severalStartsAtOnceMakeOneFirstInstance() {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 4; ++i)
            starts.push_back(start({s("file.tex")}));
        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](const auto& p) { return p->state() != QProcess::NotRunning; });
        };
        QVERIFY(QTest::qWaitFor([&] { return running() == 1; }, 15000));
        QTest::qWait(500);
        QCOMPARE(running(), 1);
        for (auto& p : starts)
            if (p->state() == QProcess::NotRunning)
                QCOMPARE(p->exitCode(), 0);
            else
                p->terminate();
        for (auto& p : starts)
            QVERIFY(ended(*p));
    }

    void viewerModeIgnoresItsCommandLineButObeysMessages() {
        ProcessLife life(s("/opt/viewer/TextViewer"));
        QVERIFY(!life.FrontEndMode() && !life.FirstInstance());
        TEditor_F window(life, {s("file.tex")});
        QCOMPARE(window.windowTitle(), s("Text viewer for Ravolt"));
        QCOMPARE(window.CurrentFileName(), s("ERROR ON FILENAMELIST stinglist"));

        RawClient client;
        QVERIFY(client.open(CommandChannel::SocketPath(s("Text viewer for Ravolt"))));
        client.send(
            CommandFrame::EncodeCopyData(1, QFile::encodeName(docs.filePath(s("file.tex")))));
        client.send(CommandFrame::EncodeCopyData(3, "7"));
        QVERIFY(QTest::qWaitFor([&] { return client.socket.bytesAvailable() >= 8; }, 5000));
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 7);
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
