// The INI file: reading as the Windows profile functions do, and writing without
// touching a byte it does not have to.
#include "IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Checks IniFile by putting small files, spelled out byte for byte, into a temporary folder and
// comparing what is read from them or left of them. A function whose name ends in _data fills a
// table, and Qt Test runs the function of the same name without that ending once for each row,
// which QFETCH picks up by column name. Rows of one table reuse one file name, so each run must
// set up its own starting content. The writing tests look at the raw bytes or read through a fresh
// IniFile, so that the disk is judged and not an object's memory.
class TestIni : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void read_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // "<missing>" when absent
        // The blanks around the value, one of them just before the CR LF, are what the first row
        // needs: they must not be part of the result.
        const QByteArray base =
            "[Ravolt]\r\nEditorFontName = 나눔고딕코딩 \r\nEditorFontSize=12\r\n";
        QTest::newRow("blanks trimmed, UTF-8")
            << base << s("Ravolt") << s("EditorFontName") << s("나눔고딕코딩");
        // The mark stands directly before the '['. If it were taken as part of the line, the
        // header would not be recognised and its keys would be lost.
        QTest::newRow("a UTF-8 mark before the first section")
            << "\xEF\xBB\xBF" + base << s("Ravolt") << s("EditorFontSize") << s("12");
        QTest::newRow("names without regard to case")
            << base << s("RAVOLT") << s("editorfontsize") << s("12");
        QTest::newRow("missing key") << base << s("Ravolt") << s("Nothing") << s("<missing>");
        QTest::newRow("missing section")
            << base << s("TeXSystem") << s("EditorFontSize") << s("<missing>");
        // One pair goes and the inner pair stays: ""x y"" is read as "x y", still in quotes.
        QTest::newRow("double quotes removed once")
            << QByteArray("[a]\nk=\"\"x y\"\"\n") << s("a") << s("k") << s("\"x y\"");
        // Blanks have to be trimmed before the quotes are looked for, since here the quotes are
        // not at the ends of the raw value.
        QTest::newRow("single quotes removed")
            << QByteArray("[a]\nk= 'x' \n") << s("a") << s("k") << s("x");
        QTest::newRow("unmatched quote kept")
            << QByteArray("[a]\nk=\"x\n") << s("a") << s("k") << s("\"x");
        QTest::newRow("value after the first =")
            << QByteArray("[a]\nk=b=c\n") << s("a") << s("k") << s("b=c");
        QTest::newRow("first of duplicate keys")
            << QByteArray("[a]\nk=1\nK=2\n") << s("a") << s("k") << s("1");
        // [A] names the same section as [a], but the search ends with the first one, which holds
        // only x; k=2 is not found.
        QTest::newRow("first of duplicate sections only")
            << QByteArray("[a]\nx=1\n[b]\n[A]\nk=2\n") << s("a") << s("k") << s("<missing>");
        // The header without its ']' still opens section a, or k=3 would not be found there. The
        // last line also counts without a line break.
        QTest::newRow("malformed lines ignored")
            << QByteArray("garbage\n[a\nnoequals\n=v\nk=3") << s("a") << s("k") << s("3");
        QTest::newRow("key before any section is not in one")
            << QByteArray("k=1\n[a]\n") << s("a") << s("k") << s("<missing>");
        QTest::newRow("LF and lone CR lines")
            << QByteArray("[a]\rj=1\rk=2\n") << s("a") << s("k") << s("2");
        // A key with nothing after '=' exists: the result is empty, not the default, and
        // ValueExists must say true. QCOMPARE treats a null and an empty QString as equal.
        QTest::newRow("empty value") << QByteArray("[a]\nk=\n") << s("a") << s("k") << QString();
        // A longer value is cut, not refused: of 3,000 characters the first 2,047 come back.
        QTest::newRow("2,047 characters at most")
            << QByteArray("[a]\nk=" + QByteArray(3000, 'v') + "\n") << s("a") << s("k")
            << QString(2047, u'v');
    }
    void read() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = dir.filePath(s("read.ini"));
        writeFile(path, file);
        const IniFile ini(path);
        QCOMPARE(ini.ReadString(section, key, s("<missing>")), value);
        // The default given to ReadString doubles as the sign of absence, so both calls must agree
        // on whether the key is there.
        QCOMPARE(ini.ValueExists(section, key), value != u"<missing>");
    }

    void numbers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        // Defaults: 11 and true.
        QTest::newRow("decimal") << QByteArray("12") << 12 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("hex") << QByteArray("0x1A") << 26 << true;
        QTest::newRow("negative") << QByteArray("-3") << -3 << true;
        QTest::newRow("two") << QByteArray("2") << 2 << true;
        // The word is not a number, so both reads fall back to their defaults; the boolean is true
        // because of the default, not because of the text.
        QTest::newRow("word") << QByteArray("false") << 11 << true;
        QTest::newRow("abc") << QByteArray("abc") << 11 << true;
        QTest::newRow("empty") << QByteArray("") << 11 << true;
        QTest::newRow("bare 0x") << QByteArray("0x") << 11 << true;
    }
    void numbers() {
        QFETCH(QByteArray, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        const QString path = dir.filePath(s("numbers.ini"));
        writeFile(path, "[a]\r\nk=" + value + "\r\n");
        const IniFile ini(path);
        // No row holds the number 11, so an 11 can only be the default.
        QCOMPARE(ini.ReadInteger(s("a"), s("k"), 11), integer);
        QCOMPARE(ini.ReadBool(s("a"), s("k"), true), boolean);
    }

    void write_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("the first section after a UTF-8 mark, the mark kept")
            << QByteArray("\xEF\xBB\xBF[TeXSystem]\r\nIsTeXLive=1\r\n") << s("TeXSystem")
            << s("IsTeXLive") << s("0") << QByteArray("\xEF\xBB\xBF[TeXSystem]\r\nIsTeXLive=0\r\n");
        QTest::newRow("new file is created with CR LF")
            << QByteArray() << s("TeXSystem") << s("PDFCloseWhenMakePDF") << s("1")
            << QByteArray("[TeXSystem]\r\nPDFCloseWhenMakePDF=1\r\n");
        // The names match without regard to case, and the file's own spelling, indent and blank
        // before '=' stay. Everything after '=' is replaced, including "; x", which is part of the
        // value and not a comment.
        QTest::newRow("in place, the rest byte for byte")
            << QByteArray("; note\r\n[TeXSystem]\r\n  userDefinedPDFViewer = old ; "
                          "x\r\nB=2\r\n[Other]\r\nk=v")
            << s("texsystem") << s("USERDEFINEDPDFVIEWER") << s("evince")
            << QByteArray("; note\r\n[TeXSystem]\r\n  userDefinedPDFViewer "
                          "=evince\r\nB=2\r\n[Other]\r\nk=v");
        // The new key goes after the section's last key, before the blank line that separates it
        // from [Other].
        QTest::newRow("appended at the end of its section, LF kept")
            << QByteArray("[TeXSystem]\nA=1\n\n[Other]\nk=v\n") << s("TeXSystem") << s("B")
            << s("2") << QByteArray("[TeXSystem]\nA=1\nB=2\n\n[Other]\nk=v\n");
        QTest::newRow("appended to the last section without a final break")
            << QByteArray("[a]\r\nx=1") << s("a") << s("y") << s("2")
            << QByteArray("[a]\r\nx=1\r\ny=2\r\n");
        QTest::newRow("section added at the end, after a missing final break")
            << QByteArray("[a]\nx=1") << s("b") << s("y") << s("한")
            << QByteArray("[a]\nx=1\n[b]\ny=\xED\x95\x9C\n");
        QTest::newRow("first of duplicate keys is the one written")
            << QByteArray("[a]\nk=1\nk=2\n") << s("a") << s("k") << s("3")
            << QByteArray("[a]\nk=3\nk=2\n");
        // These two bytes are not valid UTF-8; decoding the whole file and encoding it again would
        // change them.
        QTest::newRow("other encodings' bytes left alone")
            << QByteArray("[a]\r\nname=\xB1\xDB\r\n") << s("a") << s("k") << s("0")
            << QByteArray("[a]\r\nname=\xB1\xDB\r\nk=0\r\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = dir.filePath(s("write.ini"));
        // Without this, a row with an empty "before" would edit the previous row's file instead of
        // creating one.
        QFile::remove(path);
        if (!before.isEmpty())
            writeFile(path, before);
        IniFile ini(path);
        QVERIFY(ini.WriteString(section, key, value));
        QCOMPARE(readAll(path), after);
        QCOMPARE(IniFile(path).ReadString(section, key, s("<missing>")), value);
    }

    void writeFailsWithoutItsFolder() {
        IniFile ini(dir.filePath(s("missing/folder/Ravolt.ini")));
        QVERIFY(!ini.WriteBool(s("TeXSystem"), s("PDFCloseWhenMakePDF"), true));
        // Neither folder level may be created as a side effect of the failed write.
        QVERIFY(!QFile::exists(dir.filePath(s("missing"))));
    }

    // On a full disk a write fails and the file keeps every section it had, also at the
    // next write (a settings file emptied by a failed write lost the others for good).
    void aFullDiskKeepsTheFile() {
        const QString full = dir.filePath(s("full"));
        QVERIFY(QDir().mkpath(full));
        QProcess mount;
        mount.start(s("mount"), {s("-t"), s("tmpfs"), s("-o"), s("size=64k"), s("tmpfs"), full});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("A small file system of the test's own cannot be mounted here (not root).");
        // QVERIFY and QCOMPARE leave the function on failure, so the guard is what unmounts on
        // every way out, before the temporary folder is removed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(s("umount"), {full}); });
        const QString path = full + s("/Ravolt.ini");
        const QByteArray before = "[PelRavolt]\nSaveBeforeBuild=1\n[Session]\nFile0=/a.tex\n"
                                  "[RecentFiles]\nFile0=/b.tex\n";
        writeFile(path, before);
        {
            QFile filler(full + s("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // flush() is needed because QFile buffers: write() alone can report success for a
            // block the full file system then refuses. The enclosing braces close the filler
            // before the checks.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        QVERIFY(!IniFile(path).WriteString(s("Session"), s("File0"), s("/c.tex")));
        QCOMPARE(readAll(path), before);
        // The second attempt starts from whatever the first left on disk, so damage done by the
        // first would show here.
        QVERIFY(!IniFile(path).WriteString(s("Session"), s("File0"), s("/c.tex")));
        QCOMPARE(readAll(path), before);
        // With space free again the same write must succeed, and the sections before and after the
        // changed one must still be there.
        QVERIFY(QFile::remove(full + s("/filler")));
        QVERIFY(IniFile(path).WriteString(s("Session"), s("File0"), s("/c.tex")));
        QCOMPARE(IniFile(path).ReadString(s("RecentFiles"), s("File0"), {}), s("/b.tex"));
        QCOMPARE(IniFile(path).ReadString(s("PelRavolt"), s("SaveBeforeBuild"), {}), s("1"));
    }

    // A line break (or a bracket or '=' where it would end a section or key) would make
    // a section or key of its own: such a value is refused and the file left as it was.
    void refusesWhatWouldMakeLinesOfItsOwn_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("LF in value") << s("Recent") << s("File1") << s("x\n[TeXSystem]\nv=y");
        QTest::newRow("CR in value") << s("Recent") << s("File1") << s("x\r[TeXSystem]");
        // This is a string of one NUL character, not an empty one.
        QTest::newRow("NUL in value") << s("Recent") << s("File1") << QString(u'\0');
        QTest::newRow("LF in key") << s("Recent") << s("a\nb") << s("1");
        QTest::newRow("'=' in key") << s("Recent") << s("a=b") << s("1");
        QTest::newRow("']' in section") << s("a]b") << s("k") << s("1");
    }
    void refusesWhatWouldMakeLinesOfItsOwn() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = dir.filePath(s("refuse.ini"));
        const QByteArray before = "[Recent]\nFile0=/a.tex\n";
        writeFile(path, before);
        IniFile ini(path);
        QVERIFY(!ini.WriteString(section, key, value));
        // Among others, the good ones are written and the refusal is said.
        QVERIFY(!ini.WriteStrings(section, {{s("good"), s("1")}, {key, value}}));
        // Asks whether the section name itself is acceptable. For "a]b" even the good pair is
        // refused, so there is nothing to read back.
        if (IniFile::Writable(section, s("good"), s("1")))
            QCOMPARE(IniFile(path).ReadString(section, s("good"), {}), s("1"));
        // The name occurs only in the LF and CR values, so finding it would mean a refused value
        // had reached the file.
        QVERIFY(!readAll(path).contains("TeXSystem"));
        QCOMPARE(IniFile(path).ReadString(s("Recent"), s("File0"), {}), s("/a.tex"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
