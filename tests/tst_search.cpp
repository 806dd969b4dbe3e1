// Find, replace and regular-expression find, driven through the dialogs' buttons on
// a real editor.
#include "CommonDialogs.h"
#include "EditorSearch.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "SearchEngines.h"
#include "TFindDialog.h"
#include "TSynEdit.h"
#include "TestSupport.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

// Presses the search dialogs' buttons on one real editor window and compares where the selection
// and caret end up. A test loads a text, places the caret, lets find(), replace() or regex() fill
// in a dialog and click, then reads the result through selection() or the editor's text. The
// window, its tabs and its dialogs live on from one test to the next, so a test has to set up the
// text and options it depends on. Some tests skip the dialogs and call the engine or EditorSearch
// directly, where match positions, threads or size matter.
class TestSearch : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Texts of the message boxes raised so far, filled by the answerer set in initTestCase and
    // emptied by init().
    QStringList boxes;
    // Declared before window, which is built from it: members are destroyed in reverse order, so
    // the window goes first even if cleanupTestCase never ran.
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;

    // Looked up on each call and not kept, because the current tab changes in engineKeptPerEditor.
    TSynEdit* editor() const { return window->CurrentEditor(); }
    // replaceButtons and regularExpressions search right after this without calling caret(), so
    // they count on a fresh text leaving the caret at its start.
    void text(const char* t) {
        editor()->setText(s(t));
        editor()->SetModified(false);
    }
    void caret(int line, int column) {
        editor()->SetCaretY(line);
        editor()->SetCaretX(column);
    }
    // The selection as "line:col-line:col" (1-based columns) and the caret.
    QString selection() {
        // The caret tells the direction as well: a forward match leaves it behind the selected
        // text, a backward one at its start.
        if (!editor()->HasSelection())
            return QStringLiteral("none @%1:%2").arg(editor()->CaretY()).arg(editor()->CaretX());
        return QStringLiteral("[%1] @%2:%3")
            .arg(editor()->selectedText())
            .arg(editor()->CaretY())
            .arg(editor()->CaretX());
    }
    // Does not go through menFind, which would put the selection or the word at the caret into the
    // find field. Options without frDown search backwards.
    void find(const char* what, TFindDialog::Options options = TFindDialog::frDown) {
        Peek(*window).FindDialog()->SetFindText(s(what));
        Peek(*window).FindDialog()->SetOptions(options);
        QTest::mouseClick(Peek(*window).FindDialog()->FindNextButton(), Qt::LeftButton);
    }
    // The button is passed as a pointer to the dialog's getter, so one helper serves Find Next,
    // Replace and Replace All. Both texts and the options are set again on each call, so nothing
    // carries over from the last one.
    void replace(QPushButton* (TFindDialog::*button)() const, const char* what, const char* with,
                 TFindDialog::Options options = TFindDialog::frDown) {
        Peek(*window).ReplaceDialog()->SetFindText(s(what));
        Peek(*window).ReplaceDialog()->SetReplaceText(s(with));
        Peek(*window).ReplaceDialog()->SetOptions(options);
        QTest::mouseClick((Peek(*window).ReplaceDialog()->*button)(), Qt::LeftButton);
    }
    // The action has to come first: opening the dialog sets the direction back to down, which
    // would undo options set before it.
    void regex(const char* pattern, bool down = true) {
        Peek(*window).Action(s("menRegex"))->trigger();
        Peek(*window).RegExDialog()->SetFindText(s(pattern));
        if (!down)
            Peek(*window).RegExDialog()->SetOptions(TFindDialog::frHideMatchCase |
                                                    TFindDialog::frHideWholeWord);
        QTest::mouseClick(Peek(*window).RegExDialog()->FindNextButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        // Records the text and returns, so a test can count and read the messages without a box
        // waiting for a click.
        MessageBoxes::SetAnswerer([this](MessageBoxes::Kind, const QString& t) { boxes << t; });
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        life = std::make_unique<ProcessLife>(s("/opt/viewer/TextViewer"));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        window->show();
    }
    // Qt Test runs this before each test function and each data row, so a message from one cannot
    // be counted in the next.
    void init() { boxes.clear(); }
    // The window was built on *life, so it must go first.
    void cleanupTestCase() {
        window.reset();
        life.reset();
    }

    void ctrlFTakesTheSelectionOrTheWord() {
        text("alpha beta\ngamma");
        editor()->setSelection(0, 6, 0, 10);
        Peek(*window).Action(s("menFind"))->trigger();
        QCOMPARE(Peek(*window).FindDialog()->FindText(), s("beta"));
        QVERIFY(Peek(*window).FindDialog()->isVisible());
        // A selection over two lines is not taken as find text. The caret is at its end, inside
        // "gamma", so that word is used.
        editor()->setSelection(0, 6, 1, 2);
        Peek(*window).Action(s("menFind"))->trigger();
        QCOMPARE(Peek(*window).FindDialog()->FindText(), s("gamma")); // the word at the caret
        caret(2, 3);
        Peek(*window).Action(s("menFind"))->trigger();
        QCOMPARE(Peek(*window).FindDialog()->FindText(), s("gamma"));
        caret(2, 6); // after the word: no identifier character
        Peek(*window).Action(s("menFind"))->trigger();
        QCOMPARE(Peek(*window).FindDialog()->FindText(), QString());

        Peek(*window).FindDialog()->SetFindText(s("beta"));
        caret(1, 1);
        Peek(*window).Action(s("menSearchAgain"))->trigger(); // F3 only shows the dialog
        QCOMPARE(selection(), s("none @1:1"));
        QCOMPARE(Peek(*window).FindDialog()->FindText(), s("beta"));
    }

    // Each row gives a text, a starting caret and one expected selection() per press of Find Next.
    // Presses build on each other: the next search starts from what the last one selected.
    void findNext_data() {
        QTest::addColumn<QString>("textIn");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("after"); // selection after each press
        const int down = TFindDialog::frDown;
        // Column 3 is just behind the first "ab", so the search starts with the second, which ends
        // at column 6. The failed third press drops the selection but leaves the caret where it
        // was.
        QTest::newRow("forward, then no further match: caret after it")
            << s("ab ab\nab") << 1 << 3 << s("ab") << down
            << QStringList{s("[ab] @1:6"), s("[ab] @2:3"), s("none @2:3")};
        QTest::newRow("backwards, then no earlier match: caret at its start")
            << s("ab ab") << 1 << 6 << s("ab") << 0
            << QStringList{s("[ab] @1:4"), s("[ab] @1:1"), s("none @1:1")};
        QTest::newRow("case matters only with match case")
            << s("Ab ab") << 1 << 1 << s("ab") << int(down | TFindDialog::frMatchCase)
            << QStringList{s("[ab] @1:6")};
        // "abc" and "xab" are passed over. The matches are indexes 0-2 and 7-9 of the first line
        // and 4-6 of the second, hence carets at 3, 10 and 7.
        QTest::newRow("whole word at line start and end")
            << s("ab abc ab\nxab ab") << 1 << 1 << s("ab") << int(down | TFindDialog::frWholeWord)
            << QStringList{s("[ab] @1:3"), s("[ab] @1:10"), s("[ab] @2:7"), s("none @2:7")};
        // Hangul counts as part of a word, so "ab한" and "한ab" do not match, while brackets end a
        // word and "(ab)" does.
        QTest::newRow("whole word next to Hangul")
            << s("ab한 한ab (ab)") << 1 << 1 << s("ab") << int(down | TFindDialog::frWholeWord)
            << QStringList{s("[ab] @1:12")};
        // Columns count UTF-16 units, so the emoji takes two: 2 + 2 + 1 units come before the
        // match and 2 are in it, which puts the caret at column 8.
        QTest::newRow("Hangul and emoji before the match")
            << s("한글😀 찾기") << 1 << 1 << s("찾기") << down << QStringList{s("[찾기] @1:8")};
        QTest::newRow("empty find text finds nothing")
            << s("ab") << 1 << 1 << QString() << down << QStringList{s("none @1:1")};
    }
    void findNext() {
        QFETCH(QString, textIn);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, what);
        QFETCH(int, options);
        QFETCH(QStringList, after);
        editor()->setText(textIn);
        caret(line, column);
        for (const QString& expected : after) {
            find(what.toUtf8().constData(), TFindDialog::Options(options));
            QCOMPARE(selection(), expected);
        }
    }

    void replaceButtons() {
        text("one two one two one");
        // Find Next only selects; the Replace that follows acts on that selection.
        replace(&TFindDialog::FindNextButton, "one", "1");
        QCOMPARE(selection(), s("[one] @1:4"));
        replace(&TFindDialog::ReplaceButton, "one", "1"); // the selected match
        QCOMPARE(editor()->text(), s("1 two one two one"));
        replace(&TFindDialog::ReplaceButton, "one", "1"); // nothing selected: the next one, unseen
        QCOMPARE(editor()->text(), s("1 two 1 two one"));

        text("one one one");
        // Replace All keeps to the selection if there is one, even when it is just the match found
        // a moment ago, so the other two stay.
        replace(&TFindDialog::FindNextButton, "one", "1");
        replace(&TFindDialog::ReplaceAllButton, "one", "1"); // a single match selected
        QCOMPARE(editor()->text(), s("1 one one"));

        text("one one\none one");
        // Column 5 is the start of the second "one", so the first lies before the range and stays.
        caret(1, 5);
        replace(&TFindDialog::ReplaceAllButton, "one", "하나"); // from the caret on
        QCOMPARE(editor()->text(), s("one 하나\n하나 하나"));
        editor()->undo(); // one undo step
        QCOMPARE(editor()->text(), s("one one\none one"));

        caret(2, 4);
        replace(&TFindDialog::ReplaceAllButton, "one", "1", {}); // backwards, to the start
        QCOMPARE(editor()->text(), s("1 1\n1 one"));

        text("a1 a1\na1 a1\na1");
        editor()->setSelection(0, 3, 1, 2); // over two lines
        replace(&TFindDialog::ReplaceAllButton, "a1", "Z");
        QCOMPARE(editor()->text(), s("a1 Z\nZ a1\na1"));
    }

    void regularExpressions() {
        text("Foo foo\nbar");
        regex("FOO"); // always without regard to case
        QCOMPARE(selection(), s("[Foo] @1:4"));
        // The pattern would match "foo\nbar" if the line break were part of the searched text. The
        // earlier selection is expected to stay, unlike after a failed plain search in findNext.
        regex("o\\nb"); // never across a line break
        QCOMPARE(selection(), s("[Foo] @1:4"));
        regex("f(o)+$");
        QCOMPARE(selection(), s("[foo] @1:8"));

        // Takes frDown away, so that the check below shows that reopening put it back.
        Peek(*window).RegExDialog()->SetOptions(TFindDialog::frHideMatchCase |
                                                TFindDialog::frHideWholeWord);
        Peek(*window).Action(s("menRegex"))->trigger(); // always reopens going down
        QVERIFY(Peek(*window).RegExDialog()->GetOptions() & TFindDialog::frDown);

        text("x한글y 😀z");
        regex("[가-힣]+y");
        QCOMPARE(selection(), s("[한글y] @1:5"));
        regex("z");
        QCOMPARE(selection(), s("[z] @1:9"));
    }

    void patternsThatMatchNothingOrTooMuch() {
        text("aaa\nbbb");
        SynEditRegexSearch engine;
        QString error;
        // The engine reports a bad pattern by returning false and filling in error; the dialog
        // must then show the same message in exactly one box.
        QVERIFY(!engine.Prepare(s("[unclosed"), false, false, &error));
        QVERIFY2(error.contains(s("missing terminating ]")), qPrintable(error));
        regex("[unclosed");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(s("missing terminating ]")));
        boxes.clear();
        // These can match without taking in a character. Such a match must not raise a message,
        // and the search must come to an end.
        for (const char* empty : {"^", "a*", "\\b"}) {
            caret(1, 1);
            regex(empty);
            QVERIFY(boxes.isEmpty());
        }
        // A run of a's can be split into a and aa in a vast number of ways, and the final "!"
        // makes each of them fail at $. The matcher must stop at a limit and say so in one box,
        // not hang or report no match.
        text(QByteArray(QByteArray(30000, 'a') + "!").constData());
        caret(1, 1);
        regex("^(a|aa)+$");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(s("gave up")));
    }

    void emptyMatchesAreReplacedOnce() {
        SynEditRegexSearch engine;
        QVERIFY(engine.Prepare(s("a*"), false, false, nullptr));
        // At 0 the "b" gives an empty match, at 1 "aa" is taken, at 3 the second "b" gives an
        // empty one, and so does the end of the text at 4. Each search position moves on after an
        // empty match, so none comes twice.
        const auto found = engine.Matches(s("baab"), 0, 4);
        QCOMPARE(int(found.size()), 4); // "", "aa", "", ""
        QCOMPARE(found[1].start, 1);
        QCOMPARE(found[1].length, 2);
        QCOMPARE(found[2].start, 3);
        QCOMPARE(found[3].start, 4);
    }

    // Patterns with groups give whole matches; one engine serves threads at once.
    void groupsAndThreads() {
        SynEditRegexSearch engine;
        QVERIFY(engine.Prepare(s("(a)(b)(c)?"), false, false, nullptr));
        // The result has one entry per match, not per group: "ab" at 1 without the optional third
        // group, and "abc" at 4 with it.
        const auto found = engine.Matches(s("xabzabc"), 0, 7);
        QCOMPARE(int(found.size()), 2);
        QCOMPARE(found[0].start, 1);
        QCOMPARE(found[0].length, 2);
        QCOMPARE(found[1].start, 4);
        QCOMPARE(found[1].length, 3);

        QVERIFY(engine.Prepare(s("[가-힣]+(\\d)"), false, false, nullptr));
        // Each repeat holds two matches, "한글1" and "글2", since "영어" has no digit after it; 200
        // repeats give the 400 checked below.
        const QString line = s("한글1 영어 글2 ").repeated(200);
        const auto all = engine.Matches(line, 0, line.size());
        // The pattern is prepared before the threads start, and they only call Matches. They count
        // agreeing results in an atomic, and the checks wait until all are joined: 4 threads times
        // 50 rounds make 200.
        std::vector<std::thread> workers;
        std::atomic<int> same{0};
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([&] {
                for (int k = 0; k < 50; ++k) {
                    const auto mine = engine.Matches(line, 0, line.size());
                    if (mine.size() == all.size() && mine.back().start == all.back().start)
                        ++same;
                }
            });
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(int(all.size()), 400);
        QCOMPARE(same.load(), 200);
    }

    void engineKeptPerEditor() {
        text("x");
        regex("x");
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(editor()->SearchEngine,
                 static_cast<TextSearchEngine*>(Peek(*window).SynEditRegexSearch_().get()));
        // A new tab starts with the engine last used, here the regular-expression one.
        Peek(*window).Action(s("menuNewFile"))->trigger();
        QCOMPARE(editor()->SearchEngine,
                 static_cast<TextSearchEngine*>(Peek(*window).SynEditRegexSearch_().get()));
        // What counts is that the click installs the plain engine in this tab, not whether "x" is
        // found.
        find("x");
        QCOMPARE(editor()->SearchEngine,
                 static_cast<TextSearchEngine*>(Peek(*window).SynEditSearch_().get()));
        // The first tab must still hold its own engine after the other one changed. This also
        // makes it the current editor for the next test.
        window->PageControl()->setCurrentIndex(0);
        QCOMPARE(editor()->SearchEngine,
                 static_cast<TextSearchEngine*>(Peek(*window).SynEditRegexSearch_().get()));
    }

    // A Replace All on a 5 MB text and its undo, by the keys bound to them: the text
    // comes back byte for byte, one step each way (and wrapping, deferred meanwhile,
    // stays on).
    void replaceAllUndoneOnALargeText() {
        QString text;
        // The single arg() fills both %1. Lines come to about 61 characters with one "니다" each, so
        // 2.5 million characters give roughly 41,000 replacements, just above the bound checked
        // below.
        for (int i = 0; text.size() < 2'500'000; ++i)
            text +=
                s("\\section{장 %1} 한글과 English가 섞인 문장입니다. The quick fox %1\n").arg(i);
        editor()->setText(text);
        editor()->setWrapMode(QsciScintilla::WrapWord);
        editor()->SetCaretY(1);
        editor()->SetCaretX(1);
        SynEditSearch engine;
        SearchOptions options;
        options.replace = options.replaceAll = true;
        const int replaced = EditorSearch(*editor(), engine, s("니다"), s("니당"), options);
        QVERIFY(replaced > 40000);
        const QString changed = editor()->text();
        // Sent as keys so that the bindings are tested too. One press each way must cover the
        // whole Replace All; the later undo() shows that redo left a step that can be undone
        // again.
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->text().toUtf8(), text.toUtf8());
        QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor()->text(), changed);
        editor()->undo();
        QCOMPARE(editor()->text(), text);
        QCOMPARE(editor()->wrapMode(), QsciScintilla::WrapWord);
        editor()->SetModified(false);
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
