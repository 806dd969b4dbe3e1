#include "TSynEdit.h"

#include "LineComments.h"

#include "BracketPairs.h"
#include "IdleHold.h"

#include "TeXHighlighter.h"
#include "TeXTokens.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int TabWidth = 8;

// UTF-8 to text keeping a leading U+FEFF (QString::fromUtf8 drops it, which would
// shift every column of a line that starts with one).
QString decodeKeepingFeff(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString lineWithoutBreak(const QsciScintilla& editor, int line) {
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    if (start < 0 || end <= start)
        return {};
    QByteArray bytes(end - start + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    return decodeKeepingFeff(bytes);
}

int utf8Length(const QString& text) {
    return int(text.toUtf8().size());
}

// QScintilla's accessible text interface counts the characters from the start of
// the text on every repaint after an edit (about 30 ms a keystroke at the end of a
// 5 MB text). Editors get a plain editable-text accessible instead. Installed after
// QScintilla's own factory, so that it is asked first.
QAccessibleInterface* plainEditorAccessible(const QString&, QObject* object) {
    if (object && object->inherits("QsciScintillaBase"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

} // namespace

TSynEdit::TSynEdit(QWidget* parent)
    : QsciScintilla(parent), highlighter_(new TeXHighlighter(this)) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(plainEditorAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setUtf8(true);
    setEolMode(EolUnix);
    // Only the notices sent before an insertion or a deletion (typed, pasted, replaced,
    // undone or redone): the document's change signal. The notices after one would
    // reach QScintilla's accessibility hook, which counts the characters from the
    // start of the text each time (30 ms a key at the end of a 20 MB text).
    SendScintilla(SCI_SETMODEVENTMASK, ulong(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
    setLexer(highlighter_);

    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabWidth(TabWidth);
    setTabIndents(true);
    setBackspaceUnindents(true);
    setWrapMode(WrapWord);
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE);
    // Home goes to the first non-blank, then to the line's start.
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME, SCI_VCHOMEWRAP);
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME + (SCMOD_SHIFT << 16), SCI_VCHOMEWRAPEXTEND);

    // The fold margin beside the line numbers.
    setFolding(BoxedTreeFoldStyle, 2);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { updateGutterWidth(); });

    // The window gives each editor its font (the configured one, or the first tab's).
    pairs_ = std::make_unique<BracketPairs>(*this);
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool m) {
        if (!m)
            forcedModified_ = false;
    });
}

TSynEdit::~TSynEdit() = default;

void TSynEdit::MakeFirstEditor() {
    wantTabs_ = true;
    chord_ = true;
    SendScintilla(SCI_CLEARCMDKEY, SCK_BACK + (SCMOD_ALT << 16));
}

void TSynEdit::CopySettingsFrom(const TSynEdit& other) {
    SetEditorFont(other.font_);
    SearchEngine = other.SearchEngine;
}

void TSynEdit::SetEditorFont(const QFont& font) {
    font_ = font;
    highlighter_->setFont(font, -1);
    setFont(font);
    QFont gutter = font;
    gutter.setPointSizeF(qMax(1.0, font.pointSizeF() - 2));
    setMarginsFont(gutter);
    gutterDigits_ = 0;
    updateGutterWidth();
}

void TSynEdit::updateGutterWidth() {
    const int digits = int(QString::number(qMax(1, lines())).size());
    if (digits == gutterDigits_)
        return;
    gutterDigits_ = digits;
    setMarginWidth(0, QString(qMax(2, digits) + 1, u'9'));
}

QString TSynEdit::LineText(int line) const {
    return lineWithoutBreak(*this, line);
}

TSynEdit::CharPos TSynEdit::CharPosAt(long bytePosition) const {
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, bytePosition));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, long(line));
    const QByteArray bytes = LineText(line).toUtf8();
    return {line, decodeKeepingFeff(bytes.left(bytePosition - lineStart)).size()};
}

long TSynEdit::BytePosOf(CharPos pos) const {
    return SendScintilla(SCI_POSITIONFROMLINE, long(pos.line)) +
           long(QStringView(LineText(pos.line)).left(pos.column).toUtf8().size());
}

TSynEdit::CharPos TSynEdit::SelectionStart() const {
    return CharPosAt(SendScintilla(SCI_GETSELECTIONSTART));
}

