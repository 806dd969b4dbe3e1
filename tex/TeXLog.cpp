#include "TeXLog.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace TeXLog {

namespace {

constexpr int MaxPrintLine = 79;

QString absolute(const QString& file, const QString& workDir) {
    if (file.isEmpty())
        return {};
    return QDir::cleanPath(QDir(workDir).absoluteFilePath(file));
}

// "./a.tex:12: message" (file names may hold blanks and colons; the line number is
// the first ":<digits>:" after a plausible file name).
const QRegularExpression& fileLineErrorPattern() {
    static const QRegularExpression pattern(QStringLiteral("^(.+?\\.[A-Za-z0-9]+):(\\d+): (.*)$"));
    return pattern;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A word after "(" that names a file TeX opened.
bool looksLikeFile(const QString& word) {
    if (word.isEmpty())
        return false;
    if (word.startsWith(u'/') || word.startsWith(QStringLiteral("./")) ||
        word.startsWith(QStringLiteral("../")))
        return true;
    // name.ext: an extension of a letter and up to seven letters or digits, and no
    // brackets or braces anywhere.
    const qsizetype dot = word.lastIndexOf(u'.');
    const qsizetype extension = word.size() - dot - 1;
    if (dot <= 0 || extension < 1 || extension > 8 || !isAsciiLetter(word[dot + 1]))
        return false;
    for (qsizetype i = dot + 1; i < word.size(); ++i)
        if (!isAsciiLetter(word[i]) && !(word[i] >= u'0' && word[i] <= u'9'))
            return false;
    for (const QChar c : word)
        if (c == u'[' || c == u']' || c == u'{' || c == u'}')
            return false;
    return true;
}

qsizetype utf8Length(const QString& text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u < 0xE000) ? 2 : 3;
    }
    return bytes; // a surrogate pair counts 2 + 2 = 4
}

int lineAfter(const QString& text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

int Result::count(Kind kind) const {
    return int(std::count_if(entries.begin(), entries.end(),
                             [kind](const Entry& e) { return e.kind == kind; }));
}

QStringList UnwrappedLines(const QByteArray& log) {
    const QStringList raw = QString::fromUtf8(log).split(u'\n');
    QStringList lines;
    QString current;
    bool continuing = false;
    for (QString line : raw) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        current = continuing ? current + line : line;
        // A line cut by TeX is exactly max_print_line long, counted in characters or
        // (for engines that count bytes) in UTF-8 bytes.
        continuing = line.size() == MaxPrintLine ||
                     (line.size() < MaxPrintLine && 3 * line.size() >= MaxPrintLine &&
                      utf8Length(line) == MaxPrintLine);
        if (!continuing)
            lines.append(current);
    }
    if (continuing)
        lines.append(current);
    return lines;
}

bool AsksForAnotherRun(const QString& message) {
    return message.contains(QStringLiteral("There were undefined references")) ||
           message.contains(QStringLiteral("There were undefined citations")) ||
           message.contains(QStringLiteral("Rerun to get")) ||
           message.contains(QStringLiteral("Label(s) may have changed"));
}

bool FromMissingAux(const Entry& entry) {
    // LaTeX's and natbib's "Citation `key' on page 3 undefined", and the same of
    // references.
    static const QRegularExpression undefined(
        QStringLiteral("(Citation|Reference) .+ on page \\S+ undefined"));
    return entry.kind == Kind::Warning &&
           (AsksForAnotherRun(entry.message) || undefined.match(entry.message).hasMatch());
}

