// The spellers with the real Hunspell dictionaries, in the real window.
#include "CommonDialogs.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TSynSpellCheck.h"
#include "TestSupport.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows of pure-red pixels in each column of the editor's viewport.
QMap<int, QList<int>> redPixels(TSynEdit* editor) {
    // repaint() draws at once rather than queueing, so a change made just before the call is in
    // the picture. Only exact (255, 0, 0) counts: a blended edge pixel would be passed over.
    editor->viewport()->repaint();
    const QImage image = editor->viewport()->grab().toImage();
    QMap<int, QList<int>> columns;
    // Rows form the outer loop, so each column's list comes out sorted from top to bottom, and
    // first() is the highest red pixel of that column. Columns without red get no entry in the
    // map, which is how callers see a gap.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                columns[x].append(y);
    return columns;
}

} // namespace

// Each test runs against a fresh window: init() opens one, the test switches spellers on through
// the menu handler, sets a text and then looks either at the suggestions in the popup menu or at
// the red pixels of the drawn underline. Dictionaries load apart from the switching on, so the
// tests call WaitForDictionary() before they look. cleanup() closes the window and deletes the
// settings, so a speller left on in one test is not on in the next.
class TestSpell : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Declared before window, because the window is built on *life: members are destroyed in
    // reverse order, so the window goes first. Code that resets them by hand has to keep that
    // order.
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;

    TSynEdit* editor() const { return window->CurrentEditor(); }
    // Flips the mark rather than setting it, so a second call for the same item would switch the
    // speller off again. setChecked() does not emit triggered(), hence the handler is called by
    // hand.
    void switchOn(const char* item) {
        QAction* action = Peek(*window).Action(s(item));
        action->setChecked(!action->isChecked()); // the check mark flips before the handler
        Peek(*window).MenuSpeller(action);
    }
    QStringList menuAt(int line, int column) {
        editor()->SetCaretY(line);
        editor()->SetCaretX(column);
        Peek(*window).PopupMenuOnEditPopup();
        QStringList items;
        for (QAction* a : Peek(*window).PopupMenuOnEdit()->actions())
            items << a->text();
        return items;
    }
    // Also called in the middle of a test to play a second start of the program. The old window
    // must be reset before that, since assigning life destroys the object the old window was built
    // on.
    void openWindow() {
        life = std::make_unique<ProcessLife>(s("/opt/viewer/TextViewer"));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        window->resize(900, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        // With no answerer a box or a save question could wait for a user who is not there. Boxes
        // are swallowed, and changed texts are discarded when a window closes.
        MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
        CommonDialogs::Answerers answerers;
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
    }
    void init() { openWindow(); }
    void cleanup() {
        window.reset();
        life.reset();
        QDir(tmp.filePath(s("config"))).removeRecursively();
    }

    void suggestionsFixWordsInOneUndo() {
        switchOn("MenuSpellerenUS");
        switchOn("MenuSpellerkoKR");
        Peek(*window).SpellerenUS()->WaitForDictionary();
        Peek(*window).SpellerkoKR()->WaitForDictionary();
        QVERIFY(Peek(*window).SpellerenUS()->OpenDictionary() &&
                Peek(*window).SpellerkoKR()->OpenDictionary());
        editor()->setText(s("I say helo to 한국오 today\nhelo한글"));

        QCOMPARE(menuAt(1, 11), QStringList()); // after "helo", on the blank
        const QStringList english = menuAt(1, 8);
        QVERIFY(english.size() > 1);
        QStringList direct;
        const int n = Peek(*window).SpellerenUS()->CollectSuggestions(s("helo"), direct);
        QCOMPARE(n, int(direct.size()));
        QCOMPARE(english, direct); // every suggestion, in Hunspell's order
        QVERIFY(english.contains(s("hello")));
        QVERIFY(menuAt(1, 16).contains(s("한국어")));

        // ASCII joined to Hangul: English about the letters, Korean about the run.
        QStringList en, ko;
        Peek(*window).SpellerenUS()->CollectSuggestions(s("helo"), en);
        QCOMPARE(menuAt(2, 2), en);
        Peek(*window).SpellerkoKR()->CollectSuggestions(s("helo한글"), ko);
        QCOMPARE(menuAt(2, 6), ko);

        menuAt(1, 8);
        QAction* hello = nullptr;
        for (QAction* a : Peek(*window).PopupMenuOnEdit()->actions())
            if (a->text() == u"hello")
                hello = a;
        QVERIFY(hello);
        hello->trigger();
        QCOMPARE(editor()->text(0), s("I say hello to 한국오 today\n"));
        // "hello" starts at column 7 and has five letters, so the caret stands behind it at 7 + 5
        // = 12.
        QCOMPARE(editor()->CaretX(), 12);
        // One undo must bring the old word back whole; were the removal and the insertion two
        // steps, the text would stop half way.
        editor()->undo();
        QCOMPARE(editor()->text(0), s("I say helo to 한국오 today\n"));

        // Only the first ampersand is taken out of the item's text: "w&or&d" goes into the
        // document as "wor&d". The undo above restored "helo", so column 8 is inside that word
        // again.
        QAction amp(s("w&or&d"));
        editor()->SetCaretX(8);
        Peek(*window).SuggestionItemClick(&amp);
        QCOMPARE(editor()->text(0), s("I say wor&d to 한국오 today\n"));
    }

    void koreanAloneLeavesAsciiWordsAlone() {
        switchOn("MenuSpellerkoKR");
        Peek(*window).SpellerkoKR()->WaitForDictionary();
        editor()->setText(s("helo 한국오"));
        QCOMPARE(menuAt(1, 2), QStringList());
        QVERIFY(!menuAt(1, 7).isEmpty());
    }

    void wavesPixelByPixel() {
        switchOn("MenuSpellerenUS");
        Peek(*window).SpellerenUS()->WaitForDictionary();
        editor()->setText(s("xqzt"));
        QMap<int, QList<int>> red = redPixels(editor());
        QVERIFY(!red.isEmpty());
        const int x0 = red.firstKey();
        const int top = *std::min_element(red[x0].begin(), red[x0].end());
        // Offsets from the top line, repeating every four columns. Column x0 + 5 has phase 5 % 4 =
        // 1, so its single red pixel lies at top + 1. This holds only if the first red column is
        // at phase 0.
        const int microsoft[4] = {0, 1, 2, 1};
        for (auto it = red.begin(); it != red.end(); ++it) {
            QCOMPARE(it.value().size(), 1);
            QCOMPARE(it.value().first(), top + microsoft[(it.key() - x0) % 4]);
        }
        // The top line lies 3 pixels above the row's bottom.
        const long rowHeight = editor()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L);
        // Offsets 0 to 2 then fill the last three pixel rows of the line: with a row height of 20
        // they are rows 17, 18 and 19.
        QCOMPARE(top, int(rowHeight) - 3);
        const int gutter = editor()->marginWidth(0);
        QVERIFY(x0 >= gutter);

        // Switched off: the underline stays until the editor repaints, suggestions stop.
        QAction* item = Peek(*window).Action(s("MenuSpellerenUS"));
        item->setChecked(false);
        Peek(*window).MenuSpeller(item);
        QCOMPARE(menuAt(1, 2), QStringList());
        QVERIFY(!editor()->viewport()->grab().toImage().isNull());
        // redPixels() repaints before it looks, and that repaint is what removes the old
        // underline.
        QVERIFY(redPixels(editor()).isEmpty());

        switchOn("MenuSpellerkoKR");
        Peek(*window).SpellerkoKR()->WaitForDictionary();
        editor()->setText(s("한국오"));
        red = redPixels(editor());
        QVERIFY(!red.isEmpty());
        const int k0 = red.firstKey();
        // The Korean wave falls from offset 2 to 0 and then leaves a column blank, which -1 stands
        // for. The first red column has offset 2, so the top line is its row minus 2.
        const int corel[4] = {2, 1, 0, -1};
        const int ktop = red[k0].first() - 2;
        const int last = red.lastKey();
        // Walks every column, not just the red ones in the map, because the blank fourth column
        // must be checked as well.
        for (int x = k0; x <= last; ++x) {
            const int offset = corel[(x - k0) % 4];
            if (offset < 0)
                QVERIFY(!red.contains(x));
            else
                QCOMPARE(red.value(x), QList<int>{ktop + offset});
        }
    }

    void commandsAndMathAreNotChecked() {
        switchOn("MenuSpellerenUS");
        Peek(*window).SpellerenUS()->WaitForDictionary();
        editor()->setText(s("\\qxzv $qxzv$ {$a^qxzv$}"));
        QVERIFY(redPixels(editor()).isEmpty());
        // The same letters in a comment are underlined. This shows that the empty result above
        // comes from the command and the math, not from a word the speller accepts.
        editor()->setText(s("% qxzv"));
        QVERIFY(!redPixels(editor()).isEmpty());
    }

    // Keys and names in the arguments of referencing commands are no words; text in
    // braces is.
    void keysAreNotWords() {
        switchOn("MenuSpellerenUS");
        Peek(*window).SpellerenUS()->WaitForDictionary();
        editor()->setText(s("\\label{euler} \\usepackage[qxzvopt]{kotex} \\ref{fig:qxzv}"));
        QVERIFY(redPixels(editor()).isEmpty());
        // Every command whose keys completion offers: \cref, \parencite, ...
        editor()->setText(s("\\cref{sec:qxzv,eq:zvq} \\parencite[p.~3]{qxzvkey} "
                            "\\addbibresource{qxzvrefs.bib}"));
        QVERIFY(redPixels(editor()).isEmpty());
        editor()->setText(s("\\label{euler} \\usepackage{kotex} \\section{Teh}"));
        const auto red = redPixels(editor());
        QVERIFY(!red.isEmpty());
        // Only the last word is underlined: every red column lies right of "\section{".
        const int sectionStart = editor()->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0,
                                                         editor()->text().indexOf(s("Teh")));
        for (auto it = red.cbegin(); it != red.cend(); ++it)
            QVERIFY(it.key() >= sectionStart - 1);
    }

    void spellersFollowTheActiveTab() {
        switchOn("MenuSpellerenUS");
        Peek(*window).SpellerenUS()->WaitForDictionary();
        QTRY_VERIFY(Peek(*window).StatusPanel(3)->text().contains(s("en_US:idle, AutoSpellCheck")));
        Peek(*window).Action(s("menuNewFile"))->trigger();
        // The cast turns the editor into its SpellEditor base, so that QCOMPARE gets two pointers
        // of one type.
        QCOMPARE(Peek(*window).SpellerenUS()->Editor(), static_cast<SpellEditor*>(editor()));
        editor()->setText(s("helo"));
        QVERIFY(!redPixels(editor()).isEmpty());
        QVERIFY(!menuAt(1, 1).isEmpty());

        // Closing that tab leaves the speller on no editor until the next tab change.
        editor()->SetModified(false);
        window->CloseCurrentTab();
        QVERIFY(!Peek(*window).SpellerenUS()->Editor());
        // editor() is now the tab that was left over. The speller is still switched on but has no
        // editor, so the same misspelt word gets neither suggestions nor an underline.
        editor()->setText(s("helo"));
        QCOMPARE(menuAt(1, 1), QStringList());
        QVERIFY(redPixels(editor()).isEmpty());
    }

    // A speller switched on in the menu is on again at the next start; off stays off.
    void spellersComeBackAtTheNextStart() {
        Peek(*window).Action(s("MenuSpellerenUS"))->trigger();
        QVERIFY(Peek(*window).SpellerenUS());
        window.reset();
        openWindow();
        QVERIFY(Peek(*window).Action(s("MenuSpellerenUS"))->isChecked());
        // The speller may come up only once the event loop runs, so its presence is waited for.
        // For the same reason events are processed further down before its absence is checked.
        QTRY_VERIFY(Peek(*window).SpellerenUS());
        Peek(*window).SpellerenUS()->WaitForDictionary();
        editor()->setText(s("wrods"));
        QTRY_VERIFY(!redPixels(editor()).isEmpty());
        QVERIFY(!Peek(*window).SpellerkoKR());
        Peek(*window).Action(s("MenuSpellerenUS"))->trigger();
        window.reset();
        openWindow();
        QVERIFY(!Peek(*window).Action(s("MenuSpellerenUS"))->isChecked());
        QApplication::processEvents();
        QVERIFY(!Peek(*window).SpellerenUS());
    }

    void missingDictionaryFiles() {
        const QString folder = tmp.filePath(s("dict"));
        QDir().mkpath(folder);
        QFile::copy(s("/usr/share/hunspell/ko.dic"), folder + s("/ko.dic")); // no ko.aff, no en_US
        // The settings are written while the window from init() is open, and that window is then
        // replaced, so that the new one starts with this dictionary folder.
        QDir().mkpath(tmp.filePath(s("config/Ravolt")));
        QFile ini(tmp.filePath(s("config/Ravolt/Ravolt.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Ravolt]\nEditorDictionaryPath=" + QFile::encodeName(folder) + "\n");
        ini.close();
        window.reset();
        openWindow();
        // The .dic file alone is enough to enable the Korean item. The speller is then created,
        // but without ko.aff its dictionary does not open, and it stays silent in the status panel
        // and in the menu.
        QVERIFY(Peek(*window).Action(s("MenuSpellerkoKR"))->isEnabled());
        QVERIFY(!Peek(*window).Action(s("MenuSpellerenUS"))->isEnabled());
        switchOn("MenuSpellerkoKR");
        QVERIFY(Peek(*window).SpellerkoKR());
        Peek(*window).SpellerkoKR()->WaitForDictionary();
        QVERIFY(!Peek(*window).SpellerkoKR()->OpenDictionary());
        QTest::qWait(150);
        QCOMPARE(Peek(*window).StatusPanel(3)->text(), QString());
        editor()->setText(s("한국오"));
        QCOMPARE(menuAt(1, 1), QStringList());
    }
};

QTEST_MAIN(TestSpell)
#include "tst_spell.moc"
