#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The settings a user may want to change, each one key of the INI file, with what the
// Preferences dialog says of it and the test a value must pass before it is written.
// Nothing here shows a window.
struct Preference {
    enum class Kind {
        Switch,  // "1" or "0"
        Choice,  // one of choices (an empty one included when listed)
        Program, // a program: empty, a name of names, a name on PATH or a path
        Folder,  // empty or an existing folder
        Font,    // a font family, empty for the program's own
        Number,  // 0 (the program's own) or minimum..maximum
    };
    QString group; // "Build", "Viewer", "Editor", "Spelling", "Files"
    QString section;
    QString key;
    Kind kind = Kind::Switch;
    QString label;
    QString help; // a sentence or two
    QString fallback;
    QStringList choices; // Choice: the values; Program: names taken as they are
    int minimum = 0;
    int maximum = 0;
    // Whether it is shown where the window has the PDF beside the text, where it has
    // not, or either way.
    enum class Pane { Either, With, Without } pane = Pane::Either;
};

namespace Preferences {

// Every setting, in the order the dialog shows them.
const QList<Preference>& All();
const Preference* Find(const QString& section, const QString& key);
QStringList Groups();

// Why value cannot be taken for preference (a sentence), or empty when it can.
QString Problem(const Preference& preference, const QString& value);

// The values of an INI file, keyed "section/key" (the fallback where a key is unset).
using Values = QMap<QString, QString>;
QString Id(const Preference& preference);
Values Read(const QString& iniFile);
// Writes the values that differ from the file's, nothing else: every other byte of
// the file stays. False when a write failed.
bool WriteChanged(const QString& iniFile, const Values& values);

} // namespace Preferences
