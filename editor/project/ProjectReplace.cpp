/*
 * Turns a line edit into a plan and a plan into changed text. Plan runs an edit from Replacing or
 * RenamingLabel on each line and keeps the lines it changed, with their numbers and old text.
 * ApplyToFile and ApplyToEditor then find those lines by number and compare them with the old text
 * before changing them. In a file one mismatch returns an error before anything is written; in an
 * editor the line is skipped and the rest still change.
 */
#include "ProjectReplace.h"
#include "SettledRead.h"

#include "KeyCommands.h"
#include "SafeWrite.h"
#include "SearchEngines.h"
#include "TSynEdit.h"
#include "TextCodec.h"

#include <QFile>
#include <QStringTokenizer>

#include <stdexcept>

namespace ProjectReplace {

FileChange Plan(const QString& file, const QString& text, const LineEdit& edit) {
    FileChange change{file, {}, 0};
    int line = 0;
    for (const QStringView part : qTokenize(text, u'\n')) {
        ++line;
        const QString before = part.toString();
        int count = 0;
        QString after = edit(before, &count);
        if (count > 0 && after != before) {
            change.lines.append({line, before, std::move(after)});
            change.replacements += count;
        }
    }
    return change;
}

LineEdit Replacing(const TextSearchEngine& engine, const QString& replaceText) {
    // The engine is held by reference and the replacement by value, so only the engine has to stay
    // alive while the edit is in use.
    return [&engine, replaceText](const QString& line, int* count) {
        const std::vector<LineMatch> matches = engine.Matches(line, 0, line.size());
        *count = int(matches.size());
        if (matches.empty())
            return line;
        // Matches must come in ascending order without overlap. In "a foo b foo" with "x" they
        // start at 2 and 8: "a " and "x" are added, copied becomes 5, then " b " and "x", giving
        // "a x b x". Inserted text is not searched again.
        QString out;
        qsizetype copied = 0;
        for (const LineMatch& m : matches) {
            out += QStringView(line).mid(copied, m.start - copied);
            out += replaceText;
            copied = m.start + m.length;
        }
        out += QStringView(line).mid(copied);
        return out;
    };
}

LineEdit RenamingLabel(const QString& from, const QString& to) {
    return [from, to](const QString& line, int* count) {
        *count = 0;
        QString out = line;
        const QList<KeyCommands::Key> keys = KeyCommands::LabelAndCitationKeys(line);
        // Right to left, so that the places of the keys not yet renamed stay true.
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            if (it->argument != KeyCommands::Argument::Citation && it->key == from) {
                // In "\cref{a,b,a}" the key a starts at 6 and 10; replacing the one at 10 first
                // leaves 6 correct whatever the length of the new name.
                out.replace(it->start, it->key.size(), to);
                ++*count;
            }
        return out;
    };
}

QString ApplyToFile(const FileChange& change) {
    const SettledRead read = ReadFileSettled(change.file, 0, 256 * 1024 * 1024);
    if (!read.ok)
        return read.error;
    TextCodec::Exact exact;
    try {
        exact = TextCodec::DecodeExact(read.bytes);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Encoding such a text again would alter bytes in lines the plan does not touch.
    if (!exact.lossless)
        return QStringLiteral("it holds bytes that are not valid in its encoding (%1)")
            .arg(exact.encoding);

    // The file's lines with their own breaks; only the planned lines change.
    QString out;
    out.reserve(exact.text.size());
    const QString& raw = exact.text;
    qsizetype start = 0;
    int line = 1;
    qsizetype next = 0; // the next planned change
    for (qsizetype i = 0;; ++i) {
        const bool end = i >= raw.size();
        const int eol = end ? 0 : TextCodec::LineBreakAt(raw, i);
        if (!end && eol == 0)
            continue;
        const QStringView text = QStringView(raw).mid(start, i - start);
        if (next < change.lines.size() && change.lines[next].line == line) {
            if (text != change.lines[next].before)
                return QStringLiteral("line %1 has changed since the preview").arg(line);
            out += change.lines[next].after;
            ++next;
        } else {
            out += text;
        }
        if (end)
            break;
        out += QStringView(raw).mid(i, eol);
        i += eol - 1;
        start = i + 1;
        ++line;
    }
    // Planned lines left over mean that the file now has fewer lines than when it was planned.
    if (next < change.lines.size())
        return QStringLiteral("line %1 has changed since the preview").arg(change.lines[next].line);

    exact.text = out;
    int unrepresentable = 0;
    const QByteArray bytes = TextCodec::EncodeExact(exact, &unrepresentable);
    if (unrepresentable > 0)
        return QStringLiteral("%1 character(s) of the new text cannot be written in EUC-KR")
            .arg(unrepresentable);
    const SaveResult saved = SaveFile(change.file, bytes);
    return saved.saved ? QString() : saved.error;
}

int ApplyToEditor(TSynEdit& editor, const FileChange& change) {
    // Wrapping each changed line as it changes would cost seconds on a large text.
    const QsciScintilla::WrapMode wrap = editor.wrapMode();
    editor.setWrapMode(QsciScintilla::WrapNone);
    editor.beginUndoAction();
    int changed = 0;
    for (const LineChange& line : change.lines) {
        const long index = line.line - 1;
        if (index >= editor.LineCount())
            continue;
        // Scintilla counts positions in UTF-8 bytes, and earlier replacements shift them, so they
        // are asked for anew for each line. The line numbers hold as long as no new text contains
        // a line break.
        const long from = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, index);
        const long to = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, index);
        if (editor.LineText(int(index)) != line.before)
            continue;
        const QByteArray bytes = line.after.toUtf8();
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, from, to);
        editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, long(bytes.size()),
                             bytes.constData());
        ++changed;
    }
    editor.endUndoAction();
    editor.setWrapMode(wrap);
    return changed;
}

} // namespace ProjectReplace
