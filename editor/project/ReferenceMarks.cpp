/*
 * Underlines reference and citation keys that the project does not define, and explains each one
 * in a tooltip. An outline update copies the known labels and bibliography keys into two sets,
 * then marks the current document's editor; a vertical scroll marks it again from the same sets.
 * Each pass replaces marks_ and marked_, which the tooltip and Marked() read, so both answer only
 * for the editor marked last.
 */
#include "ReferenceMarks.h"

#include "Document.h"
#include "KeyCommands.h"
#include "ProjectOutline.h"
#include "TSynEdit.h"
#include "TabDocuments.h"

#include <QRegularExpression>
#include <QToolTip>

ReferenceMarks::ReferenceMarks(ProjectOutline& project, TabDocuments& documents, QObject* parent)
    : QObject(parent), project_(project), documents_(documents) {
    connect(&project, &ProjectOutline::Updated, this, &ReferenceMarks::refresh);
}

// The property on the editor makes this a one-time setup. mark() calls it on each pass, and
// without the guard the connections below would pile up, so that one scroll ran several passes.
void ReferenceMarks::prepare(TSynEdit* editor) {
    if (editor->property("referenceMarks").toBool())
        return;
    editor->setProperty("referenceMarks", true);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, Indicator,
                          QsciScintillaBase::INDIC_SQUIGGLE);
    // Blue (Scintilla's colours are BGR): the spell checker's marks are red.
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, Indicator, 0xD07000L);
    editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 400);
    // Only a vertical scroll brings lines into view that the last pass may not have covered.
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this, editor](int updated) {
        if (updated & QsciScintillaBase::SC_UPDATE_V_SCROLL)
            mark(editor);
    });
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this, editor](int position, int x, int y) { dwell(editor, position, x, y); });
}

void ReferenceMarks::refresh() {
    const QStringList labels = project_.Labels();
    labels_ = QSet<QString>(labels.begin(), labels.end());
    const QStringList keys = project_.BibKeys();
    bibKeys_ = QSet<QString>(keys.begin(), keys.end());
    // Must be set before the call below, as mark() returns while it is false.
    known_ = true;
    if (Document* current = documents_.Current())
        mark(current->Editor());
}

// Before the first outline update both sets are empty and each key would look undefined, so
// nothing is marked until then. An editor that is not the current document's is left as it is.
void ReferenceMarks::mark(TSynEdit* editor) {
    if (!known_ || !editor || documents_.Current() == nullptr ||
        documents_.Current()->Editor() != editor)
        return;
    prepare(editor);
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L, length);
    marks_.clear();
    marked_ = editor;
    // The lines on screen and a screen above and below.
    const int first = int(editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int shown = int(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    const int from = qMax(0, int(editor->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                                       qMax(0, first - shown))));
    const int to = qMin(
        editor->LineCount() - 1,
        int(editor->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, first + 2 * shown)));
    for (int line = from; line <= to; ++line) {
        const QString text = editor->LineText(line);
        if (!text.contains(u'\\'))
            continue;
        for (const KeyCommands::Key& use : KeyCommands::LabelAndCitationKeys(text)) {
            // A \label key is itself a definition, so there is nothing to look up.
            if (use.argument == KeyCommands::Argument::Label)
                continue;
            const bool cite = use.argument == KeyCommands::Argument::Citation;
            if ((cite ? bibKeys_ : labels_).contains(use.key))
                continue;
            // Key columns count characters while indicators count bytes; a Hangul syllable earlier
            // in the line takes three bytes in UTF-8.
            const long start = editor->BytePosOf({line, use.start});
            const long end = editor->BytePosOf({line, use.start + use.key.size()});
            editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
            marks_.append(
                {start, end,
                 cite ? QStringLiteral("No entry \"%1\" in the project's .bib files.").arg(use.key)
                      : QStringLiteral("No \\label{%1} in the project.").arg(use.key)});
        }
    }
}

QStringList ReferenceMarks::Marked(TSynEdit* editor) const {
    QStringList keys;
    if (editor != marked_)
        return keys;
    // The text is read back from the editor by the stored byte range, and left() cuts it to
    // exactly the key's length.
    for (const Mark& m : marks_)
        keys << QString::fromUtf8(editor->bytes(int(m.start), int(m.end)).left(m.end - m.start));
    return keys;
}

void ReferenceMarks::dwell(TSynEdit* editor, int position, int x, int y) {
    if (editor != marked_ || position < 0)
        return;
    // The end is exclusive: a mark from 10 to 15 answers for positions 10 to 14.
    for (const Mark& m : marks_)
        if (position >= m.start && position < m.end) {
            QToolTip::showText(editor->viewport()->mapToGlobal(QPoint(x, y)), m.message, editor);
            return;
        }
}
