#pragma once

#include <QString>
#include <QStringList>

// What completion offers at the caret, from the text of its line before it: a command
// name after a backslash and two letters, a label key inside \ref{ and its kin, a
// citation key inside \cite{ and its kin (each key of a list on its own), an
// environment name inside \begin{ and \end{.
namespace CompletionContext {

enum class Kind { None, Command, Label, Citation, Environment };

struct Context {
    Kind kind = Kind::None;
    QString prefix;                 // what is typed of the word so far
    bool beginsEnvironment = false; // \begin{ (its \end{} follows the choice)
};

Context At(const QString& lineBeforeCaret);

// The items that start with prefix, in their order; a prefix in lower case also finds
// upper case (\lar finds \large and \Large).
QStringList Matching(const QStringList& items, const QString& prefix);

// The name of an item as typed: the text before its first brace ("frac{}{}" → "frac").
QString NameOf(const QString& item);

} // namespace CompletionContext
