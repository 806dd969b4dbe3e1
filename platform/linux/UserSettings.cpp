/*
 * Locates the settings file in the user's configuration folder, and the system's Hunspell
 * dictionaries, with an empty string when their folder is missing.
 */
#include "UserSettings.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace UserSettings {

QString IniFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ravolt/Ravolt.ini");
}

QString SystemDictionaryFolder() {
    const QString system = QStringLiteral("/usr/share/hunspell/");
    return QFileInfo(system).isDir() ? system : QString();
}

} // namespace UserSettings
