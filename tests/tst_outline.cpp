// The outline of a project and completion: the rules read from text directly, and the
// dock and the lists in the real window on a two-file Korean project.
#include "CommonDialogs.h"
#include "CompletionContext.h"
#include "Document.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "OutlineDock.h"
#include "ProcessLife.h"
#include "ProjectOutline.h"
#include "ProjectReplace.h"
#include "ProjectSearch.h"
#include "ReferenceMarks.h"
#include "ReplacePreview.h"
#include "TFindDialog.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TeXCompletion.h"
#include "TeXOutline.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "WordCount.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using TeXOutline::Entry;
using TeXOutline::Kind;
// QFETCH and addColumn take a type of the program's own only once it is declared to Qt's metatype
// system. The scanning rows carry lists of entries, the completion rows a context kind.
Q_DECLARE_METATYPE(QList<Entry>)
Q_DECLARE_METATYPE(CompletionContext::Kind)

namespace {

const char* mainText = "\\documentclass{report}\n"
                       "\\usepackage{kotex}\n"
                       "\\begin{document}\n"
                       "\\chapter{서론}\\label{ch:intro}\n"
                       "본문입니다. % \\section{주석 속}\n"
                       "\\include{chap/method}\n"
                       "\\chapter{결론}\n"
                       "\\label{ch:end}\n"
                       "\\end{document}\n";
// The first line names the main file relative to the chapter's own folder, which is how a chapter
// opened alone leads to its project. Its two labels and the two in the main text make the four the
// project search expects.
const char* chapterText = "%PROJECTMAIN=../main.tex\n"
                          "\\chapter{연구 방법}\n"
                          "\\section{자료 수집}\n"
                          "\\label{sec:data}\n"
                          "\\begin{figure}\n"
                          "\\caption{실험 장치}\\label{fig:setup}\n"
                          "\\end{figure}\n";

} // namespace

// Checks the outline, completion, word count and project-wide changes. The data-driven tests call
// the rules directly on text or a small file; the others drive a real window by keys, clicks and
// menu actions. Each test gets a fresh window, while the thesis folder is written once and shared,
// so tests edit it only in the editor and leave it unsaved. Tests that have files rewritten on
// disk make a folder of their own.
class TestOutline : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Declared before the window because the window is built on it by reference: members are
    // destroyed in reverse order, so the window goes first.
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;
    QString mainFile, chapterFile;

    // Asked anew at each use, since opening a file or following an entry may change the current
    // tab. A pointer kept over such a step would mean the old tab.
    TSynEdit* editor() const { return window->CurrentEditor(); }
    // Runs the event loop until the project's reading is finished. A timeout is recorded as a
    // failure but returns only from this helper, so the calling test runs on.
    void settle() { QTRY_VERIFY(!Peek(*window).Project()->Busy()); }
    // Clicks the outline's entry that shows text.
    void clickEntry(const QString& text) {
        QTreeView* view = Peek(*window).Outline()->View();
        // Searches the whole tree from its first row and stops at the first hit, so the result
        // holds one entry or none. The text is the bare one, without the indentation that Texts()
        // puts before deeper entries.
        const QModelIndexList found =
            view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                 Qt::MatchExactly | Qt::MatchRecursive);
        // Guards the calls to first() below, which must not be made on an empty list.
        QCOMPARE(found.size(), 1);
        // An entry scrolled out of view has no usable rectangle to click in.
        view->scrollTo(found.first());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(found.first()).center());
    }
    // Sends keys rather than setting text, so that completion and indentation react as they do to
    // a user. The caret is put after the last character first, wherever it was before.
    void typeAtEnd(const QString& keys) {
        editor()->setFocus();
        editor()->SetCaretY(editor()->LineCount());
        // Carets count from 1 and LineText from 0: the last of 8 lines is CaretY 8 but
        // LineText(7), and the column after a line of 5 characters is 6.
        editor()->SetCaretX(editor()->LineText(editor()->LineCount() - 1).size() + 1);
        // A line break goes out as the Return key, so the editor's own handling of a new line
        // runs, indentation included.
        for (const QChar c : keys)
            if (c == u'\n')
                QTest::keyClick(editor(), Qt::Key_Return);
            else if (c.unicode() < 0x80)
                QTest::keyClick(editor(), c.toLatin1());
            else // typed through a keyboard layout: a key with its text
                QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QString(c), {});
    }
    QString lastLine() const { return editor()->LineText(editor()->LineCount() - 1); }

