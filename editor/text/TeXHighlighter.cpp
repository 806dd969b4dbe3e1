/*
 * Styles TeX text when Scintilla asks for it, then sets the fold levels of the same lines.
 * styleText widens the request back to the start of its first line, copies the bytes out, has
 * StyleTeX fill in one style byte for each text byte and hands them back together. setFoldLevels
 * walks the same copy line by line and stores its state with each line, so that a later request
 * can resume in the middle of the document.
 */
#include "TeXHighlighter.h"

#include "TeXFolding.h"
#include "TeXTokens.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QVarLengthArray>

#include <cstring>

TeXHighlighter::TeXHighlighter(QObject* parent) : QsciLexerCustom(parent) {}

QString TeXHighlighter::description(int style) const {
    // An empty description tells QScintilla that a style number is not in use.
    if (style < 0 || style >= TeXTokenCount)
        return {};
    return TeXTokenName(static_cast<TeXToken>(style));
}

QColor TeXHighlighter::defaultColor(int style) const {
    switch (static_cast<TeXToken>(style)) {
    case TeXToken::Comment:
        return QColor(0x00, 0x80, 0x00);
    case TeXToken::ControlSequence:
        return QColor(0x00, 0x00, 0xC0);
    case TeXToken::Brace:
        return QColor(0x80, 0x00, 0x00);
    case TeXToken::Bracket:
        return QColor(0x80, 0x40, 0x00);
    case TeXToken::MathMode:
        return QColor(0xA0, 0x00, 0xA0);
    case TeXToken::Symbol:
        return QColor(0x80, 0x00, 0x80);
    case TeXToken::Key:
        return QColor(0x00, 0x60, 0x60);
    default:
        return QColor(Qt::black);
    }
}

void TeXHighlighter::styleText(int start, int end) {
    QsciScintilla* sci = editor();
    if (!sci || end <= start)
        return;
    // From the start of the line, since a comment's "%" may lie before start; never
    // past the text's end, which Scintilla does not survive.
    const long length = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long line = sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    const long from = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long to = qMin<long>(end, length);
    if (to <= from)
        return;
    // One byte more than the range, because SCI_GETTEXTRANGE puts a zero byte after the text.
    QByteArray text(to - from + 1, '\0');
    sci->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, text.data());
    QByteArray styles(to - from, '\0');
    StyleTeX(text.constData(), std::size_t(to - from),
             reinterpret_cast<std::uint8_t*>(styles.data()));
    startStyling(from);
    sci->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, styles.size(), styles.constData());
    setFoldLevels(sci, line, text.constData(), std::size_t(to - from));
}

void TeXHighlighter::setFoldLevels(QsciScintilla* sci, long line, const char* text,
                                   std::size_t length) {
    TeXFolding::State state;
    if (line > 0)
        state = TeXFolding::State::Unpack(
            int(sci->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line - 1)));
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        std::size_t size = std::size_t(lineEnd - p);
        // The carriage return of a "\r\n" break is kept from Read, so "abc\r\n" is read as three
        // characters.
        if (size > 0 && p[size - 1] == '\r')
            --size;
        const TeXFolding::Line read = TeXFolding::Read(p, size, state);
        // Whether the line above heads a block shows only once this line is read, so its header
        // flag is set afterwards. It is cleared as well, since an edit may have ended a run that
        // an earlier pass marked.
        if (state.comment && !state.commentBody) {
            // The first comment line of a run opens a block when this one continues it.
            const long before = sci->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line - 1);
            const long want = read.opensBlockBefore
                                  ? before | QsciScintillaBase::SC_FOLDLEVELHEADERFLAG
                                  : before & ~long(QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
            if (want != before)
                sci->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line - 1, want);
        }
        int level = QsciScintillaBase::SC_FOLDLEVELBASE + read.level;
        if (read.header)
            level |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        sci->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line, level);
        sci->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, read.after.Pack());
        state = read.after;
        p = lineEnd + 1;
        ++line;
    }
}