TSynEdit::CharPos TSynEdit::SelectionEnd() const {
    return CharPosAt(SendScintilla(SCI_GETSELECTIONEND));
}

bool TSynEdit::HasSelection() const {
    return SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND);
}

void TSynEdit::SelectChars(CharPos anchor, CharPos caret) {
    SendScintilla(SCI_SETSEL, BytePosOf(anchor), BytePosOf(caret));
}

int TSynEdit::CaretX() const {
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    const long virtualSpace = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main);
    return int(CharPosAt(SendScintilla(SCI_GETCURRENTPOS)).column + virtualSpace) + 1;
}

int TSynEdit::CaretY() const {
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS))) + 1;
}

int TSynEdit::LineCount() const {
    return lines();
}

void TSynEdit::moveCaret(int line, int column) {
    line = std::clamp(line, 1, std::max(1, lines()));
    column = std::max(column, 1);
    const QString text = lineWithoutBreak(*this, line - 1);
    const int chars = std::min(column - 1, int(text.size()));
    const long position =
        SendScintilla(SCI_POSITIONFROMLINE, line - 1) + utf8Length(text.left(chars));
    SendScintilla(SCI_SETSELECTION, position, position);
    const long virtualSpace = column - 1 - chars;
    SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, virtualSpace);
    SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, virtualSpace);
    SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::SetCaretX(int column) {
    moveCaret(CaretY(), column);
}

void TSynEdit::SetCaretY(int line) {
    moveCaret(line, CaretX());
}

void TSynEdit::YieldKeys(const QList<QKeySequence>& keys) {
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty())
            continue;
        const int key = sequence[0].toCombined();
        while (QsciCommand* command = standardCommands()->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }
}

void TSynEdit::GoToLine(int line, int column) {
    SetCaretX(column > 0 ? column : 1);
    SetCaretY(line);
    ensureLineVisible(line - 1);
}

void TSynEdit::LoadText(const QString& text) {
    const bool wasModified = Modified();
    // Wrapping while the text is set would wrap every line at once; with wrapping
    // switched on afterwards, lines not shown are wrapped when they come into view.
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    // Scintilla would size its buffers to the text with a gap of a few bytes, and the
    // eighth key typed would have it copy the whole text and its styles into larger
    // ones (60 ms at 20 MB). They are made large enough first, while still empty, with
    // the room Scintilla itself would add then (a sixth).
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_ALLOCATE, ulong(bytes.size() + bytes.size() / 6 + 4096));
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_SETTEXT, std::uintptr_t{0}, bytes.constData());
    setReadOnly(readOnly);
    // The gaps of the text and of its styles are at the end: the first key at the
    // caret (1:1) would move the whole text and its styles. They move now, with the
    // load, by an edit that leaves no trace.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_INSERTTEXT, std::uintptr_t{0}, " ");
    SendScintilla(SCI_DELETERANGE, 0UL, 1L);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    // Scintilla builds its per-line display data (heights, visibility, folds) for the
    // whole text when a line first wraps or folds: 26 ms at 400,000 lines, in the
    // first paint or the first idle slice, where a key typed as the window shows waits
    // for it. A text long enough for that to be felt has it built now, with the load.
    if (lines() > LineDataBuiltWithLoad) {
        SendScintilla(SCI_SETFOLDEXPANDED, 0UL, 0L);
        SendScintilla(SCI_SETFOLDEXPANDED, 0UL, 1L);
    }
    // The first keys after a load are answered before the wrapping of the rest starts.
    IdleHold::Hold();
    setWrapMode(wrap);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    forcedModified_ = wasModified;
    SendScintilla(SCI_GOTOPOS, 0UL);
    updateGutterWidth();
}

