#pragma once

#include <QList>
#include <QString>

#include <vector>

// The structure of a TeX source as an author sees it: sectioning commands, captions,
// labels and the files it reads, plus what a project defines for completion (new
// commands, environments, bibliography files). Read line by line from UTF-8 text;
// whatever follows an unescaped "%" on a line is a comment and skipped. A command's
// argument is taken from its own line (a title broken over lines ends there).
namespace TeXOutline {

enum class Kind {
    Part,
    Chapter,
    Section,
    Subsection,
    Subsubsection,
    Caption,
    Label,
    File,        // \input, \include: text is the name as written
    Command,     // \newcommand, \renewcommand, \providecommand, \def, \DeclareMathOperator
    Environment, // \newenvironment
    Bibliography // \bibliography (each name), \addbibresource
};

struct Entry {
    Kind kind = Kind::Section;
    int line = 0; // from 1
    QString text; // title, key, file name or command name (without its backslash)
    bool operator==(const Entry& other) const {
        return kind == other.kind && line == other.line && text == other.text;
    }
};

// Entries of the whole lines in [data, data + size), the first of them numbered firstLine.
void ScanUtf8(const char* data, qsizetype size, int firstLine, QList<Entry>& out);
QList<Entry> Scan(const QString& text);

// The sectioning depth of a kind (Part 0 to Subsubsection 4); -1 for anything else.
int SectionLevel(Kind kind);
// Whether the kind is shown in an outline (the definitions are not).
bool Shown(Kind kind);

// The file TeX reads for \input{name} or \include{name} in a document built in
// folder: the name as it stands when such a file exists, else with ".tex" added.
// Empty when neither exists.
QString ResolveInput(const QString& name, const QString& folder);

// The keys of the entries of a .bib file (@article{key, ...); @string, @preamble
// and @comment define none.
QStringList BibKeys(const QByteArray& bib);

// An outline as a tree: node 0 is the root file; sections hold what follows them up
// to the next section of the same or a higher level; a file read by \input or
// \include is a branch holding that file's entries. Built entry by entry.
class Tree {
public:
    struct Node {
        Kind kind = Kind::File;
        QString title;
        QString file; // the file the node leads to (a branch: the file it reads)
        int line = 0; // its line in that file; 0 for a file's own branch
        int parent = -1;
        std::vector<int> children;
    };

    explicit Tree(const QString& rootFile = {});

    // An entry of the file being read; returns its node (-1 for kinds not shown).
    int Add(const Entry& entry);
    // The file of the File node just added is read now, until LeaveFile.
    void EnterFile(int fileNode, const QString& file);
    void LeaveFile();

    // Room for this many nodes, so that a long outline is not moved as it grows.
    void Reserve(size_t nodes) { nodes_.reserve(nodes); }
    const std::vector<Node>& Nodes() const { return nodes_; }
    // Same kinds and titles in the same places (lines may differ).
    bool SameShape(const Tree& other) const;

private:
    struct Frame {
        QString file;
        std::vector<std::pair<int, int>> open; // node, section level
    };
    std::vector<Node> nodes_;
    std::vector<Frame> frames_;
};

} // namespace TeXOutline
