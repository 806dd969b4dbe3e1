/*
 * Counts the words of a TeX source in two steps: Prose reduces the source to plain text, and Count
 * splits that text at white space and counts each unit as Korean or as other words. Prose goes
 * through the source once, dropping comments, math, command names and key arguments, and mostly
 * leaves a blank in their place so that the words on either side stay apart. Its only state
 * between steps is the position and mathEnd, which is non-empty exactly while math is being
 * skipped.
 */
#include "WordCount.h"

#include "KeyCommands.h"

#include <QRegularExpression>
#include <QStringList>

namespace WordCount {
namespace {

// Precomposed syllables only. Single jamo are outside this range, so a unit made of them alone is
// counted under words.
bool isHangulSyllable(QChar c) {
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
}

bool isMathEnvironment(const QString& name) {
    static const QStringList names = {
        QStringLiteral("equation"),    QStringLiteral("align"),    QStringLiteral("gather"),
        QStringLiteral("multline"),    QStringLiteral("eqnarray"), QStringLiteral("math"),
        QStringLiteral("displaymath"), QStringLiteral("flalign"),  QStringLiteral("alignat")};
    // One trailing star is ignored, so "align*" is looked up as "align".
    QString bare = name;
    if (bare.endsWith(u'*'))
        bare.chop(1);
    return names.contains(bare);
}

// The end of a braced group starting at open (which holds '{'), or the text's end.
qsizetype groupEnd(const QString& text, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        // Skips the escaped character, so "\}" does not close the group: for "{a\}b}" the result
        // is 6, just after the last brace.
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (text[i] == u'{')
            ++depth;
        else if (text[i] == u'}' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

} // namespace

QString Prose(const QString& tex) {
    QString out;
    // Each step writes at most one character for the one or more it consumes, so out never
    // outgrows this.
    out.reserve(tex.size());
    qsizetype i = 0;
    const qsizetype n = tex.size();
    QString mathEnd; // the text that ends the math being skipped
    while (i < n) {
        const QChar c = tex[i];
        if (!mathEnd.isEmpty()) {
            // Tested before the backslash rule below, since "\)", "\]" and "\end{...}" begin with
            // a backslash themselves and would be stepped over as a pair. That rule in turn keeps
            // "\$" from ending "$" math. Math left open drops the rest of the text.
            if (tex.mid(i, mathEnd.size()) == mathEnd) {
                i += mathEnd.size();
                mathEnd.clear();
                out += u' ';
            } else {
                i += (c == u'\\' && i + 1 < n) ? 2 : 1;
            }
            continue;
        }
        if (c == u'%') {
            // The line break stays and is copied by the next pass, which keeps the words of the
            // two lines apart.
            while (i < n && tex[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'$') {
            mathEnd =
                (i + 1 < n && tex[i + 1] == u'$') ? QStringLiteral("$$") : QStringLiteral("$");
            i += mathEnd.size();
            continue;
        }
        if (c != u'\\') {
            // Braces and ties separate words here: "a{b}c" becomes "a b c".
            out += (c == u'{' || c == u'}' || c == u'~') ? QChar(u' ') : c;
            ++i;
            continue;
        }
        // A command.
        if (i + 1 >= n)
            break;
        const QChar next = tex[i + 1];
        if (next == u'(' || next == u'[') {
            mathEnd = next == u'(' ? QStringLiteral("\\)") : QStringLiteral("\\]");
            i += 2;
            continue;
        }
        if (!next.isLetter()) {
            // \% \& \\ and the like: no word of their own.
            out += u' ';
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        // isLetter above also accepts Hangul, but a name holds only ASCII letters. For a backslash
        // before Hangul the name is empty and only the backslash is consumed.
        while (end < n && tex[end].isLetter() && tex[end].unicode() < 0x80)
            ++end;
        const QByteArray name = tex.mid(i + 1, end - i - 1).toLatin1();
        i = end;
        out += u' ';
        const KeyCommands::Command* command =
            KeyCommands::Find(name.constData(), size_t(name.size()));
        // Only the name is dropped; what stands in the braces of such a command is read on as
        // prose.
        if (!command)
            continue;
        // Its key argument goes, after a star and optional arguments.
        qsizetype at = i;
        if (at < n && tex[at] == u'*')
            ++at;
        while (at < n && (tex[at] == u' ' || tex[at] == u'\t'))
            ++at;
        while (at < n && tex[at] == u'[') {
            const qsizetype close = tex.indexOf(u']', at);
            // An unclosed "[" moves at to the end, so the test below gives up and i stays just
            // after the command name.
            at = close < 0 ? n : close + 1;
        }
        if (at >= n || tex[at] != u'{')
            continue;
        const qsizetype close = groupEnd(tex, at);
        // The name test keeps an "\end" from starting a skip. For "{align}" at index 0, close is 7
        // and mid(1, 5) gives "align". A star stays in mathEnd, so "align*" ends only at
        // "\end{align*}".
        if (command->argument == KeyCommands::Argument::Environment && name == "begin") {
            const QString environment = tex.mid(at + 1, close - at - 2);
            if (isMathEnvironment(environment))
                mathEnd = QStringLiteral("\\end{") + environment + u'}';
        }
        i = close;
    }
    return out;
}

Counts Count(const QString& tex) {
    Counts counts;
    const QString prose = Prose(tex);
    for (const QString& unit :
         prose.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        int syllables = 0;
        for (const QChar c : unit)
            if (isHangulSyllable(c))
                ++syllables;
        // One syllable makes the whole unit an eojeol, and Latin letters in it add no word: "TeX은"
        // gives one eojeol, one syllable and no words.
        if (syllables > 0) {
            ++counts.eojeol;
            counts.syllables += syllables;
            continue;
        }
        bool inRun = false;
        for (qsizetype k = 0; k < unit.size(); ++k) {
            const QChar c = unit[k];
            // An apostrophe or hyphen continues a word only between letters or digits: "don't" and
            // "well-known" are one word each, "a--b" is two, and "--" alone is none.
            const bool part =
                c.isLetterOrNumber() || (inRun && (c == u'\'' || c == u'-' || c == u'\u2019') &&
                                         k + 1 < unit.size() && unit[k + 1].isLetterOrNumber());
            if (part && !inRun)
                ++counts.words;
            inRun = part;
        }
    }
    return counts;
}

} // namespace WordCount
