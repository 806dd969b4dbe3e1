// Reading TeX's log, on logs the real XeLaTeX writes for small documents.
#include "ErrorHints.h"
#include "IncludeOnly.h"
#include "TeXLog.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using TeXLog::Kind;

// Most checks are tables: a _data() slot lists the rows and the slot of the same name runs once
// for each. realLogs() writes a small document, lets xelatex run on it through build() and looks
// in the parsed log for one expected entry. The other tests need no TeX: they hand fixed strings
// to the line joining, the console line reader, the hints, the chapter selection and the test for
// warnings that a missing .aux file causes.
class TestTeXLog : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Runs xelatex on main.tex in a fresh folder holding files; returns its log.
    QByteArray build(const QString& folder, const QMap<QString, QByteArray>& files,
                     bool fileLineError) {
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(folder + u'/' + it.key(), it.value());
        QProcess xelatex;
        xelatex.setWorkingDirectory(folder);
        // In this mode TeX runs on past errors instead of stopping to ask, so a document with an
        // error still yields a complete log.
        QStringList args{s("-interaction=nonstopmode")};
        // With the option an error reads "./main.tex:4: ..."; without it the line starts with "!"
        // and the line number follows later as "l.4". Both forms have to be parsed.
        if (fileLineError)
            args << s("-file-line-error");
        xelatex.start(s("xelatex"), args << s("main.tex"));
        // Should TeX still try to read from the terminal, it meets the end of input at once
        // instead of waiting.
        xelatex.closeWriteChannel();
        // After two minutes the result is empty, which the caller's check for an empty log
        // reports. The exit code is not looked at, because most of these documents are meant to
        // fail.
        if (!xelatex.waitForFinished(120000))
            return {};
        return readAll(folder + s("/main.log"));
    }

