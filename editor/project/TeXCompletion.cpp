/*
 * Offers names for the TeX construct at the caret and inserts the chosen one. A typed character
 * goes through charAdded, which gets the context, gathers candidates and shows a user list; the
 * choice comes back to chosen, which edits the text. One object serves several editors: the
 * composing state is kept per editor, while offered_ holds the last list shown in any of them.
 * Attach is meant to be called once per editor, as each call adds connections.
 */
#include "TeXCompletion.h"

#include "ProjectOutline.h"
#include "TSynEdit.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>

using CompletionContext::Kind;

namespace {

// Passed to showUserList and checked on activation, so choices from lists with another id are
// ignored.
constexpr int ListId = 1;

// Reads one name per line as UTF-8, skipping blank lines and those starting with #. A resource
// that cannot be opened gives an empty list.
QStringList readList(const QString& resource) {
    QFile in(resource);
    QStringList items;
    if (!in.open(QIODevice::ReadOnly))
        return items;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QString item = QString::fromUtf8(line).trimmed();
        if (!item.isEmpty() && !item.startsWith(QLatin1Char('#')))
            items.append(item);
    }
    return items;
}

} // namespace

TeXCompletion::TeXCompletion(ProjectOutline* project, QObject* parent)
    : QObject(parent), project_(project) {
    // The expressions are compiled when first used: once the window shows, not at the
    // first key.
    QTimer::singleShot(0, this, [] { CompletionContext::At({}); });
}

QStringList TeXCompletion::LaTeXCommands() {
    // Read on the first call and kept for the life of the program.
    static const QStringList commands = readList(QStringLiteral(":/completion/commands.txt"));
    return commands;
}

QStringList TeXCompletion::LaTeXEnvironments() {
    static const QStringList environments =
        readList(QStringLiteral(":/completion/environments.txt"));
    return environments;
}

void TeXCompletion::Attach(TSynEdit* editor) {
    editor->installEventFilter(this);
    connect(editor, &QsciScintilla::SCN_CHARADDED, this, [this, editor] { charAdded(editor); });
    connect(editor, &QsciScintilla::userListActivated, this,
            [this, editor](int id, const QString& item) {
                if (id == ListId)
                    chosen(editor, item);
            });
    // Without this, a new editor created at the same address could inherit the old one's composing
    // state.
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) { composing_.remove(gone); });
}

// Returns false in every case, so the editor still receives the event. The cast relies on the
// filter being installed on TSynEdit objects only, as Attach does.
bool TeXCompletion::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = static_cast<TSynEdit*>(watched);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        editor->isListActive())
        editor->cancelList(); // and Tab goes on to indent or to move the focus
    else if (event->type() == QEvent::InputMethod) {
        // Empty preedit text means composing has ended. The filter runs before the editor handles
        // the event, so charAdded already sees the new state when committed text arrives.
        const bool composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        composing_[watched] = composing;
        if (composing && editor->isListActive())
            editor->cancelList();
    }
    return false;
}

QStringList TeXCompletion::candidates(const CompletionContext::Context& context) {
    // The shipped names first, then those the project adds.
    const auto withDefined = [](QStringList all, const QStringList& defined) {
        // The list was passed by value, so appending leaves the cached shipped names unchanged. A
        // name in both lists is offered once.
        for (const QString& name : defined)
            if (!all.contains(name))
                all.append(name);
        return all;
    };
    switch (context.kind) {
    case Kind::Command:
        return withDefined(LaTeXCommands(), project_->Commands());
    case Kind::Label:
        return project_->Labels();
    case Kind::Citation:
        return project_->BibKeys();
    case Kind::Environment:
        return withDefined(LaTeXEnvironments(), project_->Environments());
    case Kind::None:
        break;
    }
    return {};
}

void TeXCompletion::charAdded(TSynEdit* editor) {
    if (composing_.value(editor)) {
        editor->cancelList();
        return;
    }
    const TSynEdit::CharPos caret = editor->SelectionEnd();
    // Only the text before the caret decides the context; what follows it plays no part.
    const CompletionContext::Context context =
        CompletionContext::At(editor->LineText(caret.line).left(caret.column));
    QStringList items;
    if (context.kind != Kind::None)
        items = CompletionContext::Matching(candidates(context), context.prefix);
    // Nothing to offer, or the word is already whole.
    if (items.isEmpty() ||
        (items.size() == 1 && CompletionContext::NameOf(items.first()) == context.prefix)) {
        // Closes a list opened by an earlier character, whose items may no longer fit what is
        // typed.
        if (editor->isListActive())
            editor->cancelList();
        return;
    }
    offered_ = items;
    editor->showUserList(ListId, items);
}

void TeXCompletion::chosen(TSynEdit* editor, const QString& item) {
    const TSynEdit::CharPos caret = editor->SelectionEnd();
    const QString line = editor->LineText(caret.line);
    // Worked out again from the line, because the prefix may have grown since the list was shown.
    // With no context left, the choice is dropped.
    const CompletionContext::Context context = CompletionContext::At(line.left(caret.column));
    if (context.kind == Kind::None)
        return;
    QString insert = item;
    qsizetype caretIn = -1; // where the caret goes within insert; -1: after it
    qsizetype replaceEnd = caret.column;
    if (context.kind == Kind::Command) {
        // Puts the caret inside the first empty braces: for frac{}{}, brace is 4 and caretIn is 5.
        const qsizetype brace = item.indexOf(QLatin1String("{}"));
        if (brace >= 0)
            caretIn = brace + 1;
    } else if (context.kind == Kind::Label || context.kind == Kind::Citation) {
        // The key's closing brace: the one already there (typed or paired) or a new
        // one; the caret goes after it.
        if (line.mid(caret.column).startsWith(QLatin1Char('}')))
            ++replaceEnd;
        insert += QLatin1Char('}');
    } else if (context.kind == Kind::Environment) {
        // A closing brace already typed is taken into the choice.
        if (line.mid(caret.column).startsWith(QLatin1Char('}')))
            ++replaceEnd;
        insert += QLatin1Char('}');
        // The closing line is added only if nothing but blanks follows, so text after the caret is
        // not pushed behind \end.
        if (context.beginsEnvironment && line.mid(replaceEnd).trimmed().isEmpty()) {
            qsizetype blanks = 0;
            while (blanks < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t'))
                ++blanks;
            const QString indent = line.left(blanks);
            // Computed before insert grows. For itemize with an indent of two blanks, insert is
            // "itemize}", 8 long, so caretIn is 8 + 1 + 2 = 11, the end of the indented empty
            // line.
            caretIn = insert.size() + 1 + indent.size();
            insert += QLatin1Char('\n') + indent + QLatin1Char('\n') + indent +
                      QStringLiteral("\\end{") + item + QLatin1Char('}');
        }
    }
    editor->beginUndoAction();
    // Selects the typed prefix and a closing brace that insert brings again, so both are replaced
    // rather than doubled.
    editor->SelectChars({caret.line, caret.column - context.prefix.size()},
                        {caret.line, replaceEnd});
    editor->removeSelectedText();
    // Read after the removal and before the insertion, when the caret stands where the new text
    // begins.
    const long start = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    editor->insert(insert); // leaves the caret before the text
    const QString before = caretIn >= 0 ? insert.left(caretIn) : insert;
    // Positions count bytes, so the text before the caret is measured in UTF-8: two Hangul
    // syllables move it by 6.
    editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, start + long(before.toUtf8().size()));
    editor->endUndoAction();
}
