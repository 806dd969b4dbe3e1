/*
 * Finds the commands in TeX source that matter for an outline and arranges them as a tree.
 * ScanUtf8 splits the text into lines, scanLine finds the commands of a line, and readArgument
 * appends the entries; an argument has to start on its command's line. Tree takes entries one by
 * one in document order: Add hangs each under the innermost open section, and EnterFile and
 * LeaveFile enclose the entries of an included file. ResolveInput finds such a file on disk, while
 * BibKeys works apart from all this on bibliography text.
 */
#include "TeXOutline.h"

#include "KeyCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <optional>

namespace TeXOutline {

namespace {

// '@' counts as a letter, so "\def\my@name" gives the whole name "my@name".
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// Lines are split at '\n' only, so a line with a CRLF ending still carries its '\r', which has to
// pass as a blank.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

struct Command {
    const char* name;
    Kind kind;
};

// The commands read, by name; \def and the \newcommand family name a command. Labels,
// files read and bibliographies come from the commands that take keys.
constexpr Command commands[] = {
    {"part", Kind::Part},
    {"chapter", Kind::Chapter},
    {"section", Kind::Section},
    {"subsection", Kind::Subsection},
    {"subsubsection", Kind::Subsubsection},
    {"caption", Kind::Caption},
    {"newcommand", Kind::Command},
    {"renewcommand", Kind::Command},
    {"providecommand", Kind::Command},
    {"def", Kind::Command},
    {"DeclareMathOperator", Kind::Command},
    {"newenvironment", Kind::Environment},
};

// The name points into the line and has no terminating zero. Comparing lengths first keeps memcmp
// within both texts and stops "sectionmark" from passing as "section".
const Command* commandNamed(const char* name, qsizetype length) {
    for (const Command& command : commands)
        if (qsizetype(std::strlen(command.name)) == length &&
            std::memcmp(command.name, name, size_t(length)) == 0)
            return &command;
    return nullptr;
}

// What a key-taking command's argument is in the outline, if anything.
std::optional<Kind> keyKind(const char* name, qsizetype length) {
    const KeyCommands::Command* command = KeyCommands::Find(name, size_t(length));
    if (!command)
        return std::nullopt;
    switch (command->argument) {
    case KeyCommands::Argument::Label:
        return Kind::Label;
    case KeyCommands::Argument::SourceFile:
        return Kind::File;
    case KeyCommands::Argument::Bibliography:
        return Kind::Bibliography;
    default:
        return std::nullopt;
    }
}

// A braced or bracketed group starting at p (which holds open), balanced within
// [p, end); returns the position after its closing character, or nullptr when it is
// not closed on the line.
const char* group(const char* p, const char* end, char open, char close) {
    // Example: "{a{b}c} d" takes the depth through 1, 2, 1 and 0 and returns the position of the
    // blank before "d". A backslash skips the character after it, so "\}" closes nothing.
    int depth = 0;
    for (; p < end; ++p) {
        if (*p == '\\' && p + 1 < end) {
            ++p;
            continue;
        }
        if (*p == open)
            ++depth;
        else if (*p == close && --depth == 0)
            return p + 1;
    }
    return nullptr;
}

QString text(const char* from, const char* to) {
    return QString::fromUtf8(from, to - from).trimmed();
}

// The argument of the command whose name ends at p: a star, blanks and optional
// arguments are skipped; a braced group gives its contents, \def and the commands
// that name a command take a bare control word, \input a bare file name.
void readArgument(Kind kind, bool isDef, const char* p, const char* end, int line,
                  QList<Entry>& out) {
    if (p < end && *p == '*')
        ++p;
    while (p < end && isBlank(*p))
        ++p;
    // Handles "\def\foo" and "\newcommand\foo". "\newcommand{\foo}" goes on to the braced case
    // below, and \def without a control word gives no entry.
    if (isDef || (kind == Kind::Command && p < end && *p == '\\')) {
        if (p < end && *p == '\\') {
            const char* name = ++p;
            while (p < end && isLetter(*p))
                ++p;
            if (p > name)
                out.append({kind, line, text(name, p)});
        }
        return;
    }
    // "\section[Short]{Long}" is listed as "Long". An optional argument not closed on the line
    // drops the command.
    while (p < end && *p == '[') {
        p = group(p, end, '[', ']');
        if (!p)
            return;
        while (p < end && isBlank(*p))
            ++p;
    }
    if (p >= end)
        return;
    if (*p != '{') {
        // \input file, without braces
        if (kind != Kind::File)
            return;
        const char* name = p;
        while (p < end && !isBlank(*p) && *p != '%' && *p != '\\' && *p != '}')
            ++p;
        if (p > name)
            out.append({kind, line, text(name, p)});
        return;
    }
    // A group not closed on its line runs to the line's end.
    const char* close = group(p, end, '{', '}');
    // close stands one past the brace, so close - 1 leaves the brace out.
    QString contents = text(p + 1, close ? close - 1 : end);
    // Makes "\newcommand{\foo}" give "foo", the same text as the form without braces.
    if (kind == Kind::Command && contents.startsWith(QLatin1Char('\\')))
        contents.remove(0, 1);
    if (kind == Kind::Bibliography) {
        for (const QString& name : contents.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty())
                out.append({kind, line, name.trimmed()});
        return;
    }
    // A heading without text is kept, because it still closes and opens levels in Tree::Add. Other
    // kinds need some text.
    if (!contents.isEmpty() || SectionLevel(kind) >= 0)
        out.append({kind, line, contents});
}

void scanLine(const char* p, const char* end, int line, QList<Entry>& out) {
    while (p < end) {
        const char* backslash = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)));
        const char* percent = static_cast<const char*>(
            std::memchr(p, '%', size_t((backslash ? backslash : end) - p)));
        // Only a percent sign before the next backslash ends the line here. The one in "\%" lies
        // after its backslash and is skipped below as an escaped character.
        if (percent || !backslash)
            return;
        p = backslash + 1;
        const char* name = p;
        while (p < end && isLetter(*p))
            ++p;
        if (p == name) {
            ++p; // an escaped character: \% \\ \{
            continue;
        }
        // readArgument moves its own copy of p, so the scan goes on right after the command's
        // name. That is how "\caption{Plot \label{fig:a}}" gives both a caption and a label.
        if (const Command* command = commandNamed(name, p - name))
            readArgument(command->kind, std::strcmp(command->name, "def") == 0, p, end, line, out);
        else if (const auto kind = keyKind(name, p - name))
            readArgument(*kind, false, p, end, line, out);
    }
}

} // namespace