private slots:
    // Runs once, before the first window exists. The answerers stand in for modal boxes, which
    // would otherwise wait for a user.
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        // Swallows messages. A test that collects them installs its own answerer, which refers to
        // a local list, and must put this one back before that list goes out of scope.
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        CommonDialogs::Answerers answerers;
        // A tab closed with unsaved text drops it, so the shared thesis files keep their first
        // content for the next test.
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        mainFile = tmp.filePath(s("thesis/main.tex"));
        chapterFile = tmp.filePath(s("thesis/chap/method.tex"));
        writeFile(mainFile, mainText);
        writeFile(chapterFile, chapterText);
        // Two entries and one @string, which has no citation key. No thesis file names this one in
        // a \bibliography, yet its keys are expected to be known to the project.
        writeFile(tmp.filePath(s("thesis/refs.bib")),
                  "@string{j = \"Journal\"}\n@article{knuth84,\n title={TeX}}\n"
                  "@Book{lamport94, title={LaTeX}}\n");
    }
    // A new window for each test, so tabs, carets and undo steps do not carry over.
    void init() {
        life = std::make_unique<ProcessLife>(s("/opt/viewer/TextViewer"));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        window->resize(1000, 600);
        window->show();
        // Clicks and keyboard focus need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window refers to the process object, so it has to go first.
    void cleanup() {
        window.reset();
        life.reset();
    }

    // Each row gives a text and the entries expected from it, in the order they stand in the text,
    // with lines counted from 1.
    void scanning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Entry>>("entries");
        // A star does not change the kind, and the short title in brackets is passed over for the
        // full one in braces.
        QTest::newRow("Korean title, star, short title")
            << s("\\section{서론}\n\\section*{별표}\n\\subsection[짧게]{긴 제목}")
            << QList<Entry>{{Kind::Section, 1, s("서론")},
                            {Kind::Section, 2, s("별표")},
                            {Kind::Subsection, 3, s("긴 제목")}};
        // Only label a remains. The escaped percent sign starts no comment but the next one does,
        // two backslashes are a line break followed by plain text, and \sectionmark is another
        // command that merely begins like \section.
        QTest::newRow("comments and escapes")
            << s("% \\section{no}\n50\\% \\label{a} % \\label{b}\n\\\\section{x}\n\\sectionmark{y}")
            << QList<Entry>{{Kind::Label, 2, s("a")}};
        // The title runs to its matching brace, so the inner \emph{B} stays whole. A title still
        // being typed, with no closing brace, is taken up to the end of the text.
        QTest::newRow("two on a line, a title left open")
            << s("\\chapter{A \\emph{B}} \\label{ch:a}\n\\part{열린 제목")
            << QList<Entry>{{Kind::Chapter, 1, s("A \\emph{B}")},
                            {Kind::Label, 1, s("ch:a")},
                            {Kind::Part, 2, s("열린 제목")}};
        // \input also works without braces, its name then ending at the line break. Names are kept
        // as written, with or without an extension.
        QTest::newRow("files") << s("\\input chap/one\n\\include{chap/two}\n\\input{three.tex}")
                               << QList<Entry>{{Kind::File, 1, s("chap/one")},
                                               {Kind::File, 2, s("chap/two")},
                                               {Kind::File, 3, s("three.tex")}};
        // The new name may stand in braces or bare, and is listed without its backslash. A
        // \bibliography gives one entry for each name in its list, with the blank after the comma
        // dropped.
        QTest::newRow("definitions")
            << s("\\newcommand{\\foo}[1]{x}\\def\\bar{}\n\\newcommand\\baz{}\n"
                 "\\DeclareMathOperator{\\Tr}{Tr}\n\\newenvironment{proofx}{}{}\n"
                 "\\bibliography{refs, more}\\caption{그림}")
            << QList<Entry>{{Kind::Command, 1, s("foo")},        {Kind::Command, 1, s("bar")},
                            {Kind::Command, 2, s("baz")},        {Kind::Command, 3, s("Tr")},
                            {Kind::Environment, 4, s("proofx")}, {Kind::Bibliography, 5, s("refs")},
                            {Kind::Bibliography, 5, s("more")},  {Kind::Caption, 5, s("그림")}};
    }
    void scanning() {
        QFETCH(QString, text);
        QFETCH(QList<Entry>, entries);
        // Compares whole lists, so an extra entry or a changed order fails as well as a missing
        // one.
        QCOMPARE(TeXOutline::Scan(text), entries);
    }

    void bibKeys() {
        // The @string is left out, and @Book counts although it is written with a capital.
        QCOMPARE(TeXOutline::BibKeys(readAll(tmp.filePath(s("thesis/refs.bib")))),
                 (QStringList{s("knuth84"), s("lamport94")}));
    }

    // The line is the text up to the caret. The prefix is what has been typed of the word to
    // complete, empty where no list is due.
    void completionContext_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CompletionContext::Kind>("kind");
        QTest::addColumn<QString>("prefix");
        using K = CompletionContext::Kind;
        // A command is completed from its second letter on; the next row shows that one letter is
        // not enough.
        QTest::newRow("two letters") << s("글 \\se") << K::Command << s("se");
        QTest::newRow("one letter") << s("\\s") << K::None << QString();
        // The second backslash belongs to the line break, so the letters after it are text and not
        // a command.
        QTest::newRow("a line break, then letters") << s("a\\\\se") << K::None << QString();
        QTest::newRow("ref, nothing typed") << s("see \\ref{") << K::Label << QString();
        // In a list of keys only the part after the last comma counts, without its leading blank:
        // from "a, fi" the prefix is "fi".
        QTest::newRow("cref list") << s("\\cref{a, fi") << K::Label << s("fi");
        // Both bracketed options are stepped over to reach the braces, and the key already
        // complete before the comma is left out of the prefix.
        QTest::newRow("cite with options")
            << s("\\citep[see][p.~3]{knuth84,la") << K::Citation << s("la");
        QTest::newRow("parencite") << s("\\parencite{kn") << K::Citation << s("kn");
        QTest::newRow("starred cref") << s("\\cref*{se") << K::Label << s("se");
        QTest::newRow("begin") << s("  \\begin{ite") << K::Environment << s("ite");
        // Once the brace is closed the caret is outside the argument, and the earlier \ref no
        // longer counts.
        QTest::newRow("closed argument") << s("\\ref{a} and") << K::None << QString();
        QTest::newRow("a title") << s("\\section{ab") << K::None << QString();
    }
    void completionContext() {
        QFETCH(QString, line);
        QFETCH(CompletionContext::Kind, kind);
        QFETCH(QString, prefix);
        const CompletionContext::Context context = CompletionContext::At(line);
        QCOMPARE(context.kind, kind);
        QCOMPARE(context.prefix, prefix);
    }

    // Words as a writer counts them; each row counted by hand.
    void wordCount_data() {
        QTest::addColumn<QString>("tex");
        QTest::addColumn<int>("eojeol");
        QTest::addColumn<int>("syllables");
        QTest::addColumn<int>("words");
        // Seven words parted by blanks, with 2+3+2+3+2+1+4 = 17 Hangul syllables. The Latin name
        // carries a Korean ending, so it counts as one eojeol and not as an English word too.
        QTest::newRow("Korean paragraph")
            << s("한글 문장을 세어 봅니다. PelRavolt에서 쓴 글입니다.") << 7 << 17 << 0;
        // An apostrophe or a hyphen does not split a word, and the number 2 counts as one: eight
        // in all.
        QTest::newRow("English paragraph")
            << s("The writer's well-known draft, version 2, is done.") << 0 << 0 << 8;
        // What is left is 값은, 이고, 또 and 끝, with 2+2+1+1 = 6 syllables, and the one word "after".
        // Inline, display and environment math all drop out.
        QTest::newRow("math is not counted")
            << s("값은 $x + y = 2$ 이고 \\[ a^2 \\] 또 $$b$$ 끝.\n"
                 "\\begin{equation*} e = mc^2 \\end{equation*} after")
            << 4 << 6 << 1;
        // Text inside \section and \textbf counts, while the keys of \label and \cref do not. That
        // leaves 본문, 서론과, 굵은 and 글, with 2+3+2+1 = 8 syllables, and the words Intro, see, 50 and
        // done.
        QTest::newRow("comments and commands are not counted")
            << s("본문 % 주석은 세지 않습니다\n\\section{서론과 Intro} \\label{sec:intro} "
                 "see \\cref{sec:a,sec:b} \\textbf{굵은 글} 50\\% done")
            << 4 << 8 << 4;
    }
    void wordCount() {
        QFETCH(QString, tex);
        QFETCH(int, eojeol);
        QFETCH(int, syllables);
        QFETCH(int, words);
        const WordCount::Counts counts = WordCount::Count(tex);
        QCOMPARE(counts.eojeol, eojeol);
        QCOMPARE(counts.syllables, syllables);
        QCOMPARE(counts.words, words);
    }

    // Keys no \label and no .bib entry of the project knows are marked, the others not.
    void undefinedReferencesAreMarked() {
        window->OpenFile(mainFile, false, false);
        settle();
        // One known and one unknown key in each list. sec:data is defined only in the included
        // chapter, which is in no tab, and the bracketed page is not a key.
        editor()->append(s("\nSee \\ref{ch:intro}, \\cref{sec:data,nowhere} and "
                           "\\cite[p.~2]{knuth84, missing}.\n"));
        auto* marks = window->findChild<ReferenceMarks*>();
        QVERIFY(marks);
        // Marks follow some time after the edit, so the check is repeated until they match. They
        // come in the order of the text.
        QTRY_COMPARE(marks->Marked(editor()), (QStringList{s("nowhere"), s("missing")}));
        // A label added anywhere in the project clears its mark.
        editor()->append(s("\\label{nowhere}\n"));
        QTRY_COMPARE(marks->Marked(editor()), QStringList{s("missing")});
        editor()->SetModified(false);
    }

    // Find in project: the open chapter's unsaved text and the main file from disk;
    // a match leads to its line, the main file in a tab of its own.
    void findInProject() {
        window->OpenFile(chapterFile, false, false);
        settle();
        editor()->append(s("\n새로 쓴 실험 장치 문장\n")); // unsaved
        Peek(*window).Action(s("menuFindInProject"))->trigger();
        auto* search = window->findChild<ProjectSearch*>();
        QVERIFY(search && search->isVisible());
        // The first flag chooses a regular expression; here it is off and the words are searched
        // as they stand.
        const QList<ProjectSearch::Match> found = search->Find(s("실험 장치"), false, true, false);
        QCOMPARE(found.size(), 2); // the caption, and the unsaved line
        for (const ProjectSearch::Match& match : found)
            QCOMPARE(match.file, chapterFile);
        // The appended text ends with a break, so an empty line follows the hit, which is
        // therefore on the last line but one.
        QCOMPARE(found.last().line, editor()->LineCount() - 1);
        // A regular expression over both files: every \label.
        QCOMPARE(search->Find(s("\\\\label\\{[^}]*\\}"), true, true, false).size(), 4);
        // Listed and activated: the main file comes in a new tab at its line.
        search->Field()->setText(s("결론"));
        // Set up before the key is pressed, so that a search which ends quickly is not missed.
        QSignalSpy done(search, &ProjectSearch::SearchDone);
        QTest::keyClick(search->Field(), Qt::Key_Return);
        QVERIFY(done.wait());
        QCOMPARE(search->Results()->topLevelItemCount(), 1);
        // Emitted directly in place of a double click, which would depend on where the row is
        // drawn.
        emit search->Results()->itemActivated(search->Results()->topLevelItem(0), 0);
        QCOMPARE(window->CurrentFileName(), mainFile);
        QCOMPARE(editor()->CaretY(), 7);
        // The main file did not take over the chapter's tab: its unsaved text is still there.
        QVERIFY(window->Documents().Find(chapterFile)->Modified());
        window->Documents().Find(chapterFile)->SetModified(false);
    }

    // Replace all in project: the open chapter's unsaved text changes in its tab in one
    // undo step, the closed code-page-949 chapter on disk in code page 949 with its CR LF
    // breaks, every other byte as it was; nothing changes before the preview is
    // confirmed.
    void replaceAllInProject() {
        // A folder of its own, because this test has files rewritten on disk.
        const QString root = tmp.filePath(s("replace"));
        const QString main = root + s("/main.tex"), one = root + s("/one.tex"),
                      two = root + s("/two.tex");
        writeFile(main, "\\documentclass{report}\n\\begin{document}\n\\include{one}\n"
                        "\\include{two}\n\\end{document}\n");
        writeFile(one, s("%PROJECTMAIN=main.tex\n\\chapter{실험}\n실험 장치를 썼다.\n").toUtf8());
        // The blanks after the chapter title and the CR LF breaks are there to show that lines
        // without a match come back byte for byte.
        const QByteArray twoBytes = TextCodec::EncodeCp949(
            s("%PROJECTMAIN=main.tex\r\n\\chapter{결과}  \r\n실험 결과는 실험마다 달랐다.\r\n"
              "끝\r\n"));
        writeFile(two, twoBytes);
        window->OpenFile(main, false, false);
        // Keeps the main file open and gives one.tex a tab of its own, while two.tex stays in no
        // tab.
        window->NewTab();
        window->OpenFile(one, false, false);
        settle();
        typeAtEnd(s("새 실험"));
        const QString typed = editor()->text();
        auto* search = window->findChild<ProjectSearch*>();
        Peek(*window).Action(s("menuFindInProject"))->trigger();
        search->Field()->setText(s("실험"));
        search->ReplaceField()->setText(s("시험"));

        // Cancelled: nothing changes.
        QStringList previewed;
        // Must be called before the click that opens the preview. That click does not return until
        // the dialog is closed, and the timer fires inside the dialog's own event loop.
        const auto answerPreview = [&](bool accept) {
            QTimer::singleShot(0, this, [&, accept] {
                auto* preview = qobject_cast<ReplacePreview*>(QApplication::activeModalWidget());
                QVERIFY(preview);
                // Notes each row's three columns: a file row has only its name, a line row has the
                // line number, the old text and the new text.
                for (QTreeWidgetItemIterator it(preview->Changes()); *it; ++it)
                    previewed << (*it)->text(0) + u'|' + (*it)->text(1) + u'|' + (*it)->text(2);
                if (accept)
                    preview->findChild<QPushButton*>(s("replaceAllButton"))->click();
                else
                    preview->reject();
            });
        };
        answerPreview(false);
        search->findChild<QPushButton*>(s("replaceAllInProject"))->click();
        QCOMPARE(previewed, (QStringList{
                                s("one.tex||"),
                                s("2|\\chapter{실험}|\\chapter{시험}"),
                                s("3|실험 장치를 썼다.|시험 장치를 썼다."),
                                s("4|새 실험|새 시험"),
                                s("two.tex||"),
                                s("3|실험 결과는 실험마다 달랐다.|시험 결과는 시험마다 달랐다."),
                            }));
        QCOMPARE(editor()->text(), typed);
        QCOMPARE(readAll(two), twoBytes);

        // Emptied so that the check after the click proves the preview was shown a second time.
        previewed.clear();
        answerPreview(true);
        QSignalSpy done(search, &ProjectSearch::SearchDone);
        search->findChild<QPushButton*>(s("replaceAllInProject"))->click();
        QVERIFY(!previewed.isEmpty());
        QCOMPARE(editor()->text(),
                 s("%PROJECTMAIN=main.tex\n\\chapter{시험}\n시험 장치를 썼다.\n새 시험"));
        QCOMPARE(readAll(two),
                 TextCodec::EncodeCp949(s("%PROJECTMAIN=main.tex\r\n\\chapter{결과}  \r\n"
                                          "시험 결과는 시험마다 달랐다.\r\n끝\r\n")));
        QVERIFY(done.wait()); // the list searched again: nothing left
        QCOMPARE(search->Results()->topLevelItemCount(), 0);
        QCOMPARE(search->Summary(), s("5 replacement(s) made; 0 matches"));
        // A single undo takes back the three changed lines together and leaves the typing before
        // them.
        editor()->undo();
        QCOMPARE(editor()->text(), typed);

        // A closed file that changed after the plan was made is not written.
        const QList<ProjectReplace::FileChange> plan =
            search->PlanReplace({s("결과"), false, true, false}, s("성과"));
        QCOMPARE(plan.size(), 1);
        const QByteArray changed = TextCodec::EncodeCp949(s("%PROJECTMAIN=main.tex\r\n끝\r\n"));
        writeFile(two, changed);
        QStringList boxes;
        MessageBoxes::SetAnswerer([&](MessageBoxes::Kind, const QString& text) { boxes << text; });
        // The result counts replacements made. One line that does not fit is enough to leave the
        // whole file alone.
        QCOMPARE(search->Apply(plan), 0);
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        QCOMPARE(readAll(two), changed);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(s("was not changed: line 2 has changed since the preview")),
                 qPrintable(boxes[0]));
        editor()->SetModified(false);
    }

    // Renaming a label from the caret: \label and every \ref-family use across the
    // project, the closed file too; a citation with the same key is left alone.
    void renameALabel() {
        const QString root = tmp.filePath(s("rename"));
        const QString main = root + s("/main.tex"), part = root + s("/part.tex");
        writeFile(main, s("\\documentclass{article}\n\\begin{document}\n"
                          "\\section{방법}\\label{sec:a}\n\\input{part}\n\\end{document}\n")
                            .toUtf8());
        // Covers a key second in a list, the same key in a \cite, and sec:ab, which only begins
        // like the key being renamed.
        writeFile(part, s("%PROJECTMAIN=main.tex\n\\ref{sec:a}와 \\cref{sec:b, sec:a}, "
                          "\\cite{sec:a}, \\eqref{sec:ab}\n")
                            .toUtf8());
        window->OpenFile(main, false, false);
        settle();
        editor()->SetCaretY(3);
        // Puts the caret inside the key, after "se", so the label is found from the middle of its
        // name.
        editor()->SetCaretX(s("\\section{방법}\\label{se").size() + 1);
        // Two modal dialogs follow each other within the trigger below. This timer answers the
        // first and, before accepting it, sets the timer that answers the second.
        QTimer::singleShot(0, this, [&] {
            // The new name, then the preview.
            auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(ask);
            // The question comes filled with the whole key under the caret, not just the part
            // before it.
            QCOMPARE(ask->textValue(), s("sec:a"));
            ask->setTextValue(s("sec:방법"));
            QTimer::singleShot(0, this, [&] {
                auto* preview = qobject_cast<ReplacePreview*>(QApplication::activeModalWidget());
                QVERIFY(preview);
                preview->accept();
            });
            ask->accept();
        });
        Peek(*window).Action(s("menuRenameLabel"))->trigger();
        QCOMPARE(editor()->LineText(2), s("\\section{방법}\\label{sec:방법}"));
        // This file is in no tab, so it is written to disk at once. The blank after the comma in
        // the list is kept.
        QCOMPARE(readAll(part), s("%PROJECTMAIN=main.tex\n\\ref{sec:방법}와 \\cref{sec:b, "
                                  "sec:방법}, \\cite{sec:a}, \\eqref{sec:ab}\n")
                                    .toUtf8());
        editor()->SetModified(false);
    }

    // Edit → Word count: the file, the selection, the project.
    void wordCountOfTheProject() {
        QStringList boxes;
        MessageBoxes::SetAnswerer([&](MessageBoxes::Kind, const QString& text) { boxes << text; });
        window->OpenFile(mainFile, false, false);
        // Without a selection there would be nothing to report for one, and the message is checked
        // for that part too.
        editor()->setSelection(0, 0, 1, 0);
        Peek(*window).Action(s("menuWordCount"))->trigger();
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(s("This file: ")));
        QVERIFY(boxes[0].contains(s("Selection: ")));
        // The two files are the main file and the chapter it includes, which is not open here.
        QVERIFY(boxes[0].contains(s("The project (2 files): ")));
    }

    void outlineOfAChapterShowsItsProject() {
        window->OpenFile(mainFile, false, false);
        window->NewTab();
        window->OpenFile(chapterFile, false, false);
        settle();
        // The chapter is the current tab, yet the project is that of its main file.
        QCOMPARE(Peek(*window).Project()->MainFile(), mainFile);
        // Each level adds two blanks. An included file has a row in brackets where it is read in,
        // and its entries lie under that row; labels and captions lie under their section.
        QCOMPARE(Peek(*window).Outline()->Texts(), (QStringList{
                                                       s("서론"),
                                                       s("  label: ch:intro"),
                                                       s("  [chap/method]"),
                                                       s("    연구 방법"),
                                                       s("      자료 수집"),
                                                       s("        label: sec:data"),
                                                       s("        caption: 실험 장치"),
                                                       s("        label: fig:setup"),
                                                       s("결론"),
                                                       s("  label: ch:end"),
                                                   }));
        // Entries lead to their line, in the tab of their file.
        clickEntry(s("결론"));
        QCOMPARE(window->CurrentFileName(), mainFile);
        QCOMPARE(editor()->CaretY(), 7);
        QCOMPARE(editor()->CaretX(), 1);
        // The click changed the current tab, so the project is given time to finish before the
        // outline is searched again.
        settle();
        clickEntry(s("자료 수집"));
        QCOMPARE(window->CurrentFileName(), chapterFile);
        QCOMPARE(editor()->CaretY(), 3);
        // Both files had a tab already, and the jumps used those instead of opening more.
        QCOMPARE(window->PageControl()->count(), 2);

        // Typing a section shows up without a save (the text of the tab is read).
        typeAtEnd(s("\n\\section{새 절}"));
        settle();
        QVERIFY(Peek(*window).Outline()->Texts().contains(s("      새 절")));
    }

    // A file in no tab rewritten with the same size and modification time (cp -p,
    // rsync -t) is read again, as a tab's file would count as changed.
    void aRewriteKeepingTimeAndSizeIsSeen() {
        const QString chapter = tmp.filePath(s("same/chap.tex"));
        const QString main = tmp.filePath(s("same/main.tex"));
        writeFile(main, "\\chapter{Main}\n\\input{chap}\n");
        // Older and Newer have the same length, so the rewrite below leaves the file size as it
        // was.
        writeFile(chapter, "\\section{Older}\n");
        const QDateTime time = QFileInfo(chapter).lastModified();
        window->OpenFile(main, false, false);
        settle();
        QVERIFY(Peek(*window).Outline()->Texts().contains(s("    Older")));
        writeFile(chapter, "\\section{Newer}\n");
        // Writing gave the file a new time; the old one is put back by hand, since size and time
        // must both match for this case.
        QFile file(chapter);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        // Makes sure the file system really kept the old time, without which the test would prove
        // nothing.
        QCOMPARE(QFileInfo(chapter).lastModified(), time);
        // Asks for the reading directly and looks at the result at once, with no waiting for a
        // notice of the change.
        Peek(*window).Project()->Rebuild();
        QVERIFY(Peek(*window).Outline()->Texts().contains(s("    Newer")));
    }

    // A Replace All from the dialog is an edit like any other: the outline follows.
    void aReplaceAllReachesTheOutline() {
        window->OpenFile(mainFile, false, false);
        settle();
        QVERIFY(Peek(*window).Outline()->Texts().contains(s("  label: ch:intro")));
        Peek(*window).ReplaceDialog()->SetFindText(s("ch:intro"));
        Peek(*window).ReplaceDialog()->SetReplaceText(s("ch:start"));
        Peek(*window).ReplaceDialog()->SetOptions(TFindDialog::frDown);
        editor()->SetCaretY(1);
        editor()->SetCaretX(1);
        QTest::mouseClick(Peek(*window).ReplaceDialog()->ReplaceAllButton(), Qt::LeftButton);
        // The outline catches up after the edit, so the new label is waited for. Once it is there
        // the old one must be gone.
        QTRY_VERIFY(Peek(*window).Outline()->Texts().contains(s("  label: ch:start")));
        QVERIFY(!Peek(*window).Outline()->Texts().contains(s("  label: ch:intro")));
    }

    void completionOfLabelsCitationsAndEnvironments() {
        window->OpenFile(chapterFile, false, false);
        settle();
        TeXCompletion* completion = Peek(*window).Completion();
        typeAtEnd(s("\n\\ref{"));
        QVERIFY(editor()->isListActive());
        // With nothing typed after the brace, the labels of the whole project are offered in
        // reading order, so the chapter's two stand between those of the main file.
        QCOMPARE(completion->Offered(),
                 (QStringList{s("ch:intro"), s("sec:data"), s("fig:setup"), s("ch:end")}));
        QTest::keyClicks(editor(), s("fi"));
        QCOMPARE(completion->Offered(), QStringList{s("fig:setup")});
        // While the list is open Return takes the choice and adds no line.
        QTest::keyClick(editor(), Qt::Key_Return);
        // The closing brace comes with the key, the caret after it.
        QCOMPARE(lastLine(), s("\\ref{fig:setup}"));
        QCOMPARE(editor()->CaretX(), lastLine().size() + 1);
        QVERIFY(!editor()->isListActive());
        // The key and the brace that came with it are one step; the two letters typed before stay.
        editor()->undo(); // one step takes the choice back, nothing else
        QCOMPARE(lastLine(), s("\\ref{fi}"));

        typeAtEnd(s(" \\cite{"));
        QCOMPARE(completion->Offered(), (QStringList{s("knuth84"), s("lamport94")}));
        QTest::keyClick(editor(), Qt::Key_Escape);

        // \begin{x} brings its \end{x}, the caret between them.
        typeAtEnd(s("\n  \\begin{enu"));
        QCOMPARE(completion->Offered(), QStringList{s("enumerate")});
        QTest::keyClick(editor(), Qt::Key_Return);
        // The caret is on the blank line between the pair. As its number counts from 1 and
        // LineText from 0, the lines above, at and below it are line - 2, line - 1 and line.
        const int line = editor()->CaretY();
        QCOMPARE(editor()->LineText(line - 2), s("  \\begin{enumerate}"));
        QCOMPARE(editor()->LineText(line - 1), s("  "));
        QCOMPARE(editor()->LineText(line), s("  \\end{enumerate}"));

        // Commands: the shipped list and the project's own.
        typeAtEnd(s("\n\\newcommand{\\mycmd}{x}\n"));
        // Reads the new definition now, so that the command is known before its first letters are
        // typed.
        Peek(*window).Project()->Rebuild();
        typeAtEnd(s("\\myc"));
        QCOMPARE(completion->Offered(), QStringList{s("mycmd")});
        QTest::keyClick(editor(), Qt::Key_Escape);
        typeAtEnd(s("\n\\subs"));
        // Commands that take an argument are shown with their braces, symbols such as \subset
        // without.
        QCOMPARE(completion->Offered(), (QStringList{s("subsection{}"), s("subsubsection{}"),
                                                     s("subset"), s("subseteq"), s("substack{}")}));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(lastLine(), s("  \\subsection{}")); // indented as the line before
        // Two blanks, eleven characters of \subsection and the opening brace make 14, so column 15
        // lies between the braces.
        QCOMPARE(editor()->CaretX(), 15);            // inside the braces
    }

    void tabAndInputMethodsAreLeftAlone() {
        // In the first tab Tab types blanks: with the list open it still does.
        typeAtEnd(s("\\sec"));
        // No file is opened here: the text goes into the tab the new window starts with.
        QVERIFY(editor()->isListActive());
        QTest::keyClick(editor(), Qt::Key_Tab);
        QVERIFY(!editor()->isListActive());
        // The command was not completed: a blank follows the letters as they were typed.
        QVERIFY(lastLine().startsWith(s("\\sec ")));

        // While Hangul is composed no list opens, and one open closes.
        typeAtEnd(s("\n\\se"));
        QVERIFY(editor()->isListActive());
        // An event with text being composed and nothing committed, as an input method sends in the
        // middle of a syllable.
        QInputMethodEvent composing(s("ㅎ"), {});
        QApplication::sendEvent(editor(), &composing);
        QVERIFY(!editor()->isListActive());
        QInputMethodEvent committed;
        // Ends the composition: the event has no text in progress, only the finished syllable.
        // That goes into the text without opening the list again.
        committed.setCommitString(s("한"));
        QApplication::sendEvent(editor(), &committed);
        QVERIFY(!editor()->isListActive());
        QVERIFY(lastLine().endsWith(s("한")));
    }

    // A file in no tab changed in some lines: every other byte stays, its encoding, mark
    // and each line's own break included; a file that cannot be written back faithfully
    // is left as it was, with the reason.
    void changesLinesOfAFileInPlace_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("after"); // the new second line
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("error");
        // The encoder writes no byte order mark by default, so the two mark bytes are put in
        // front. Their length is given rather than measured.
        const auto utf16 = [](const char* marker, QStringEncoder::Encoding e, const QString& t) {
            QStringEncoder encoder(e);
            return QByteArray(marker, 2) + QByteArray(encoder(t));
        };
        // Plain ASCII bytes do not settle an encoding; text beyond ASCII is then written as UTF-8.
        QTest::newRow("ASCII gets UTF-8")
            << QByteArray("a\r\nold\r\n") << s("새") << s("a\r\n새\r\n").toUtf8() << QString();
        // Three kinds of break in one file, CR LF, LF and a lone CR. Writing the file with one
        // uniform break would fail here.
        QTest::newRow("UTF-8, mixed breaks, blanks at line ends")
            << s("가  \r\nold\nc \r").toUtf8() << s("새") << s("가  \r\n새\nc \r").toUtf8()
            << QString();
        // The mark stays in front, and no break is added after the last line.
        QTest::newRow("UTF-8 with its mark, no final break") << QByteArray("\xEF\xBB\xBF"
                                                                           "a\nold")
                                                             << s("새")
                                                             << QByteArray("\xEF\xBB\xBF"
                                                                           "a\n") +
                                                                    s("새").toUtf8()
                                                             << QString();
        QTest::newRow("UTF-16 LE")
            << utf16("\xFF\xFE", QStringEncoder::Utf16LE, s("가\r\nold\r\n")) << s("새")
            << utf16("\xFF\xFE", QStringEncoder::Utf16LE, s("가\r\n새\r\n")) << QString();
        // U+2028 counts as a line break, which makes "old" the second line. The new character
        // takes two UTF-16 units, so the file also grows.
        QTest::newRow("UTF-16 BE, U+2028")
            << utf16("\xFE\xFF", QStringEncoder::Utf16BE, s("가\u2028old")) << s("😀")
            << utf16("\xFE\xFF", QStringEncoder::Utf16BE, s("가\u2028😀")) << QString();
        // 똠 is in code page 949 but not in the smaller KS X 1001 set, so an encoder limited to
        // that set would fail here.
        QTest::newRow("code page 949")
            << QByteArray(Hangul949 + "\r\nold\r\n") << s("똠")
            << QByteArray(Hangul949 + "\r\n" + Ttom949 + "\r\n") << QString();
        // The character counts as one in the message although it is two units in a QString, and
        // the file keeps its old bytes.
        QTest::newRow("code page 949 cannot hold the new text")
            << QByteArray(Hangul949 + "\nold\n") << s("😀") << QByteArray(Hangul949 + "\nold\n")
            << s("1 character(s) of the new text cannot be written in EUC-KR");
        QTest::newRow("a byte UTF-8 cannot read")
            << QByteArray("\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xFF\nold") << s("x")
            << QByteArray("\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xFF\nold")
            << s("it holds bytes that are not valid in its encoding (UTF-8)");
        // The whole line has to equal the noted text: "older" contains "old" but is not the same
        // line.
        QTest::newRow("the line changed meanwhile")
            << QByteArray("a\nolder\n") << s("x") << QByteArray("a\nolder\n")
            << s("line 2 has changed since the preview");
        QTest::newRow("the file lost the line") << QByteArray("a") << s("x") << QByteArray("a")
                                                << s("line 2 has changed since the preview");
    }
    void changesLinesOfAFileInPlace() {
        QFETCH(QByteArray, file);
        QFETCH(QString, after);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString name = dir.filePath(s("f.tex"));
        writeFile(name, file);
        const ProjectReplace::FileChange change{name, {{2, s("old"), after}}, 1};
        QCOMPARE(ProjectReplace::ApplyToFile(change), error);
        // Checked in the refused cases too, where the expected bytes are those the file began
        // with.
        QCOMPARE(readAll(name), expected);
    }
};

// Real windows and widgets need a full QApplication, which this main function creates before the
// tests run.
QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
