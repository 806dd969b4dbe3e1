// Word rules and the Hunspell dictionaries Debian ships, on both systems (on Windows
// through the Hunspell built from Debian's sources).
#include "CharClasses.h"
#include "HunspellDictionary.h"
#include "TestSupport.h"
#include "WordRules.h"

#include <QFileInfo>
#include <QTest>

// Qt Test runs each private slot as a test, and calls a slot with a partner ending in _data once
// for each row the partner adds. The column names and types in the two must agree, or QFETCH stops
// the test at run time.
class TestWords : public QObject {
    Q_OBJECT

private slots:
    // The two predicates are not opposites: Hangul and é are neither identifier characters nor
    // word breaks, which lets one word rule stop at them and another run on.
    void characterClasses() {
        for (QChar c : s("09AZaz_"))
            QVERIFY(IsIdentChar(c) && !IsWordBreakChar(c));
        for (QChar c : s(" \t!/:@[^`{~§°´"))
            QVERIFY(!IsIdentChar(c) && IsWordBreakChar(c));
        for (QChar c : s("한é\\"))
            QCOMPARE(IsIdentChar(c), false);
        QVERIFY(IsWordBreakChar(u'\\'));
        QVERIFY(!IsWordBreakChar(u'한') && !IsWordBreakChar(QChar(0xE9)) &&
                !IsWordBreakChar(QChar(0x7F)));
    }

    // Each row puts one caret through three rules. The caret is an offset into the line: in "abc한글
    // x", 1 is the b and 4 is 글.
    void wordRules_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("korean");
        QTest::addColumn<QString>("selected");
        QTest::newRow("ASCII joined to Hangul, caret on ASCII")
            << s("abc한글 x") << 1 << s("abc") << s("abc한글") << s("abc한글");
        // The English rule finds nothing here, although ASCII letters stand in the same run.
        QTest::newRow("caret on the Hangul")
            << s("abc한글 x") << 4 << QString() << s("abc한글") << s("abc한글");
        // Offset 4 is the blank itself. Only the selecting rule reaches back to the word that ends
        // there.
        QTest::newRow("after a word, on a blank")
            << s("word next") << 4 << QString() << QString() << s("word");
        // The caret equals the line's length here, so the rules must accept a place past the last
        // character.
        QTest::newRow("at the line's end") << s("word") << 4 << QString() << QString() << s("word");
        QTest::newRow("digits and underscore")
            << s("a_1b2,") << 2 << s("a_1b2") << s("a_1b2") << s("a_1b2");
        QTest::newRow("backslash breaks")
            << s("\\section") << 3 << s("section") << s("section") << s("section");
        QTest::newRow("apostrophe breaks") << s("don't") << 1 << s("don") << s("don") << s("don");
    }
    void wordRules() {
        QFETCH(QString, line);
        QFETCH(int, caret);
        QFETCH(QString, english);
        QFETCH(QString, korean);
        QFETCH(QString, selected);
        // A null QString in the table equals an empty result, since QString comparison does not
        // tell the two apart.
        QCOMPARE(WordText(line, WordAtCaret(line, caret)), english);
        QCOMPARE(WordText(line, WordAtCaretKo(line, caret)), korean);
        QCOMPARE(WordText(line, SelectWordAtCaret(line, caret)), selected);
    }

    // The dictionaries read from their folder: a word is known, a misspelling is not
    // and gets the word among its suggestions, in English and in Korean.
    void dictionaries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("misspelt");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("en_US") << s("en_US") << s("hello") << s("helo") << s("hello");
        QTest::newRow("ko") << s("ko") << s("한국어") << s("한국오") << s("한국어");
    }
    void dictionaries() {
        QFETCH(QString, name);
        QFETCH(QString, known);
        QFETCH(QString, misspelt);
        QFETCH(QString, suggested);
        const QString folder = s("/usr/share/hunspell/");
        // The skip ends this row only; the other language is still tested.
        if (!QFileInfo::exists(folder + name + s(".dic")))
            QSKIP("the dictionary is not installed");
        const HunspellDictionary dictionary(folder + name + s(".aff"), folder + name + s(".dic"));
        QVERIFY(dictionary.IsOpen());
        QVERIFY(dictionary.Spell(known));
        QVERIFY(!dictionary.Spell(misspelt));
        QStringList suggestions;
        QVERIFY(dictionary.Suggest(misspelt, suggestions) > 0);
        QVERIFY2(suggestions.contains(suggested), qPrintable(suggestions.join(u' ')));
    }
};

// The class is declared in a source file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"
