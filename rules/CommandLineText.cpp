/*
 * Splits a command line by walking one index through the text. readProgram takes the first word by
 * simpler quote rules, in which backslashes are plain characters, and returns where it stopped.
 * SplitCommandLine goes on from there with the full quote and backslash rules, while ArgumentsText
 * uses the same stop to return the rest unsplit.
 */
#include "CommandLineText.h"

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

namespace {

// The program: the first word, from its start to its closing quote or first blank.
// Returns the index just after it.
qsizetype readProgram(const QString& text, qsizetype i, QString& program) {
    const qsizetype n = text.size();
    if (i < n && text[i] == u'"') {
        ++i;
        while (i < n && text[i] != u'"')
            program += text[i++];
        if (i < n)
            ++i;
    }
    // Characters that touch the closing quote still belong to the program: "a b"c d gives a bc.
    while (i < n && !isBlank(text[i])) {
        if (text[i] != u'"')
            program += text[i];
        ++i;
    }
    return i;
}

qsizetype skipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

} // namespace

QStringList SplitCommandLine(const QString& text) {
    QStringList args;
    qsizetype i = skipBlanks(text, 0);
    const qsizetype n = text.size();
    if (i >= n)
        return args;

    QString program;
    i = readProgram(text, i, program);
    args.append(program);

    // The arguments.
    for (;;) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes; a quote that is never closed runs to the
        // end of the text.
        while (i < n && (quoted || !isBlank(text[i]))) {
            if (text[i] == u'\\') {
                qsizetype slashes = 0;
                while (i < n && text[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == u'"') {
                    // Three backslashes and a quote give one backslash and a literal quote. With
                    // two, one backslash is added and the quote is left for the next pass, which
                    // opens or closes the quoted part.
                    arg += QString(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg += QString(slashes, u'\\');
                }
                continue;
            }
            if (text[i] == u'"') {
                // A doubled quote adds one quote and leaves the quoted part open.
                if (quoted && i + 1 < n && text[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += text[i++];
        }
        // Added even when empty, so that "" counts as an argument.
        args.append(arg);
    }
    return args;
}

QString ArgumentsText(const QString& commandLine) {
    QString program;
    const qsizetype end = readProgram(commandLine, skipBlanks(commandLine, 0), program);
    // The one blank that separates the program from its arguments.
    return commandLine.mid(end < commandLine.size() ? end + 1 : end);
}