void TSynEdit::ClearAll() {
    clear();
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

bool TSynEdit::Modified() const {
    return forcedModified_ || isModified();
}

void TSynEdit::SetModified(bool modified) {
    forcedModified_ = modified;
    if (!modified)
        setModified(false);
}

QString TSynEdit::TokenKindAt(int position) {
    // Styles what is not styled yet; restyling from 0 would cost the whole text.
    const long styled = SendScintilla(SCI_GETENDSTYLED);
    if (position >= styled)
        SendScintilla(SCI_COLOURISE, styled, long(position) + 1);
    const int style = int(SendScintilla(SCI_GETSTYLEAT, long(position)));
    return TeXTokenName(static_cast<TeXToken>(std::clamp(style, 0, TeXTokenCount - 1)));
}

bool TSynEdit::focusNextPrevChild(bool next) {
    // Scintilla keeps Tab for itself; a tab that does not want it passes it on.
    if (!wantTabs_)
        return QWidget::focusNextPrevChild(next);
    return QsciScintilla::focusNextPrevChild(next);
}

void TSynEdit::enhancedEnd(bool extend) {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QString text = lineWithoutBreak(*this, line);
    int last = int(text.size());
    while (last > 0 && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long atLast = lineStart + utf8Length(text.left(last));
    const long atEnd = lineStart + utf8Length(text);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long target = caret == atLast ? atEnd : atLast;
    if (extend)
        SendScintilla(SCI_SETSELECTION, target, SendScintilla(SCI_GETANCHOR));
    else
        SendScintilla(SCI_SETSELECTION, target, target);
    SendScintilla(SCI_SCROLLCARET);
}

bool TSynEdit::smartTab() {
    const int line = CaretY() - 1;
    const int column = CaretX() - 1;
    int above = line - 1;
    while (above >= 0 && lineWithoutBreak(*this, above).trimmed().isEmpty())
        --above;
    int target = -1;
    if (above >= 0) {
        const QString text = lineWithoutBreak(*this, above);
        int k = column;
        while (k < text.size() && text[k] != u' ' && text[k] != u'\t')
            ++k;
        while (k < text.size() && (text[k] == u' ' || text[k] == u'\t'))
            ++k;
        if (k < text.size() && k > column)
            target = k;
    }
    if (target < 0)
        target = (column / TabWidth + 1) * TabWidth;
    // Blanks up to the target, from wherever the caret stands (also past the end).
    const QString current = lineWithoutBreak(*this, line);
    const int pad = column > current.size() ? column - int(current.size()) : 0;
    moveCaret(line + 1, std::min(column, int(current.size())) + 1);
    insert(QString(pad + target - column, u' '));
    moveCaret(line + 1, target + 1);
    return true;
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* event) {
    IdleHold::Hold();
    if (!isReadOnly())
        SendScintilla(SCI_ENSUREVISIBLE, long(CaretY() - 1));
    pairs_->SetComposing(!event->preeditString().isEmpty());
    QsciScintilla::inputMethodEvent(event);
}

void TSynEdit::keyPressEvent(QKeyEvent* event) {
    IdleHold::Hold();
    // A key that changes text in a folded block opens it first: no change unseen.
    if (!isReadOnly() && (!event->text().isEmpty() || event->key() == Qt::Key_Backspace ||
                          event->key() == Qt::Key_Delete))
        SendScintilla(SCI_ENSUREVISIBLE, long(CaretY() - 1));
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (chordPending_) {
        chordPending_ = false;
        if (event->key() == Qt::Key_Z && mods == Qt::ControlModifier) {
            undo();
            event->accept();
            return;
        }
    }
    if (chord_ && event->key() == Qt::Key_Backspace && mods == Qt::AltModifier) {
        chordPending_ = true;
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !wantTabs_) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_End && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        enhancedEnd(mods == Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && !HasSelection() && !isReadOnly()) {
        beginUndoAction();
        smartTab();
        endUndoAction();
        event->accept();
        return;
    }
    // The keys bound to undo and redo go through undo() and redo(), which defer
    // wrapping; Scintilla would run its own commands directly.
    if (const QsciCommand* command = standardCommands()->boundTo(event->key() | int(mods))) {
        if (command->command() == QsciCommand::Undo || command->command() == QsciCommand::Redo) {
            if (command->command() == QsciCommand::Undo)
                undo();
            else
                redo();
            event->accept();
            return;
        }
    }
    switch (pairs_->Key(*event)) {
    case BracketPairs::Action::Handled:
        event->accept();
        return;
    case BracketPairs::Action::AddTwin:
        // One undo step for the pair; the key itself goes the usual way, so that
        // completion sees it typed.
        beginUndoAction();
        QsciScintilla::keyPressEvent(event);
        pairs_->AddTwin();
        endUndoAction();
        return;
    case BracketPairs::Action::None:
        break;
    }
    QsciScintilla::keyPressEvent(event);
}

int TSynEdit::TopLine() const {
    return int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
}

void TSynEdit::SetTopLine(int line) {
    pendingTopLine_ = line;
    applyTopLine();
    if (isVisible())
        pendingTopLine_ = -1;
}

void TSynEdit::applyTopLine() {
    const long line = qBound(0L, long(pendingTopLine_), long(LineCount() - 1));
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, line));
    const long caret = SendScintilla(SCI_VISIBLEFROMDOCLINE, long(CaretY() - 1));
    const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    if (caret < first || caret >= first + SendScintilla(SCI_LINESONSCREEN))
        SendScintilla(SCI_SCROLLCARET);
}

