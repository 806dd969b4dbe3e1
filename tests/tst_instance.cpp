// The single-instance rule and the hand-off, with the program itself run as real
// processes next to a first instance (or a bare listener) in this test.
#include "CommandChannel.h"
#include "CommonDialogs.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "Folding.h"
#include "HandOffReceiver.h"
#include "InstanceLock.h"
#include "MessageBoxes.h"
#include "PdfPane.h"
#include "ProcessLife.h"
#include "RecentFiles.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// A raw, non-blocking connection to a window's socket, or -1.
int connectRaw(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;
    // Every window of these tests keeps its settings and session here, never in the
    // user's own configuration.
    QString privateConfig() const { return runtime.filePath(QStringLiteral("config")); }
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
        qputenv("XDG_CACHE_HOME", QFile::encodeName(runtime.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateConfig()));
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
        const HandOffReceiver receiver(window);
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

    // A kpsewhich that never answers (its output held open) holds nothing up: the first
    // look at the Options menu asks it, and meanwhile keys are typed and a second start
    // hands over its file at once.
    void aHungKpsewhichHoldsNothingUp() {
        const QString bin = runtime.filePath(s("hung"));
        QVERIFY(QDir().mkpath(bin));
        const QString started = runtime.filePath(s("kpsewhich-started"));
        writeFile(bin + s("/kpsewhich"),
                  "#!/bin/sh\ntouch \"" + QFile::encodeName(started) + "\"\nexec sleep 602\n",
                  true);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const auto cleanUp = qScopeGuard([&] {
            qputenv("PATH", path);
            QProcess::execute(s("pkill"), {s("-f"), s("sleep 602")});
        });
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
        window.show();
        QMenu* options = nullptr;
        for (QAction* menu : window.menuBar()->actions())
            if (menu->menu() && menu->menu()->objectName() == u"Options1")
                options = menu->menu();
        QVERIFY(options);
        emit options->aboutToShow();
        QTRY_VERIFY(QFileInfo::exists(started));

        TSynEdit* editor = window.CurrentEditor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Q);
        QVERIFY(editor->text().contains(u'q'));
        auto second = start({s("file.tex"), s("-L7")});
        QVERIFY(ended(*second));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 7);
        // kpsewhich still has not answered.
        QVERIFY(window.Driver().FontsConfPath.isEmpty());
        QVERIFY(boxes.isEmpty());
    }

    void firstStartAppliesCaretOptionsAfterTheFile() {
        QDir::setCurrent(docs.path());
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {s("-L10"), s("file.tex"), s("-C5")});
        const HandOffReceiver receiver(window);
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 10);
        QCOMPARE(window.CurrentEditor()->CaretX(), 5);
    }

    void aFirstFileThatCannotBeReadLeavesAWholeWindow() {
        QDir::setCurrent(docs.path());
        writeFile(docs.filePath(s("odd.tex")), QByteArray("\xFF\xFE\x41", 3)); // odd UTF-16
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {s("odd.tex")});
        const HandOffReceiver receiver(window);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxes::Kind::Error);
        // The rest of the window was made: tool-bar hints, speller items, the timer.
        QToolBar* bar = window.findChild<QToolBar*>();
        QVERIFY(bar);
        QVERIFY(!bar->widgetForAction(Peek(window).Action(s("MenuRavoltQuickView")))
                     ->toolTip()
                     .isEmpty());
        QCOMPARE(Peek(window).Action(s("MenuSpellerkoKR"))->isEnabled(),
                 QFile::exists(s("/usr/share/hunspell/ko.dic")));
        QVERIFY(window.findChild<QTimer*>(s("TimerMain")) &&
                window.findChild<QTimer*>(s("TimerMain"))->isActive());
    }

    void rawClientsCannotHurtTheWindow() {
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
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
    // A box a request caused does not hold its sender: the reply comes while the box
    // waits for the user, and the window goes on serving. A peer that streams
    // requests meanwhile costs the window no more memory than its limits allow.
    void aBoxHoldsNoSender() {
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
        QVERIFY(client.replied());
        QTest::qWait(500);
        const qint64 before = residentKiB();
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += CommandFrame::EncodeSimple(CommandFrame::Kind::Show);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 && client.socket.state() == QLocalSocket::ConnectedState) {
            client.socket.write(chunk);
            client.socket.waitForBytesWritten(10);
        }
        const qint64 after = residentKiB();
        QVERIFY2(after - before < 20 * 1024,
                 qPrintable(s("%1 KiB -> %2 KiB").arg(before).arg(after)));
        auto second = start({s("file.tex")});
        QVERIFY(ended(*second));
        QCOMPARE(second->exitCode(), 0);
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

    // A file handed over while the active tab holds unsaved text opens in a new tab:
    // nothing is asked, the second start ends at once, the caret lands in the new tab
    // and the unsaved text stays as it was. A caret code whose file could not be shown
    // is dropped.
    void aHandOffNeverReplacesUnsavedText() {
        // No session of an earlier window comes back in this one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath(s("handoff-config"))));
        const auto restore =
            qScopeGuard([this] { qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateConfig())); });
        QStringList questions;
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [&](const QString& text) {
            questions << text;
            return CommonDialogs::SaveAnswer::Cancel;
        };
        CommonDialogs::SetAnswerers(answerers);
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
        window.CurrentEditor()->setText(s("unsaved\nlines\n"));
        window.CurrentEditor()->SetCaretY(2);

        auto second = start({s("file.tex"), s("-L5")});
        QVERIFY(ended(*second, 5000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(questions.isEmpty());
        QCOMPARE(window.PageControl()->count(), 2);
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("file.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 5);
        const Document* first = window.Documents().At(0);
        QCOMPARE(first->Editor()->text(), s("unsaved\nlines\n"));
        QVERIFY(first->Modified());
        QCOMPARE(first->Editor()->CaretY(), 2);

        // A file that cannot be read: its -L does not move another tab's caret.
        writeFile(docs.filePath(s("odd.tex")), QByteArray("\xFF\xFE\x41", 3));
        window.CurrentEditor()->SetCaretY(7);
        auto broken = start({s("odd.tex"), s("-L30")});
        QVERIFY(ended(*broken, 5000));
        QCOMPARE(window.PageControl()->count(), 2);
        QCOMPARE(window.CurrentEditor()->CaretY(), 7);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 2000));
        QCOMPARE(boxes.last().text, s("Error on Message receiving"));
        CommonDialogs::SetAnswerers({});
    }

    // A second start naming a file that does not exist yet: the tab the rule chooses
    // (here a new one, the active tab holding unsaved text) takes its name, empty, with
    // no box; nothing is said when the window is activated again.
    void aHandedOverNewFileGetsItsName() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath(s("handoff-config"))));
        const auto restore =
            qScopeGuard([this] { qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateConfig())); });
        QFile::remove(docs.filePath(s("new.tex")));
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
        window.CurrentEditor()->setText(s("unsaved"));
        auto second = start({s("new.tex"), s("-L1")});
        QVERIFY(ended(*second, 5000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(window.PageControl()->count(), 2);
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("new.tex")));
        QVERIFY(window.CurrentEditor()->text().isEmpty());
        QVERIFY(!window.CurrentDocument()->Modified());
        QCOMPARE(window.Documents().At(0)->Editor()->text(), s("unsaved"));
        window.CheckFileOnDisk();
        QApplication::processEvents();
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QFile::exists(docs.filePath(s("new.tex"))));
    }

    // "Open files in new tabs": every file handed over gets a tab of its own (the
    // untouched first tab is used first); the choice is kept for the next start.
    void openFilesInNewTabs() {
        const QString ini = runtime.filePath(s("newtabs-config/Ravolt/Ravolt.ini"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath(s("newtabs-config"))));
        QDir().mkpath(runtime.filePath(s("newtabs-config/Ravolt")));
        for (const char* name : {"n1.tex", "n2.tex", "n3.tex"})
            writeFile(docs.filePath(s(name)), "text\n");
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F window(life, {});
            const HandOffReceiver receiver(window);
            QAction* option = Peek(window).Action(s("menuOpenInNewTabs"));
            QVERIFY(option && option->isCheckable() && !option->isChecked());
            option->trigger();
            QVERIFY(Peek(window).OpenFilesInNewTabs());
            for (const char* name : {"n1.tex", "n2.tex", "n3.tex"}) {
                auto next = start({s(name)});
                QVERIFY(ended(*next, 5000));
            }
            QCOMPARE(window.FileNameList(),
                     (QStringList{docs.filePath(s("n1.tex")), docs.filePath(s("n2.tex")),
                                  docs.filePath(s("n3.tex"))}));
        }
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F again(life, {});
        QVERIFY(Peek(again).OpenFilesInNewTabs());
        QVERIFY(readAll(ini).contains("[PelRavolt]"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateConfig()));
    }

    // A viewer's inverse search into a file in no tab opens it beside the active tab,
    // which stays, even without unsaved text.
    void anInverseSearchKeepsTheActiveTab() {
        writeFile(docs.filePath(s("main.tex")), "main\n");
        writeFile(docs.filePath(s("chapter.tex")), "1\n2\n3\n4\n");
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
        window.OpenFile(docs.filePath(s("main.tex")), false, false);
        auto viewer = start({s("--inverse-search"), s("chapter.tex"), s("-L3")});
        QVERIFY(ended(*viewer, 5000));
        QCOMPARE(viewer->exitCode(), 0);
        QCOMPARE(window.FileNameList(),
                 (QStringList{docs.filePath(s("main.tex")), docs.filePath(s("chapter.tex"))}));
        QCOMPARE(window.CurrentFileName(), docs.filePath(s("chapter.tex")));
        QCOMPARE(window.CurrentEditor()->CaretY(), 3);
        // Again: the chapter's tab is shown, no third tab.
        window.ShowFile(docs.filePath(s("main.tex")), TabChoice::Purpose::Navigation);
        auto again = start({s("--inverse-search"), s("chapter.tex"), s("-L2")});
        QVERIFY(ended(*again, 5000));
        QCOMPARE(window.PageControl()->count(), 2);
        QCOMPARE(window.CurrentEditor()->CaretY(), 2);
    }

    // A start without a file brings back the tabs of the last session: files, order,
    // encodings, carets, the active tab; a file gone since is skipped and said. A
    // start with a file opens that file only.
    void theLastSessionComesBack() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath(s("session-config"))));
        const QString one = docs.filePath(s("s1.tex"));
        const QString two = docs.filePath(s("s2.tex"));
        const QString three = docs.filePath(s("s3.tex"));
        writeFile(one, "\\section{A}\nb\nthird line\nd\n");
        writeFile(two, "\xC7\xD1\xB1\xDB\n\xB5\xCE \xB9\xF8\xC2\xB0\n"); // CP949
        writeFile(three, "1\n2\n3\n4\n5\n6\n");
        // Long lines that wrap: the view's top is kept as a source line.
        const QString four = docs.filePath(s("s4.tex"));
        writeFile(four, QByteArray("한글 문장이 길게 이어집니다. The quick brown fox jumps. ")
                            .repeated(12)
                            .append('\n')
                            .repeated(300));
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F window(life, {});
            window.OpenFile(one, false, false);
            window.CurrentEditor()->SetCaretY(3);
            window.CurrentEditor()->SetCaretX(4);
            Folding::AtCaret(*window.CurrentEditor(), true); // the section folds
            for (const QString& file : {two, three}) {
                window.NewTab();
                window.OpenFile(file, false, false);
            }
            window.CurrentEditor()->SetCaretY(5);
            window.NewTab();
            window.OpenFile(four, false, false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.CurrentEditor()->SetCaretY(120);
            window.CurrentEditor()->SetTopLine(110);
            QCOMPARE(window.CurrentEditor()->TopLine(), 110);
            window.PageControl()->setCurrentIndex(1);
            window.CurrentEditor()->SetCaretY(2);
            Peek(window).Pdf()->show(); // open at the end: it comes back
            QVERIFY(window.close());
        }
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F again(life, {});
            QCOMPARE(again.FileNameList(), (QStringList{one, two, three, four}));
            // Every tab has the editor's font, the background ones too.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(again.Documents().At(i)->Editor()->EditorFont(),
                         again.CurrentEditor()->EditorFont());
            QVERIFY(again.CurrentEditor()->EditorFont() != QFont());
            QVERIFY(!Peek(again).Pdf()->isHidden());
            QCOMPARE(again.CurrentFileName(), two);
            QCOMPARE(again.CurrentDocument()->Encoding(), s("CP949"));
            QCOMPARE(again.CurrentEditor()->text(), s("한글\n두 번째\n"));
            QCOMPARE(again.CurrentEditor()->CaretY(), 2);
            QCOMPARE(again.Documents().At(0)->Editor()->CaretY(), 3);
            QCOMPARE(again.Documents().At(0)->Editor()->CaretX(), 4);
            QCOMPARE(Folding::Folded(*again.Documents().At(0)->Editor()), QList<int>{0});
            QCOMPARE(again.Documents().At(2)->Editor()->CaretY(), 5);
            // The wrapped tab, shown: the same source line at the top, its caret in view.
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            again.PageControl()->setCurrentIndex(3);
            TSynEdit* wrapped = again.CurrentEditor();
            QTRY_COMPARE(wrapped->TopLine(), 110);
            const long caret = wrapped->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, 119L);
            const long top = wrapped->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
            QVERIFY(caret >= top &&
                    caret < top + wrapped->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
            QVERIFY(again.close());
        }
        QFile::remove(three);
        {
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F gone(life, {});
            QCOMPARE(gone.FileNameList(), (QStringList{one, two, four}));
            QVERIFY(gone.statusBar()->currentMessage().contains(three));
        }
        {
            QDir::setCurrent(docs.path());
            ProcessLife life(s(PELRAVOLT_EXE));
            TEditor_F withFile(life, {s("file.tex")});
            QCOMPARE(withFile.FileNameList(), QStringList{docs.filePath(s("file.tex"))});
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateConfig()));
    }

    // The first start's file is watched and remembered like any file opened later: a
    // change by another program is seen, and nothing overwrites it unasked.
    void theFirstStartsFileIsWatchedAndRemembered() {
        QDir::setCurrent(docs.path());
        const QString file = docs.filePath(s("first.tex"));
        writeFile(file, "first\n");
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {s("first.tex")});
        const HandOffReceiver receiver(window);
        QCOMPARE(window.CurrentFileName(), file);
        QVERIFY(Peek(window).Recent()->Files().contains(file));
        writeFile(file, "theirs\n");
        window.CheckFileOnDisk();
        QCOMPARE(window.CurrentEditor()->text(), s("theirs\n"));
    }

    // A run-time folder whose socket path would not fit in a socket address: the
    // window still listens (in a shorter private folder) and second starts reach it.
    void aLongRuntimeFolderStillHandsOver() {
        QString deep = runtime.filePath(s("long"));
        while (deep.size() < 100)
            deep += s("/abcdefghij");
        QVERIFY(QDir().mkpath(deep));
        QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("XDG_RUNTIME_DIR"), deep);
        auto first = start({}, env);
        const QByteArray own = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
        const QString socket = CommandChannel::FindWindow(Caption, QDeadlineTimer(10000));
        qputenv("XDG_RUNTIME_DIR", own);
        QVERIFY(!socket.isEmpty());
        QVERIFY(socket.size() <= 107);
        auto second = start({s("file.tex")}, env);
        QVERIFY(ended(*second, 15000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(first->state() == QProcess::Running);
        first->terminate();
        QVERIFY(ended(*first));
    }

    // More connections than the usual limit of 1,024 open files: the window lives,
    // ignores a file-size limit's signal, and second starts still reach it afterwards.
    void theSocketSurvivesMoreConnectionsThanDescriptors_data() {
        QTest::addColumn<QString>("limit");
        QTest::newRow("soft 1024, hard 4096") << s("1024:4096");
        QTest::newRow("soft and hard 1024") << s("1024:1024");
    }
    void theSocketSurvivesMoreConnectionsThanDescriptors() {
        QFETCH(QString, limit);
        rlimit own{};
        getrlimit(RLIMIT_NOFILE, &own);
        if (own.rlim_max < 1300)
            QSKIP("this test needs 1,300 descriptors of its own");
        own.rlim_cur = own.rlim_max;
        setrlimit(RLIMIT_NOFILE, &own);

        QProcess first;
        first.setProgram(s("prlimit"));
        first.setArguments({s("--nofile=") + limit, s("--"), s(PELRAVOLT_EXE)});
        first.setWorkingDirectory(docs.path());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start();
        const QString path = CommandChannel::FindWindow(Caption, QDeadlineTimer(10000));
        QVERIFY(!path.isEmpty());
        const QString status =
            QString::fromUtf8(readAll(s("/proc/%1/status").arg(first.processId())));
        const quint64 ignored =
            status.section(s("SigIgn:"), 1).section(u'\n', 0, 0).trimmed().toULongLong(nullptr, 16);
        QVERIFY(ignored & (1ull << (SIGXFSZ - 1)));

        std::vector<int> held;
        for (int i = 0; i < 1100; ++i) {
            const int fd = connectRaw(path);
            if (fd < 0) {
                QTest::qWait(5);
                continue;
            }
            held.push_back(fd);
        }
        QVERIFY2(held.size() > 1024, qPrintable(QString::number(held.size())));
        QTest::qWait(1000);
        QVERIFY(first.state() == QProcess::Running);
        for (const int fd : held)
            ::close(fd);

        auto second = start({s("file.tex"), s("-L3")});
        QVERIFY(ended(*second, 20000));
        QCOMPARE(second->exitCode(), 0);
        first.terminate();
        QVERIFY(ended(first));
    }

    // A first instance that holds its lock but does not answer (stopped, hung): a
    // second start gives up after a while, says so, and exits non-zero.
    void aSecondStartNeverWaitsForever() {
        auto first = start({});
        QVERIFY(!CommandChannel::FindWindow(Caption, QDeadlineTimer(10000)).isEmpty());
        ::kill(pid_t(first->processId()), SIGSTOP);
        QFile::remove(runtime.filePath(s("boxes.log")));
        QElapsedTimer clock;
        clock.start();
        auto second = start({s("file.tex")});
        const bool gaveUp = ended(*second, 60000);
        ::kill(pid_t(first->processId()), SIGCONT);
        QVERIFY(gaveUp);
        QVERIFY(clock.elapsed() >= 25000);
        QCOMPARE(second->exitCode(), 1);
        const QString box = QString::fromUtf8(readAll(runtime.filePath(s("boxes.log"))));
        QVERIFY2(box.startsWith(s("error\t")) && box.contains(s("has not answered")),
                 qPrintable(box));
        first->terminate();
        QVERIFY(ended(*first));
    }

    // A client that streams requests and never reads the replies is no longer read
    // from, then closed; the window goes on serving others.
    void aClientThatNeverReadsIsBounded() {
        ProcessLife life(s(PELRAVOLT_EXE));
        TEditor_F window(life, {});
        const HandOffReceiver receiver(window);
        const QString path = CommandChannel::SocketPath(Caption);
        const int fd = connectRaw(path);
        QVERIFY(fd >= 0);
        const QByteArray show = CommandFrame::EncodeSimple(CommandFrame::Kind::Show);
        QByteArray chunk;
        while (chunk.size() < 64 * 1024)
            chunk += show;
        // Sends while the window takes them, without ever reading a reply.
        qint64 sent = 0;
        QElapsedTimer clock;
        clock.start();
        bool closed = false;
        while (!closed && clock.elapsed() < CommandServer::IdleTimeoutMs + 5000) {
            const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (errno == EPIPE || errno == ECONNRESET)
                closed = true;
            QTest::qWait(n > 0 ? 0 : 20);
        }
        ::close(fd);
        QVERIFY(closed);
        QVERIFY2(sent < 16 * 1024 * 1024, qPrintable(QString::number(sent)));
        RawClient other;
        QVERIFY(other.open(path));
        other.send(CommandFrame::EncodeSimple(CommandFrame::Kind::Show));
        QVERIFY(other.replied());
    }

    void viewerModeIgnoresItsCommandLineButObeysMessages() {
        ProcessLife life(s("/opt/viewer/TextViewer"));
        QVERIFY(!life.FrontEndMode() && !life.FirstInstance());
        TEditor_F window(life, {s("file.tex")});
        const HandOffReceiver receiver(window);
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
