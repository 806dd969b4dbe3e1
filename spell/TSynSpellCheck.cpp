/*
 * Checks the spelling of the text an editor shows. OpenSpellerDictionary starts the read on a
 * worker thread, and the result reaches adopt through the watcher's finished signal or straight
 * from WaitForDictionary. Once adopt has installed it, PaintLines cuts the exposed lines into
 * words, asks WordIsKnown about those of a checked token kind and draws a wave under the unknown
 * ones. Verdicts are cached per word, so repeated painting does not ask Hunspell again.
 */
#include "TSynSpellCheck.h"

#include "HunspellDictionary.h"
#include "WordRules.h"

#include <Qsci/qsciscintilla.h>

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

TSynSpellCheck::TSynSpellCheck(QObject* parent) : QObject(parent) {}

TSynSpellCheck::~TSynSpellCheck() {
    SetEditor(nullptr);
    // A dictionary still being read has no owner yet, so its result is awaited and deleted here.
    if (loading_) {
        loading_->waitForFinished();
        delete loading_->result();
    }
}

void TSynSpellCheck::SetEditor(SpellEditor* editor) {
    // Null goes on even when Editor() is already null, which clears an editor_ left behind by a
    // destroyed widget.
    if (Editor() == editor && editor)
        return;
    if (Editor())
        editor_->RemovePainter(this);
    editor_ = editor;
    alive_ = editor ? editor->Scintilla() : nullptr;
    if (editor_)
        editor_->AddPainter(this);
}

void TSynSpellCheck::OpenSpellerDictionary(const QString& name) {
    Dictionary = name;
    QString folder = DictionaryPath;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString aff = folder + name + QStringLiteral(".aff");
    const QString dic = folder + name + QStringLiteral(".dic");
    auto* watcher = new QFutureWatcher<HunspellDictionary*>(this);
    loading_ = watcher;
    // Connected before setFuture, so that even a read that ends at once is noticed.
    connect(watcher, &QFutureWatcher<HunspellDictionary*>::finished, this, [this, watcher] {
        if (loading_ == watcher)
            adopt(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([aff, dic] { return new HunspellDictionary(aff, dic); }));
}

void TSynSpellCheck::adopt(HunspellDictionary* dictionary) {
    std::unique_ptr<HunspellDictionary> owned(dictionary);
    // adopt can run inside this watcher's own finished signal, so the watcher must not be deleted
    // on the spot.
    loading_->deleteLater();
    loading_ = nullptr;
    // After a failed open the former dictionary and its verdicts stay in use, and dictionaryOpened
    // is not emitted.
    if (!owned || !owned->IsOpen())
        return;
    dictionary_ = std::move(owned);
    verdicts_.clear();
    if (Options_ & sscoAutoSpellCheck)
        Repaint();
    emit dictionaryOpened();
}

void TSynSpellCheck::WaitForDictionary() {
    if (!loading_)
        return;
    // adopt takes ownership of the result, so the finished handler is cut off before the result is
    // taken here; it must not be adopted twice.
    loading_->disconnect(this);
    loading_->waitForFinished();
    adopt(loading_->result());
}

bool TSynSpellCheck::WordIsKnown(const QString& text) {
    const QString word = WordText(text, {0, text.size()});
    if (word.isEmpty())
        return true;
    // Codes up to 45 are control characters, the blank and punctuation up to "-", so "--" is never
    // underlined; digits start at 48 and are asked about.
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() <= 45; }))
        return true;
    // Returns before the cache, so no verdict is stored while there is no dictionary.
    if (!dictionary_)
        return true;
    const auto cached = verdicts_.constFind(word);
    if (cached != verdicts_.constEnd())
        return *cached;
    const bool known = dictionary_->Spell(word);
    verdicts_.insert(word, known);
    return known;
}

int TSynSpellCheck::CollectSuggestions(const QString& word, QStringList& list) {
    if (!(Options_ & sscoSuggestWords) || !dictionary_)
        return 0;
    const int before = int(list.size());
    if (dictionary_->Suggest(word, list) < 0)
        return -1;
    return int(list.size()) - before;
}

