/*
 * Classifies the text before the caret with patterns anchored at its end, so only what is still
 * being typed counts. At tries command, environment, label and citation in that order, and the
 * first match decides. Matching then narrows a list by such a prefix.
 */
#include "CompletionContext.h"

#include "KeyCommands.h"

#include <QRegularExpression>

namespace CompletionContext {

Context At(const QString& lineBeforeCaret) {
    static const QRegularExpression command(QStringLiteral(R"((\\+)([A-Za-z]{2,})$)"));
    // A starred form and up to two optional arguments before the braced keys.
    const auto keysAfter = [](KeyCommands::Argument argument) {
        // The braces must still be open: "\cite[p. 3]{a, b" captures "a, b", but a closing brace
        // ends the match.
        return QRegularExpression(QStringLiteral(R"(\\(?:%1)\*?(?:\[[^\]]*\]){0,2}\{([^{}]*)$)")
                                      .arg(KeyCommands::NamesTaking(argument)));
    };
    static const QRegularExpression label = keysAfter(KeyCommands::Argument::LabelReference);
    static const QRegularExpression citation = keysAfter(KeyCommands::Argument::Citation);
    static const QRegularExpression environment(QStringLiteral(R"(\\(begin|end)\{([A-Za-z*]*)$)"));

    Context context;
    QRegularExpressionMatch match = command.match(lineBeforeCaret);
    // An odd run of backslashes leaves one to start a command: "\\\al" completes "al", while
    // "\\al" is a line break and text, and gives Kind::None.
    if (match.hasMatch()) {
        // \\ is a line break, not the start of a command
        if (match.capturedLength(1) % 2 == 1) {
            context.kind = Kind::Command;
            context.prefix = match.captured(2);
        }
        return context;
    }
    if ((match = environment.match(lineBeforeCaret)).hasMatch()) {
        context.kind = Kind::Environment;
        context.prefix = match.captured(2);
        context.beginsEnvironment = match.captured(1) == QLatin1String("begin");
        return context;
    }
    // Without a comma lastIndexOf gives -1, so the text is taken from 0, whole; "a, b" gives "b".
    const auto lastKey = [](const QString& keys) {
        return keys.mid(keys.lastIndexOf(QLatin1Char(',')) + 1).trimmed();
    };
    if ((match = label.match(lineBeforeCaret)).hasMatch()) {
        context.kind = Kind::Label;
        context.prefix = lastKey(match.captured(1));
    } else if ((match = citation.match(lineBeforeCaret)).hasMatch()) {
        context.kind = Kind::Citation;
        context.prefix = lastKey(match.captured(1));
    }
    return context;
}

// One capital in the prefix makes the comparison exact; an empty prefix matches every item.
QStringList Matching(const QStringList& items, const QString& prefix) {
    const Qt::CaseSensitivity sensitivity =
        prefix == prefix.toLower() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList matching;
    for (const QString& item : items)
        if (item.startsWith(prefix, sensitivity))
            matching.append(item);
    return matching;
}

QString NameOf(const QString& item) {
    const qsizetype brace = item.indexOf(QLatin1Char('{'));
    return brace < 0 ? item : item.left(brace);
}

} // namespace CompletionContext
