// A tab's document and the tabs' documents, on their own: one change signal per burst
// of edits, names, the file's own form, and what counts as a change on disk.
#include "BuildSession.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "SettledRead.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

class TestDocuments : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // A document as a tab holds it after reading file.
    static void read(Document& document, const QString& file) {
        const SettledRead bytes = ReadFileSettled(file);
        document.Load(TextCodec::Load(bytes.bytes));
        document.SetFileName(file);
        document.SetDiskStamp(bytes.stamp, bytes.bytes);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
    }

    // However many edits a turn of the event loop holds, one signal; none for a load.
    void oneSignalPerBurstOfEdits() {
        TSynEdit editor;
        auto* document = new Document(&editor);
        QSignalSpy changed(document, &Document::TextChanged);
        const quint64 before = document->ChangeCount();
        editor.setText(s("a"));
        editor.append(s("b"));
        editor.insertAt(s("c"), 0, 0);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(document->ChangeCount() > before);
        editor.undo();
        QTRY_COMPARE(changed.count(), 2);

        QSignalSpy named(document, &Document::FileNameChanged);
        QVERIFY(!document->Named());
        document->SetFileName(QString());
        QVERIFY(document->Named()); // named, if empty: the first tab's record
        document->SetFileName(s("/a/b.tex"));
        document->SetFileName(s("/a/b.tex"));
        QCOMPARE(named.count(), 2);
        QVERIFY(document->IsFile(s("/a/b.tex")));
        QVERIFY(!document->IsFile(QString()));
    }

    // The file's own form: what it was read in is what OwnBytes writes.
    void ownFormIsKept_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("UTF-8 with mark, CR LF") << QByteArray("\xEF\xBB\xBF\xED\x95\x9C\r\nx\r\n");
        QTest::newRow("UTF-8, LF") << QByteArray("\xED\x95\x9C\nx\n");
        QTest::newRow("code page 949, CR") << QByteArray("\xC7\xD1\rx\r");
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE\\\x00\n\x00", 6);
    }
    void ownFormIsKept() {
        QFETCH(QByteArray, file);
        TSynEdit editor;
        Document document(&editor);
        document.Load(TextCodec::Load(file));
        QCOMPARE(document.OwnBytes(), file);
        document.Clear();
        editor.setText(s("새"));
        QCOMPARE(document.OwnBytes(), QByteArray("\xEF\xBB\xBF\xEC\x83\x88"));
    }

    // Only other bytes are a change on disk; metadata alone is taken over silently; a
    // change the user kept the text over counts once.
    void changeOnDisk() {
        const QString file = tmp.filePath(s("disk.tex"));
        writeFile(file, "one\n");
        TSynEdit editor;
        Document document(&editor);
        read(document, file);
        QCOMPARE(document.CheckDisk(), Document::DiskChange::None);

        utimbuf times{1000000, 1000000}; // touch -m -d: the same bytes
        QVERIFY(::utime(QFile::encodeName(file).constData(), &times) == 0);
        QCOMPARE(document.CheckDisk(), Document::DiskChange::None);
        QVERIFY(!document.ChangedOnDiskSinceRead());

        writeFile(file, "two\n");
        QCOMPARE(document.CheckDisk(), Document::DiskChange::Changed);
        document.KeepTextOverDisk();
        QCOMPARE(document.CheckDisk(), Document::DiskChange::None);
        QVERIFY(document.ChangedOnDiskSinceRead()); // whatever the user said

        QFile::remove(file);
        QCOMPARE(document.CheckDisk(), Document::DiskChange::Gone);
        // A name of a file that is not there yet: nothing to compare with.
        document.SetDiskStamp(FileStamp{}, {});
        QCOMPARE(document.CheckDisk(), Document::DiskChange::None);
    }

    // The tabs' documents in tab order; a file is found in its tab; a closed tab is
    // said once; every document's signal reaches the one place.
    void theTabsDocuments() {
        QTabWidget tabs;
        TabDocuments documents(&tabs);
        QSignalSpy changed(&documents, &TabDocuments::TextChanged);
        QSignalSpy closed(&documents, &TabDocuments::Closed);
        QSignalSpy adopted(&documents, &TabDocuments::Adopted);
        QList<Document*> made;
        for (const char* name : {"/p/a.tex", "/p/b.tex", "/p/c.tex"}) {
            auto* editor = new TSynEdit;
            Document* document = documents.Adopt(editor);
            tabs.addTab(editor, QString());
            document->SetFileName(s(name));
            made << document;
        }
        QCOMPARE(documents.All(), made);
        QCOMPARE(adopted.count(), 3);
        QCOMPARE(documents.Of(tabs.widget(1)), made[1]);
        QVERIFY(!documents.Of(&tabs));
        QCOMPARE(documents.FileNames(), (QStringList{s("/p/a.tex"), s("/p/b.tex"), s("/p/c.tex")}));
        QVERIFY(documents.InStep());
        QCOMPARE(documents.Find(s("/p/b.tex")), made[1]);
        QCOMPARE(documents.IndexOf(made[2]), 2);
        QVERIFY(!documents.Find(s("/p/none.tex")));
        QVERIFY(!documents.Find(QString()));
        tabs.setCurrentIndex(1);
        QCOMPARE(documents.Current(), made[1]);

        made[2]->Editor()->setText(s("typed"));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<Document*>(), made[2]);
        QCOMPARE(documents.TextOf(s("/p/c.tex")), s("typed"));

        const quint64 id = made[0]->Id();
        delete tabs.widget(0);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().value<quint64>(), id);
        QCOMPARE(documents.All().size(), 2);
        QCOMPARE(documents.Find(s("/p/b.tex")), made[1]);
        QCOMPARE(documents.At(0), made[1]);
    }

    // A build session runs one build at a time: a second start ends the run under way
    // (as "x" typed at TeX's prompt) and starts once it has ended; only the newest
    // run's continuation follows; the cross-references of the last run that ended well
    // are put back before the next; a program that is not there ends at once.
    void aBuildSessionRunsOneAtATime() {
        if (QStandardPaths::findExecutable(s("sh")).isEmpty())
            QSKIP("the runs here are sh scripts (a Windows build's runs: tst_windows)");
        const QString main = tmp.filePath(s("session/main.tex"));
        QVERIFY(QDir().mkpath(QFileInfo(main).path()));
        const QString folder = QFileInfo(main).path();
        BuildSession session(main, nullptr);
        QSignalSpy started(&session, &BuildSession::RunStarted);
        QSignalSpy finished(&session, &BuildSession::RunFinished);
        const auto run = [&](const QString& program, const QString& script) {
            ProgramStart start;
            start.commandLine = program + s(" ") + script;
            start.arguments = QStringList{s("-c"), script};
            start.workDir = folder;
            return start;
        };
        int thens[3] = {};
        const auto readFile = [&](const char* name) {
            QFile file(folder + u'/' + QString::fromUtf8(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };

        session.Start(run(s("sh"), s("echo good > main.aux")), [&] { ++thens[0]; });
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(thens[0], 1);
        QCOMPARE(readFile("main.aux"), QByteArray("good"));
        QCOMPARE(session.LogFile(), folder + s("/main.log"));

        // TeX stopped at an error, its .aux cut short, waiting for an answer.
        session.Start(run(s("sh"), s("printf '' > main.aux; read answer; echo \"$answer\" > "
                                     "answered; exit 1")),
                      [&] { ++thens[1]; });
        QCOMPARE(started.count(), 2);
        QVERIFY(session.Running());
        session.Start(run(s("sh"), s("cat main.aux > seen")), [&] { ++thens[2]; });
        QVERIFY(session.Running());
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(started.count(), 3);
        QCOMPARE(thens[1], 0);
        QCOMPARE(thens[2], 1);
        QCOMPARE(readFile("answered"), QByteArray("x"));
        QCOMPARE(readFile("seen"), QByteArray("good"));
        QVERIFY(!session.Running());

        bool followed = false;
        session.Start(run(s("no-such-program-here"), s("x")), [&] { followed = true; });
        QVERIFY(followed);
        QVERIFY(!session.Running());
    }
};

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
