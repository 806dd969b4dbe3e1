#pragma once

#include <QString>

// Where the settings and dictionaries are when neither the program's folder nor the
// distribution's names them.
namespace UserSettings {

// The INI file's last place. Linux: $XDG_CONFIG_HOME/Ravolt/Ravolt.ini. Windows:
// Ravolt.ini at the root of the current drive when one is there (where the
// distribution's setup leaves it), else %APPDATA%\Ravolt\Ravolt.ini, since a user
// without administrator's rights cannot make a file at a drive's root.
QString IniFile();

// The system's own Hunspell dictionaries: Linux /usr/share/hunspell/ (with its
// separator); Windows has none (empty).
QString SystemDictionaryFolder();

} // namespace UserSettings
