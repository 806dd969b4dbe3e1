/*
 * Keeps one table of commands and answers three questions from it: what a given name takes, which
 * names take a given argument, and where the keys stand in a line. LabelAndCitationKeys uses the
 * other two, building its pattern with NamesTaking and looking each matched name up with Find.
 */
#include "KeyCommands.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace KeyCommands {
namespace {

// The order of rows is free, since Find compares whole names and NamesTaking sorts. Names go into
// regular expressions unescaped, so they must hold plain letters only.
constexpr Command commands[] = {
    {"label", Argument::Label},
    {"ref", Argument::LabelReference},
    {"eqref", Argument::LabelReference},
    {"pageref", Argument::LabelReference},
    {"autoref", Argument::LabelReference},
    {"nameref", Argument::LabelReference},
    {"cref", Argument::LabelReference},
    {"Cref", Argument::LabelReference},
    {"cpageref", Argument::LabelReference},
    {"Cpageref", Argument::LabelReference},
    {"labelcref", Argument::LabelReference},
    {"vref", Argument::LabelReference},
    {"Vref", Argument::LabelReference},
    {"cite", Argument::Citation},
    {"citep", Argument::Citation},
    {"citet", Argument::Citation},
    {"citealt", Argument::Citation},
    {"citealp", Argument::Citation},
    {"citeauthor", Argument::Citation},
    {"citeyear", Argument::Citation},
    {"nocite", Argument::Citation},
    {"parencite", Argument::Citation},
    {"Parencite", Argument::Citation},
    {"textcite", Argument::Citation},
    {"Textcite", Argument::Citation},
    {"autocite", Argument::Citation},
    {"Autocite", Argument::Citation},
    {"footcite", Argument::Citation},
    {"usepackage", Argument::Package},
    {"RequirePackage", Argument::Package},
    {"documentclass", Argument::DocumentClass},
    {"begin", Argument::Environment},
    {"end", Argument::Environment},
    {"input", Argument::SourceFile},
    {"include", Argument::SourceFile},
    {"includegraphics", Argument::Graphics},
    {"url", Argument::Url},
    {"bibliography", Argument::Bibliography},
    {"addbibresource", Argument::Bibliography},
    {"bibliographystyle", Argument::BibliographyStyle},
};

} // namespace

// The name needs no terminating zero. Lengths are compared first, so memcmp stays within both
// names and "cite" does not match "citep". The pointer leads into the constant table and must not
// be freed.
const Command* Find(const char* name, std::size_t length) {
    for (const Command& command : commands)
        if (std::strlen(command.name) == length && std::memcmp(command.name, name, length) == 0)
            return &command;
    return nullptr;
}

QString NamesTaking(Argument argument) {
    QStringList names;
    for (const Command& command : commands)
        if (command.argument == argument)
            names << QString::fromLatin1(command.name);
    // An alternation tries its branches in order: "citep" before "cite".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return names.join(QLatin1Char('|'));
}

// Only arguments closed on the same line are found.
QList<Key> LabelAndCitationKeys(const QString& line) {
    QList<Key> found;
    // Spares lines without a command the cost of the pattern.
    if (!line.contains(u'\\'))
        return found;
    static const QRegularExpression keys(
        QStringLiteral(R"(\\(%1|%2|%3)\*?(?:\[[^\]]*\]){0,2}\{([^{}]*)\})")
            .arg(NamesTaking(Argument::LabelReference), NamesTaking(Argument::Citation),
                 NamesTaking(Argument::Label)));
    for (auto it = keys.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QByteArray name = match.captured(1).toLatin1();
        // The pattern joins three kinds of argument, so the name is looked up again to tell which
        // one matched.
        const Command* command = Find(name.constData(), std::size_t(name.size()));
        if (!command)
            continue;
        // In "\cref{a, b}" the keys' text starts at 6, which is the place of a. The next part, "
        // b", starts at 6 + 1 + 1 = 8, and its blank puts b at 9.
        qsizetype at = match.capturedStart(2);
        for (const QString& part : match.captured(2).split(u',')) {
            const QString key = part.trimmed();
            if (!key.isEmpty())
                found.append({command->argument, at + part.indexOf(key), key});
            // Steps over the part and its comma, for empty parts too, or later keys would get
            // wrong places.
            at += part.size() + 1;
        }
    }
    return found;
}

} // namespace KeyCommands