void TSynSpellCheck::Repaint() {
    if (Editor())
        editor_->Scintilla()->viewport()->update();
}

void TSynSpellCheck::PaintLines(QPainter& painter, const QRect& area) {
    if (!(Options_ & sscoAutoSpellCheck) || !dictionary_ || !Editor())
        return;
    QsciScintilla* sci = editor_->Scintilla();
    const bool korean = Dictionary == u"ko" || Dictionary == u"ko_KR";
    const long lineHeight = sci->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L);
    // Text scrolled sideways can have positions left of the text area; the wave skips them so as
    // not to draw over the margins.
    int gutter = 0;
    for (int margin = 0; margin < 5; ++margin)
        gutter += sci->marginWidth(margin);
    const QColor background = sci->paper();

    // The document lines shown in the repainted area.
    const long firstVisible = sci->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    // Rows on screen differ from document lines when lines are folded or wrapped, hence the
    // conversion below. With row height 20, first row 10 and an area from 40 to 79, rows 12 to 14
    // are taken.
    const long rowsFrom = firstVisible + area.top() / qMax(1L, lineHeight);
    const long rowsTo = firstVisible + area.bottom() / qMax(1L, lineHeight) + 1;
    const long firstLine = sci->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, rowsFrom);
    const long lastLine = qMin<long>(
        sci->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, rowsTo), sci->lines() - 1);

    for (long line = firstLine; line <= lastLine; ++line) {
        const QString text = editor_->LineText(int(line));
        const long lineStart = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        qsizetype p = 0;
        long byteAt = lineStart; // byte position of character p
        const auto advanceBytes = [&](qsizetype from, qsizetype to) {
            byteAt += text.mid(from, to - from).toUtf8().size();
        };
        while (p < text.size()) {
            const WordSpan span = korean ? WordAtCaretKo(text, p) : WordAtCaret(text, p);
            if (span.isEmpty()) {
                advanceBytes(p, p + 1);
                ++p;
                continue;
            }
            // The character before p is never part of a word, so span.start equals p and byteAt is
            // the word's first byte.
            const long start = byteAt;
            const long end = start + text.mid(span.start, span.length()).toUtf8().size();
            const int x0 =
                int(sci->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, start));
            if (x0 > area.right())
                break;
            // The token kind at the word's first byte decides for the whole word; without a
            // highlighter every word is checked.
            const QString kind = editor_->TokenKindAt(int(start));
            if ((kind.isEmpty() || CheckAttribs.contains(kind)) &&
                !WordIsKnown(text.mid(span.start, span.length()))) {
                const int y =
                    int(sci->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start));
                const int yEnd =
                    int(sci->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, end));
                int x1 =
                    int(sci->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, end));
                if (yEnd != y) // a word wrapped over rows: underline to the row's end
                    x1 = sci->viewport()->width();
                // The wave uses the row's last three pixel lines: y 40 and height 20 give top 57
                // and, in the Microsoft style, dots at 57, 58, 59, 58. The Corel style's -1 dot is
                // painted in the paper colour.
                const int top = y + int(lineHeight) - 3;
                static const int microsoft[4] = {0, 1, 2, 1};
                static const int corel[4] = {2, 1, 0, -1};
                const int* offsets = UnderlineStyle == usMicrosoftWord ? microsoft : corel;
                for (int x = x0; x < x1; ++x) {
                    if (x < gutter)
                        continue;
                    // The phase counts from the word's start, so a partial repaint meets the wave
                    // already drawn.
                    const int offset = offsets[(x - x0) % 4];
                    painter.setPen(offset < 0 ? background : PenColor);
                    painter.drawPoint(x, top + offset);
                }
            }
            // Past the word and one more character.
            const qsizetype next = qMin(span.end + 1, text.size());
            // By the Korean rule "가나 x" gives the span {0, 2}: p becomes 3 and byteAt grows by 7,
            // six bytes for the syllables and one for the blank.
            advanceBytes(p, next);
            p = next;
        }
    }
}