Result Parse(const QByteArray& log, const QString& workDir) {
    static const QRegularExpression inputLine(QStringLiteral("on input line (\\d+)"));
    static const QRegularExpression linesRange(QStringLiteral("at lines? (\\d+)"));
    static const QRegularExpression detectedAt(QStringLiteral("detected at line (\\d+)"));
    static const QRegularExpression contextLine(QStringLiteral("^l\\.(\\d+)"));
    static const QRegularExpression warning(QStringLiteral(
        "^(?:LaTeX|Package [^ ]+|Class [^ ]+|LaTeX Font|pdfTeX|XeTeX)? ?Warning: (.*)$"));
    static const QRegularExpression badBox(
        QStringLiteral("^((?:Overfull|Underfull) \\\\[hv]box .*)$"));

    // Most lines are none of the messages: they are not matched at all, and share
    // this one empty match.
    static const QRegularExpressionMatch none;
    const QStringList lines = UnwrappedLines(log);
    QList<Entry> errors, warnings, boxes;
    QStringList stack;  // files; empty text for a "(" that opened no file
    QString lastClosed; // the file TeX closed last (an error at its end names it)
    bool rerun = false;

    QHash<QString, QString> fullPaths; // a log names few files, many times
    const auto fullPath = [&](const QString& file) {
        auto it = fullPaths.constFind(file);
        if (it == fullPaths.constEnd())
            it = fullPaths.insert(file, absolute(file, workDir));
        return *it;
    };
    const auto currentFile = [&]() -> QString {
        for (auto it = stack.crbegin(); it != stack.crend(); ++it)
            if (!it->isEmpty())
                return fullPath(*it);
        return {};
    };
    // Follows the parentheses of a line that is no message of its own.
    const auto trackFiles = [&](const QString& line) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u'(') {
                qsizetype end = i + 1;
                while (end < line.size() && line[end] != u')' && line[end] != u'(' &&
                       !line[end].isSpace())
                    ++end;
                const QString word = line.mid(i + 1, end - i - 1);
                stack.append(looksLikeFile(word) ? word : QString());
                i = end - 1;
            } else if (line[i] == u')' && !stack.isEmpty()) {
                if (!stack.last().isEmpty())
                    lastClosed = stack.last();
                stack.removeLast();
            }
        }
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];

        // An error: "! message" or, with -file-line-error, "file:line: message"; the
        // line comes from the context line "l.<n>" that follows (or from the prefix).
        // Cheap tests first: most lines are none of the messages and are not matched.
        const bool bang = line.startsWith(QStringLiteral("! "));
        const qsizetype colon = bang ? -1 : line.indexOf(u':');
        const bool maybeFileLine = colon > 0 && line.indexOf(QStringLiteral(": "), colon) > 0;
        const bool maybeWarning = colon > 0 && line.contains(QStringLiteral("Warning: "));
        const bool maybeBadBox = !bang && colon < 0 &&
                                 (line.startsWith(QStringLiteral("Overfull")) ||
                                  line.startsWith(QStringLiteral("Underfull")));
        if (!bang && !maybeFileLine && !maybeWarning && !maybeBadBox) {
            trackFiles(line);
            continue;
        }
        const QRegularExpressionMatch fileLine =
            maybeFileLine ? fileLineErrorPattern().match(line) : none;
        if (bang || (fileLine.hasMatch() && !fileLine.captured(1).contains(u'('))) {
            Entry entry;
            entry.kind = Kind::Error;
            if (bang) {
                entry.file = currentFile();
                if (entry.file.isEmpty())
                    entry.file = absolute(lastClosed, workDir);
                entry.message = line.mid(2).trimmed();
            } else {
                entry.file = absolute(fileLine.captured(1), workDir);
                entry.line = fileLine.captured(2).toInt();
                entry.message = fileLine.captured(3).trimmed();
            }
            // "Runaway argument?" and the text TeX swallowed stand before the error.
            for (qsizetype back = i - 1; back >= 0 && back >= i - 2; --back)
                if (lines[back].startsWith(QStringLiteral("Runaway argument?")))
                    entry.message = QStringLiteral("Runaway argument: ") + entry.message;
            // The context line "l.<n> text" tells the line and what TeX had read.
            for (qsizetype j = i + 1; j < lines.size() && j < i + 12; ++j) {
                if (!lines[j].startsWith(QStringLiteral("l.")))
                    continue;
                const QRegularExpressionMatch context = contextLine.match(lines[j]);
                if (!context.hasMatch())
                    continue;
                if (entry.line == 0)
                    entry.line = context.captured(1).toInt();
                // TeX breaks the source line where it stopped: the rest stands on the
                // next log line, indented as far as the first part reaches.
                QString read = lines[j].mid(context.capturedEnd()).trimmed();
                if (j + 1 < lines.size()) {
                    const QString& next = lines[j + 1];
                    const qsizetype indent = lines[j].size();
                    if (next.size() > indent && next.left(indent).trimmed().isEmpty())
                        read += next.mid(indent).trimmed().isEmpty() ? QString() : next.mid(indent);
                }
                read = read.trimmed();
                if (!read.isEmpty())
                    entry.message += QStringLiteral(" (") + read + u')';
                break;
            }
            errors.append(entry);
            continue;
        }

        const QRegularExpressionMatch w = maybeWarning ? warning.match(line) : none;
        if (w.hasMatch()) {
            QString message = w.captured(1).trimmed();
            // Package warnings go on in lines starting with "(<name>)" and blanks.
            static const QRegularExpression continuation(
                QStringLiteral("^\\([A-Za-z0-9@_-]+\\)\\s+(.*)$"));
            qsizetype j = i + 1;
            for (; j < lines.size(); ++j) {
                const QRegularExpressionMatch more = continuation.match(lines[j]);
                if (!more.hasMatch())
                    break;
                message += u' ' + more.captured(1).trimmed();
            }
            i = j - 1;
            if (AsksForAnotherRun(message))
                rerun = true;
            Entry entry;
            entry.kind = Kind::Warning;
            entry.file = currentFile();
            entry.line = lineAfter(message, inputLine);
            entry.message = message;
            warnings.append(entry);
            continue;
        }

        const QRegularExpressionMatch b = maybeBadBox ? badBox.match(line) : none;
        if (b.hasMatch()) {
            Entry entry;
            entry.kind = Kind::BadBox;
            entry.file = currentFile();
            entry.line = lineAfter(line, linesRange);
            if (entry.line == 0)
                entry.line = lineAfter(line, detectedAt);
            entry.message = b.captured(1).trimmed();
            boxes.append(entry);
            // The box's contents follow up to an empty line; its brackets and
            // parentheses are no files.
            while (i + 1 < lines.size() && !lines[i + 1].isEmpty())
                ++i;
            continue;
        }

        trackFiles(line);
    }

    Result result;
    result.entries = errors + warnings + boxes;
    result.rerunNeeded = rerun;
    return result;
}

std::optional<Entry> FileLineError(const QString& line, const QString& workDir) {
    const QRegularExpressionMatch m = fileLineErrorPattern().match(line);
    if (!m.hasMatch() || m.captured(1).contains(u'('))
        return std::nullopt;
    Entry entry;
    entry.kind = Kind::Error;
    entry.file = absolute(m.captured(1), workDir);
    entry.line = m.captured(2).toInt();
    entry.message = m.captured(3).trimmed();
    return entry;
}

} // namespace TeXLog