private slots:
    void realLogs_data() {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("chapter"); // chap/a.tex, when given
        QTest::addColumn<QString>("subfolder");  // where main.tex lies
        QTest::addColumn<bool>("fileLineError");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file"); // relative to main.tex's folder
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("messagePart");
        QTest::addColumn<bool>("rerun");
        const QByteArray head =
            "\\documentclass{article}\n\\usepackage{kotex}\n\\begin{document}\n";
        QTest::newRow("undefined control sequence, file:line form")
            << head + "Hello \\foo world.\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::Error) << s("main.tex") << 4
            << s("Undefined control sequence") << false;
        QTest::newRow("undefined control sequence, ! form")
            << head + "\nHello \\foo world.\n\\end{document}\n"
            << QByteArray() << QString() << false << int(Kind::Error) << s("main.tex") << 5
            << s("Undefined control sequence") << false;
        // The whole source line, the command TeX stopped at and what follows it.
        QTest::newRow("the whole line with the command")
            << head + "Hello \\foo world.\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::Error) << s("main.tex") << 4
            << s("(Hello \\foo world.)") << false;
        QTest::newRow("Korean context")
            << head + "한글 문장에 \\없는명령 이 있습니다.\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::Error) << s("main.tex") << 4
            << s("한글 문장에 \\없") << false;
        // TeX names no line when the file ends inside an argument.
        QTest::newRow("missing brace") << head + "\\textbf{bold\n\n\\end{document}\n"
                                       << QByteArray() << QString() << true << int(Kind::Error)
                                       << s("main.tex") << 0 << s("Runaway argument") << false;
        // TeX completes the name, so the message speaks of nofile.tex although the source says
        // only nofile.
        QTest::newRow("missing file")
            << head + "\\input{nofile}\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::Error) << s("main.tex") << 4
            << s("File `nofile.tex' not found") << false;
        // The one row that expects rerunNeeded: a reference still undefined in the first run may
        // be resolved by another.
        QTest::newRow("undefined reference")
            << head + "See \\ref{nothere}.\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::Warning) << s("main.tex") << 4
            << s("Reference `nothere'") << true;
        QTest::newRow("overfull box")
            << head + "\n\\hbox to 1cm{This is much too wide for the box}\n\\end{document}\n"
            << QByteArray() << QString() << true << int(Kind::BadBox) << s("main.tex") << 5
            << s("Overfull \\hbox") << false;
        QTest::newRow("error in a chapter file")
            << head + "\\input{chap/a}\n\\end{document}\n"
            << QByteArray("%PROJECTMAIN=../main.tex\n장 본문에 \\foo 오류.\n") << QString() << false
            << int(Kind::Error) << s("chap/a.tex") << 2 << s("Undefined control sequence") << false;
        QTest::newRow("a path long enough to be wrapped")
            << head + "\\input{chap/a}\n\\end{document}\n"
            << QByteArray("첫 줄\n\n\\hbox to 1cm{This is much too wide for the box}\n\\foo\n")
            << s("a-folder-with-a-rather-long-name/and-another-one-below-it/and-a-third") << false
            << int(Kind::BadBox) << s("chap/a.tex") << 3 << s("Overfull") << false;
    }
    void realLogs() {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, chapter);
        QFETCH(QString, subfolder);
        QFETCH(bool, fileLineError);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QString, messagePart);
        QFETCH(bool, rerun);
        // Each row gets a folder named after it, so no .aux file from another row can change what
        // TeX reports.
        const QString folder =
            tmp.filePath(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_') +
                         (subfolder.isEmpty() ? QString() : u'/' + subfolder));
        QMap<QString, QByteArray> files{{s("main.tex"), main}};
        if (!chapter.isEmpty())
            files.insert(s("chap/a.tex"), chapter);
        // Logs of real runs need TeX Live (not there on a Windows build machine).
        if (QStandardPaths::findExecutable(s("xelatex")).isEmpty())
            QSKIP("xelatex is not on the PATH");
        const QByteArray log = build(folder, files, fileLineError);
        QVERIFY(!log.isEmpty());
        const TeXLog::Result result = TeXLog::Parse(log, folder);
        // Kind and text must both match, as one log may hold several entries. If none matches, the
        // whole log is printed with the failure.
        const auto found =
            std::find_if(result.entries.begin(), result.entries.end(), [&](const TeXLog::Entry& e) {
                return int(e.kind) == kind && e.message.contains(messagePart);
            });
        QVERIFY2(found != result.entries.end(), log.constData());
        QCOMPARE(found->file, folder + u'/' + file);
        QCOMPARE(found->line, line);
        QCOMPARE(result.rerunNeeded, rerun);
        // Errors come first.
        for (qsizetype i = 1; i < result.entries.size(); ++i)
            QVERIFY(int(result.entries[i - 1].kind) <= int(result.entries[i].kind));
    }

    void wrappedLinesAreJoined() {
        // TeX breaks its log lines at 79 characters by default, so a line of exactly that length
        // is taken to go on in the next. "bcd" is short and ends the joined line, so "next" stays
        // out of it.
        const QByteArray first(79, 'a');
        const QString unwrapped = TeXLog::UnwrappedLines(first + "\nbcd\nnext\n").first();
        QCOMPARE(unwrapped, QString::fromLatin1(first + "bcd"));
        // Hangul counted in characters: 79 syllables make a full line too.
        const QString hangul = QString(79, QChar(0xD55C));
        QCOMPARE(TeXLog::UnwrappedLines((hangul + s("\n끝\n")).toUtf8()).first(), hangul + s("끝"));
    }

    // A row with an empty file name expects no entry at all. Otherwise the name is resolved
    // against /doc and a leading "./" is dropped.
    void consoleErrorLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        QTest::newRow("relative") << s("./chap/a.tex:12: Undefined control sequence.")
                                  << s("/doc/chap/a.tex") << 12;
        QTest::newRow("blank in the name")
            << s("./my paper.tex:3: Missing $ inserted.") << s("/doc/my paper.tex") << 3;
        QTest::newRow("not an error") << s("(./a.tex (/usr/share/x.sty))") << QString() << 0;
        QTest::newRow("page numbers") << s("[1] [2:3]") << QString() << 0;
    }
    void consoleErrorLines() {
        QFETCH(QString, line);
        QFETCH(QString, file);
        QFETCH(int, number);
        const auto entry = TeXLog::FileLineError(line, s("/doc"));
        QCOMPARE(entry.has_value(), !file.isEmpty());
        if (entry) {
            QCOMPARE(entry->file, file);
            QCOMPARE(entry->line, number);
        }
    }

    // Plain words for the errors users meet most, in English and Korean; the table
    // ships with the program and every line of it is read.
    void errorHints_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("korean");
        QTest::newRow("undefined command")
            << s("Undefined control sequence.") << s("misspelt") << s("철자");
        QTest::newRow("missing $") << s("Missing $ inserted.") << s("between $ and $") << s("수식");
        QTest::newRow("missing file") << s("LaTeX Error: File `kotexx.sty' not found.")
                                      << s("install the package") << s("설치");
        QTest::newRow("begin and end")
            << s("LaTeX Error: \\begin{itemize} on input line 4 ended by \\end{enumerate}.")
            << s("do not match") << s("짝");
        QTest::newRow("font under XeLaTeX")
            << s("Package fontspec Error: The font \"Gulim\" cannot be found.") << s("fc-list")
            << s("글꼴");
        QTest::newRow("missing item")
            << s("LaTeX Error: Something's wrong--perhaps a missing \\item.") << s("\\item")
            << s("목록");
        QTest::newRow("no hint") << s("Some message nobody knows") << QString() << QString();
    }
    void errorHints() {
        QFETCH(QString, message);
        QFETCH(QString, english);
        QFETCH(QString, korean);
        // An empty expected text means no hint. This comparison is what checks that row, since
        // contains() is true for an empty string.
        QCOMPARE(ErrorHints::For(message, false).isEmpty(), english.isEmpty());
        QVERIFY(ErrorHints::For(message, false).contains(english));
        QVERIFY(ErrorHints::For(message, true).contains(korean));
    }

    // The chapters a main file \\include's, and its text for one of them alone.
    void includeOnly() {
        // The percent sign decides what counts: "old" is commented out, "50\%" is an escaped
        // percent sign and so "three" behind it is found, while the bare one later in that line
        // hides "gone".
        const QString main = s("\\documentclass{report}\n"
                               "%\\include{old}\n"
                               "\\begin{document}\n"
                               "\\include{장/one} \\include{./장/two.tex}\n"
                               "50\\% \\include{three} % \\include{gone}\n"
                               "\\end{document}\n");
        const QStringList included = IncludeOnly::Included(main);
        // The extension .tex is dropped but "./" is kept, so each name stays as the main file
        // spells it.
        QCOMPARE(included, (QStringList{s("장/one"), s("./장/two"), s("three")}));
        // The file is matched without regard to "./" and .tex, yet the answer is the main file's
        // own spelling. \includeonly needs that spelling, because LaTeX compares the names as
        // text.
        QCOMPARE(IncludeOnly::NameOf(included, s("장/two.tex")), s("./장/two"));
        QCOMPARE(IncludeOnly::NameOf(included, s("장/one.tex")), s("장/one"));
        QCOMPARE(IncludeOnly::NameOf(included, s("old.tex")), QString());
        const QString only = IncludeOnly::Only(main, s("장/one"));
        // The command goes directly in front of \begin{document}, as LaTeX accepts it only in the
        // preamble.
        QVERIFY(only.contains(s("\\includeonly{장/one}\n\\begin{document}")));
        QCOMPARE(only.count(s("\\includeonly")), 1);
        // A main file that chooses its chapters itself, or has no body, is left.
        QCOMPARE(IncludeOnly::Only(s("\\includeonly{a}\n") + main, s("three")), QString());
        QCOMPARE(IncludeOnly::Only(s("\\include{a}\n"), s("a")), QString());
    }

    // The warnings a run without the .aux files of the run before gives, and others.
    void fromMissingAux_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("missing");
        QTest::newRow("citation") << s("LaTeX Warning: Citation `kim' on page 2 undefined on "
                                       "input line 3.")
                                  << true;
        QTest::newRow("natbib") << s("Package natbib Warning: Citation `lee2020' on page 7 "
                                     "undefined on input line 12.")
                                << true;
        QTest::newRow("reference") << s("LaTeX Warning: Reference `ch:two' on page iii "
                                        "undefined on input line 2.")
                                   << true;
        QTest::newRow("summary") << s("LaTeX Warning: There were undefined references.") << true;
        QTest::newRow("rerun") << s("LaTeX Warning: Label(s) may have changed. Rerun to get "
                                    "cross-references right.")
                               << true;
        // This row and the next also tell of labels or of something undefined, but a further run
        // would not cure them, so the word "undefined" alone must not decide.
        QTest::newRow("multiply defined")
            << s("LaTeX Warning: Label `a' multiply defined.") << false;
        QTest::newRow("font") << s("LaTeX Font Warning: Font shape `TU/x/m/n' undefined") << false;
    }
    void fromMissingAux() {
        QFETCH(QString, message);
        QFETCH(bool, missing);
        TeXLog::Entry entry;
        entry.kind = TeXLog::Kind::Warning;
        entry.message = message;
        QCOMPARE(TeXLog::FromMissingAux(entry), missing);
        // The text stays as it was and only the kind changes: an error does not count, whatever it
        // says.
        entry.kind = TeXLog::Kind::Error;
        QVERIFY(!TeXLog::FromMissingAux(entry));
    }
};

QTEST_MAIN(TestTeXLog)
#include "tst_texlog.moc"