// Appends to out without clearing it. firstLine is the number of the first line in data, so a
// piece of a longer text can keep its true line numbers. Searching for single bytes is sound in
// UTF-8, where no longer character contains an ASCII byte.
void ScanUtf8(const char* data, qsizetype size, int firstLine, QList<Entry>& out) {
    const char* p = data;
    const char* end = data + size;
    int line = firstLine;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        // Most lines hold no command at all.
        if (std::memchr(p, '\\', size_t(lineEnd - p)))
            scanLine(p, lineEnd, line, out);
        p = lineEnd + 1;
        ++line;
    }
}

QList<Entry> Scan(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QList<Entry> out;
    ScanUtf8(utf8.constData(), utf8.size(), 1, out);
    return out;
}

// The -1 for kinds that are no sections lies below every section level; Tree uses the same value
// for the file node at the bottom of a frame.
int SectionLevel(Kind kind) {
    switch (kind) {
    case Kind::Part:
        return 0;
    case Kind::Chapter:
        return 1;
    case Kind::Section:
        return 2;
    case Kind::Subsection:
        return 3;
    case Kind::Subsubsection:
        return 4;
    default:
        return -1;
    }
}

bool Shown(Kind kind) {
    return SectionLevel(kind) >= 0 || kind == Kind::Caption || kind == Kind::Label ||
           kind == Kind::File;
}

// The name as given wins over the one with ".tex" added. An empty result means that neither is a
// file.
QString ResolveInput(const QString& name, const QString& folder) {
    if (name.isEmpty())
        return {};
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    if (QFileInfo(path).isFile())
        return path;
    if (QFileInfo(path + QStringLiteral(".tex")).isFile())
        return path + QStringLiteral(".tex");
    return {};
}

QStringList BibKeys(const QByteArray& bib) {
    static const QRegularExpression entry(
        QStringLiteral(R"(@\s*([A-Za-z]+)\s*[{(]\s*([^,\s{}()]+)\s*,)"));
    QStringList keys;
    const QString text = QString::fromUtf8(bib);
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString type = match.captured(1).toLower();
        // These types hold no citable entry. The type was lower-cased first, so "@Comment{x," is
        // dropped too.
        if (type != QLatin1String("string") && type != QLatin1String("preamble") &&
            type != QLatin1String("comment"))
            keys.append(match.captured(2));
    }
    return keys;
}

// Node 0 is the root file. Its frame starts with that node at level -1, so Add always finds a
// parent.
Tree::Tree(const QString& rootFile) {
    nodes_.push_back({Kind::File, QFileInfo(rootFile).fileName(), rootFile, 0, -1, {}});
    frames_.push_back({rootFile, {{0, -1}}});
}

// Returns the new node's index, or -1 for a kind that is not shown. Example: after a section
// (level 2) and a subsection (level 3), another section closes both and becomes their file's
// child. Captions, labels and files close nothing and open nothing.
int Tree::Add(const Entry& entry) {
    if (!Shown(entry.kind))
        return -1;
    Frame& frame = frames_.back();
    const int level = SectionLevel(entry.kind);
    if (level >= 0)
        while (frame.open.size() > 1 && frame.open.back().second >= level)
            frame.open.pop_back();
    const int parent = frame.open.back().first;
    const int index = int(nodes_.size());
    nodes_.push_back({entry.kind, entry.text, frame.file, entry.line, parent, {}});
    nodes_[size_t(parent)].children.push_back(index);
    if (level >= 0)
        frame.open.emplace_back(index, level);
    return index;
}

// fileNode has to be an index that Add returned. The node now points at the start of the file
// itself instead of the line that reads it. The new frame keeps the file's headings from closing
// sections of the file around it.
void Tree::EnterFile(int fileNode, const QString& file) {
    nodes_[size_t(fileNode)].file = file;
    nodes_[size_t(fileNode)].line = 0;
    frames_.push_back({file, {{fileNode, -1}}});
}

// Sections open before EnterFile are open again afterwards. The root's frame stays, since Add
// needs one.
void Tree::LeaveFile() {
    if (frames_.size() > 1)
        frames_.pop_back();
}

// Line numbers are left out, so an edit that only moves entries up or down keeps the shape.
// Children need no test of their own: Add derives them from the parents and the node order.
bool Tree::SameShape(const Tree& other) const {
    if (nodes_.size() != other.nodes_.size())
        return false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& a = nodes_[i];
        const Node& b = other.nodes_[i];
        if (a.kind != b.kind || a.parent != b.parent || a.title != b.title || a.file != b.file)
            return false;
    }
    return true;
}

} // namespace TeXOutline
