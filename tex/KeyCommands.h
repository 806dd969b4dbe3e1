#pragma once

#include <QList>
#include <QString>

#include <cstddef>

// The commands whose braced argument is a key, not prose: a label or a reference to
// one, citation keys, a package, class or environment name, a file. The one list the
// highlighter (which leaves such arguments out of spell checking), completion (which
// offers labels and citation keys in them) and the outline (labels, files read,
// bibliographies) all read.
namespace KeyCommands {

enum class Argument {
    Label,          // \label
    LabelReference, // \ref, \cref, ...
    Citation,       // \cite, \parencite, ...
    Package,
    DocumentClass,
    Environment, // \begin, \end
    SourceFile,  // \input, \include: read as part of the document
    Graphics,
    Url,
    Bibliography, // .bib files
    BibliographyStyle,
};

struct Command {
    const char* name;
    Argument argument;
};

// The command named by length bytes at name (without the backslash), or nullptr.
const Command* Find(const char* name, std::size_t length);

// A regular-expression alternation of the names of the commands taking argument
// ("ref|eqref|..."), longest first.
QString NamesTaking(Argument argument);

// A key in a line: "\\cref{a, b}" holds the keys a and b, each with its place.
struct Key {
    Argument argument;
    qsizetype start = 0; // in the line, UTF-16 units
    QString key;
};

// The keys of the commands of a line whose argument is a label, a reference to one
// or a citation (\label, the \ref family, the \cite family), a star and up to two
// optional arguments allowed between the name and the braces, left to right.
QList<Key> LabelAndCitationKeys(const QString& line);

} // namespace KeyCommands
