// One first instance, and a second start handing it its command line: the system's
// named mutex and WM_COPYDATA on Windows, their stand-ins on Linux, between two real
// processes.
#include "CommandChannel.h"
#include "CommandFrame.h"
#include "InstanceLock.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestChannel : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    static QString sender() {
        return QCoreApplication::applicationDirPath() + s("/tools/channelsend");
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
    }

    // A second lock of a name is refused while the first is held and granted once it
    // is let go; holding is seen without taking it.
    void oneFirstInstancePerName() {
        const QString name = s("pelravolt-test-%1").arg(QCoreApplication::applicationPid());
        InstanceLock::State state = InstanceLock::State::Unavailable;
        auto first = InstanceLock::Create(name, &state);
        QVERIFY(first);
        QCOMPARE(state, InstanceLock::State::Acquired);
        QVERIFY(InstanceLock::IsHeld(name));
        QVERIFY(!InstanceLock::Create(name, &state));
        QCOMPARE(state, InstanceLock::State::HeldByOther);
        first.reset();
        QVERIFY(!InstanceLock::IsHeld(name));
        QVERIFY(InstanceLock::Create(name, &state));
        QCOMPARE(state, InstanceLock::State::Acquired);
    }

    // Another process finds the window by its caption and hands it command messages:
    // each reaches the window's handler with its code and its bytes (Korean included),
    // and the sender hears that it was handled. A caption nobody bears is not found.
    void aSecondProcessHandsOver() {
        const QString caption =
            s("PelRavolt channel test %1").arg(QCoreApplication::applicationPid());
        QWidget window;
        window.setWindowTitle(caption);
        window.show();
        QList<CommandFrame::Request> got;
        CommandServer server([&](const CommandFrame::Request& request) { got << request; });
        QVERIFY(server.Listen(caption));

        const QString file = s("C:/논문/장 1.tex");
        for (const auto& [code, text] : {std::pair{1u, file}, std::pair{3u, s("12")}}) {
            QProcess process;
            process.start(sender(), {caption, QString::number(code), text});
            QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
            QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
            QCOMPARE(process.exitCode(), 0);
        }
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].kind, CommandFrame::Kind::CopyData);
        QCOMPARE(got[0].code, 1u);
        QCOMPARE(QString::fromUtf8(got[0].text), file);
        QCOMPARE(got[1].code, 3u);
        QCOMPARE(got[1].text, QByteArray("12"));

        QProcess nobody;
        nobody.start(sender(), {caption + s(" (none)"), s("1"), s("x")});
        QVERIFY(nobody.waitForStarted(30000));
        QTRY_COMPARE_WITH_TIMEOUT(nobody.state(), QProcess::NotRunning, 60000);
        QCOMPARE(nobody.exitCode(), 1);
    }
};

QTEST_MAIN(TestChannel)
#include "tst_channel.moc"