void TSynEdit::showEvent(QShowEvent* event) {
    QsciScintilla::showEvent(event);
    if (pendingTopLine_ < 0)
        return;
    // Once shown, the lines are wrapped to the editor's width: the same source line
    // goes to the top again.
    QTimer::singleShot(0, this, [this] {
        if (pendingTopLine_ < 0)
            return;
        SendScintilla(SCI_WRAPCOUNT, long(pendingTopLine_)); // wraps up to there
        applyTopLine();
        pendingTopLine_ = -1;
    });
}

void TSynEdit::ToggleComment() {
    if (isReadOnly())
        return;
    const CharPos start = SelectionStart();
    CharPos end = SelectionEnd();
    // A selection that ends at a line's start leaves that line out.
    if (end.line > start.line && end.column == 0)
        --end.line;
    QStringList lines;
    for (int line = start.line; line <= end.line; ++line)
        lines << LineText(line);
    const bool remove = LineComments::AllCommented(lines);
    const bool selected = HasSelection();
    const int caretLine = CaretY() - 1, caretColumn = CaretX() - 1;
    const QString caretText = LineText(caretLine);
    beginUndoAction();
    for (int line = start.line; line <= end.line; ++line) {
        const QString& text = lines[line - start.line];
        if (remove) {
            // Blanks before the sign are ASCII: columns and QScintilla's index agree.
            if (const qsizetype sign = LineComments::SignAt(text); sign >= 0) {
                setSelection(line, int(sign), line, int(sign) + 1);
                removeSelectedText();
            }
        } else if (!text.trimmed().isEmpty()) {
            insertAt(QStringLiteral("%"), line, 0);
        }
    }
    // The lines stay selected for the next toggle; a caret stays on its character.
    if (selected) {
        if (end.line + 1 < LineCount())
            setSelection(start.line, 0, end.line + 1, 0);
        else
            setSelection(start.line, 0, end.line, int(LineText(end.line).size()));
    } else {
        const qsizetype sign = LineComments::SignAt(caretText);
        const int shift = !remove ? (caretText.trimmed().isEmpty() ? 0 : 1)
                          : sign >= 0 && sign < caretColumn ? -1
                                                            : 0;
        SetCaretY(caretLine + 1);
        SetCaretX(caretColumn + shift + 1);
    }
    endUndoAction();
}

void TSynEdit::AddPainter(SpellPainter* painter) {
    if (!painters_.contains(painter))
        painters_.append(painter);
}

void TSynEdit::RemovePainter(SpellPainter* painter) {
    painters_.removeAll(painter);
}

void TSynEdit::paintEvent(QPaintEvent* event) {
    QsciScintilla::paintEvent(event);
    if (painters_.isEmpty())
        return;
    QPainter painter(viewport());
    for (SpellPainter* p : painters_)
        p->PaintLines(painter, event->rect());
}

void TSynEdit::SetPopupMenu(QMenu* menu, std::function<void()> onPopup) {
    popupMenu_ = menu;
    onPopup_ = std::move(onPopup);
}

void TSynEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!popupMenu_) {
        QsciScintilla::contextMenuEvent(event);
        return;
    }
    if (onPopup_)
        onPopup_();
    if (!popupMenu_->actions().isEmpty())
        popupMenu_->exec(event->globalPos());
    event->accept();
}

void TSynEdit::setWrapMode(WrapMode mode) {
    QsciScintilla::setWrapMode(mode);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
}

void TSynEdit::undo() {
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    QsciScintilla::undo();
    setWrapMode(wrap);
}

void TSynEdit::redo() {
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    QsciScintilla::redo();
    setWrapMode(wrap);
}
